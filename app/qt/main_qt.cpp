// Linux program: the entry point of tessarin.
#include "front_end_qt.h"

int main(int argc, char** argv) {
    return tessarin::run_front_end(argc, argv, {});
}
