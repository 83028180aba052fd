// Window logic: the window's message queue.
#include "window_queue.h"

namespace tessarin {

// Carries tasks from any thread to the window's thread through one locked deque. post and send
// append an entry and call wake, and runPending takes entries off the front and runs them. A
// sender sleeps on m_done until its shared state is finished or the queue closes. The constructing
// thread counts as the window's until bindToCurrentThread is called.
WindowQueue::WindowQueue(std::function<void()> wake)
    : m_wake(std::move(wake)), m_windowThread(std::this_thread::get_id()) {}

void WindowQueue::bindToCurrentThread() {
    std::lock_guard lock(m_mutex);
    m_windowThread = std::this_thread::get_id();
}

bool WindowQueue::post(Task task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        m_entries.push_back({std::move(task), nullptr});
    }
    // Called without the lock, so wake may itself use the queue.
    m_wake();
    return true;
}

bool WindowQueue::send(Task task) {
    auto state = std::make_shared<SendState>();
    {
        std::unique_lock lock(m_mutex);
        if (m_closed) {
            return false;
        }
        if (std::this_thread::get_id() == m_windowThread) {
            // A send to ourselves would wait forever: run it in place.
            lock.unlock();
            task();
            return true;
        }
        m_entries.push_back({std::move(task), state});
    }
    m_wake();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return state->finished || m_closed; });
    return state->finished;
}

void WindowQueue::runPending() {
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            if (m_entries.empty()) {
                return;
            }
            // Taken off before it runs, so a nested runPending goes on with the next entry.
            entry = std::move(m_entries.front());
            m_entries.pop_front();
        }
        entry.task();
        if (entry.send) {
            std::lock_guard lock(m_mutex);
            entry.send->finished = true;
            m_done.notify_all();
        }
    }
}

void WindowQueue::close() {
    // Outlives the lock below, so the dropped tasks are destroyed with the mutex free.
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_entries);
        m_done.notify_all();
    }
}

bool WindowQueue::isClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

}  // namespace tessarin
