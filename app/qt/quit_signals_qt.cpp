// Linux program: termination signals turned into an accepted close.
#include "quit_signals_qt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace tessarin {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler, so a plain int the handler can load at any moment.
volatile sig_atomic_t g_writeFd = -1;

void on_quit_signal(int signal_number) {
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal_number);
    // A full pipe already holds a request; dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = write(g_writeFd, &byte, 1);
    errno = saved_errno;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), m_onQuit(std::move(onQuit)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_readFd = fds[0];
    g_writeFd = fds[1];
    auto* notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : kQuitSignals) {
        sigaction(signal_number, &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kQuitSignals) {
        sigaction(signal_number, &action, nullptr);
    }
    if (m_readFd >= 0) {
        const int write_fd = g_writeFd;
        g_writeFd = -1;
        close(write_fd);
        close(m_readFd);
    }
}

void QuitSignals::drain() {
    char bytes[16];
    bool requested = false;
    ssize_t count = 0;
    while ((count = read(m_readFd, bytes, sizeof bytes)) > 0 || (count < 0 && errno == EINTR)) {
        requested = requested || count > 0;
    }
    if (requested && m_onQuit) {
        m_onQuit();
    }
}

}  // namespace tessarin
