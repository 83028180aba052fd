// A stand-in prober for the tests that run a fake transcoder or count the
// prober's runs: writes JSON to stdout and exits with 0. For an output (a
// file named "[Mirelo]..."), FAKE_PROBER_OUTPUT_JSON when set; else
// FAKE_PROBER_JSON, else a readable file of ten seconds with no streams.
// Asked its version, it is "fake", or FAKE_PROBER_VERSION. Each run adds a
// line to the file FAKE_PROBER_COUNT names, when set.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (const char* count = std::getenv("FAKE_PROBER_COUNT")) {
        if (std::FILE* file = std::fopen(count, "a")) {
            std::fputs(argc > 1 ? argv[argc - 1] : "", file);
            std::fputc('\n', file);
            std::fclose(file);
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-show_program_version") == 0) {
            const char* version = std::getenv("FAKE_PROBER_VERSION");
            std::printf(R"({"program_version": {"version": "%s"}})",
                        version != nullptr ? version : "fake");
            return 0;
        }
    }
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
