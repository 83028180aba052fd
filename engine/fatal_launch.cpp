// Engine: what happens when the transcoder cannot be started.
#include "fatal_launch.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "utf16.h"

namespace tessarin {
namespace {

void write_to_stderr(std::u16string_view message) {
    std::fprintf(stderr, "%s\n", utf8_from_utf16(message).c_str());
    std::fflush(stderr);
}

std::atomic<FatalLaunchHandler> g_handler{write_to_stderr};

}  // namespace

void set_fatal_launch_handler(FatalLaunchHandler handler) {
    // A null handler puts write_to_stderr back, so fail_transcoder_launch can call whatever it
    // loads without a check.
    g_handler.store(handler != nullptr ? handler : write_to_stderr);
}

void fail_transcoder_launch() {
    g_handler.load()(kCannotCreateProcessMessage);
    // Ends without static destructors or atexit handlers, so a handler must finish its output
    // before it returns.
    std::_Exit(-1);
}

}  // namespace tessarin
