// Command-line program, POSIX: the terminal, the output streams and the signals.
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console.h"

namespace tessarin {
namespace {

// Written inside a signal handler, where a volatile sig_atomic_t may be set; g_output_closed is
// set by ordinary code after a failed write.
volatile std::sig_atomic_t g_interrupted = 0;
std::atomic<bool> g_output_closed{false};

void note_interruption(int) {
    g_interrupted = 1;
}

// Loops because write() may take only part of the text, as a pipe that is nearly full does.
void write_whole(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        // A signal came before anything was written: try again, or the text would be lost.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EPIPE && fd == STDOUT_FILENO) {
            g_output_closed = true;
        }
        // On any other error the rest is dropped without a word to the caller.
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

bool output_is_live_terminal() {
    const char* term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

int output_width() {
    winsize size{};
    // A terminal may answer with 0 columns, which counts as unknown.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

void write_output(std::string_view text) {
    write_whole(STDOUT_FILENO, text);
}

void write_error(std::string_view text) {
    write_whole(STDERR_FILENO, text);
}

void catch_interruptions() {
    // No SA_RESTART among the flags, so a blocked write() returns with EINTR, which write_whole()
    // handles.
    struct sigaction action {};
    action.sa_handler = note_interruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    // A closed pipe is a failed write, heard as an interruption; the
    // transcoders get the default back when they start.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool interrupted() {
    return g_interrupted != 0 || g_output_closed;
}

bool output_closed() {
    return g_output_closed;
}

// Nothing to release here: the signal handler returns at once and waits for nobody.
void interruption_handled() {}

}  // namespace tessarin
