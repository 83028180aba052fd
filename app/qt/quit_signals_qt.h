#pragma once

#include <QObject>
#include <functional>

namespace tessarin {

// SIGTERM, SIGINT and SIGHUP become a call of onQuit on the thread that runs
// the event loop. The handler only writes a byte to a pipe, which a socket
// notifier watches; nothing else may run inside a signal handler.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals
    // then keep their default action.
    bool isActive() const { return m_active; }

private:
    void drain();

    std::function<void()> m_onQuit;
    int m_readFd = -1;
    bool m_active = false;
};

}  // namespace tessarin
