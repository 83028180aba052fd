// Linux program: termination signals handled on the event loop's thread.
#pragma once

#include <QObject>
#include <functional>

namespace tessarin {

// SIGTERM, SIGINT and SIGHUP become a call of onQuit on the thread that runs
// the event loop. The handler only writes a byte to a pipe, which a socket
// notifier watches; nothing else may run inside a signal handler. Where the
// pipe cannot be had, the signals keep their default action.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void drain();

    std::function<void()> m_onQuit;
    int m_readFd = -1;
};

}  // namespace tessarin
