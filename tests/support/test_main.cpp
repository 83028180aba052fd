// The tests start as the program does, so an inherited signal disposition
// cannot change what they see.
#include <gtest/gtest.h>

#include "child_process.h"

int main(int argc, char** argv) {
    tessarin::prepare_for_child_processes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
