// Window logic: tasks from any thread, run on the window's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tessarin {

// The window's message queue: tasks posted or sent from any thread run on the
// window's thread, in the order they arrived. Sends wait for their task.
class WindowQueue {
public:
    using Task = std::function<void()>;

    // wake is called (from any thread) whenever a task arrives; the platform
    // answers it by calling runPending() on the window's thread.
    explicit WindowQueue(std::function<void()> wake);

    // Must be called on the window's thread.
    void bindToCurrentThread();

    bool post(Task task);
    // Runs the task on the window's thread and waits for it. False when the
    // queue closed before the task could run.
    bool send(Task task);

    // On the window's thread: runs the tasks that have arrived, one at a time.
    // A task may open a modal loop that calls this again.
    void runPending();

    // Drops what is queued and releases every waiting sender; later posts and
    // sends are refused.
    void close();
    bool isClosed() const;

private:
    struct SendState {
        bool finished = false;
    };
    struct Entry {
        Task task;
        std::shared_ptr<SendState> send;  // only for sends
    };

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Entry> m_entries;
    bool m_closed = false;
    std::thread::id m_windowThread;
};

}  // namespace tessarin
