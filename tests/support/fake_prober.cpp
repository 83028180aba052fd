// A stand-in prober for the window tests that run a fake transcoder: writes
// JSON to stdout and exits with 0. For an output (a file named "[Mirelo]..."),
// FAKE_PROBER_OUTPUT_JSON when set; else FAKE_PROBER_JSON, else a readable
// file of ten seconds with no streams.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[argc - 1] : "";
    const char* json = std::getenv("FAKE_PROBER_JSON");
    if (const char* output = std::getenv("FAKE_PROBER_OUTPUT_JSON");
        output != nullptr && std::strstr(path, "[Mirelo]") != nullptr) {
        json = output;
    }
    std::fputs(json != nullptr ? json : R"({"streams": [], "format": {"duration": "10.000000"}})",
               stdout);
    return 0;
}
