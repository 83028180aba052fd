/*
 * Checks the queue that carries work to a window's thread: the order of tasks, what closing does
 * to waiting and later callers, and a send made on the window's own thread. The first test serves
 * the queue from a real thread, which sleeps until the queue's wake callback sets a flag and then
 * runs what is pending. The other two give the queue an empty callback and no one to serve it. The
 * serving thread has to bind itself before others send, so start() waits for that.
 */
#include "window_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessarin {
namespace {

// A window thread of our own that serves the queue whenever it is woken.
class QueueThread {
public:
    QueueThread()
        : m_queue([this] {
              std::lock_guard lock(m_mutex);
              m_woken = true;
              m_wake.notify_one();
          }) {}
    ~QueueThread() { stop(); }

    void start() {
        m_thread = std::thread([this] {
            m_queue.bindToCurrentThread();
            m_bound = true;
            std::unique_lock lock(m_mutex);
            // The flag is cleared before the tasks run, so a wake that arrives meanwhile causes
            // another round. The mutex is released around runPending because a task that posts
            // would call the wake callback, which locks it.
            while (!m_stop) {
                m_wake.wait(lock, [this] { return m_woken || m_stop; });
                m_woken = false;
                lock.unlock();
                m_queue.runPending();
                lock.lock();
            }
        });
        while (!m_bound)
            std::this_thread::yield();
    }
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_one();
        }
        // The test calls stop() and the destructor calls it again; the second time there is
        // nothing to join.
        if (m_thread.joinable())
            m_thread.join();
    }
    WindowQueue& queue() { return m_queue; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_stop = false;
    std::atomic<bool> m_bound{false};
    // Declared after the mutex, the condition variable and the flag that its callback uses, so it
    // is destroyed before them.
    WindowQueue m_queue;
    std::thread m_thread;
};

TEST(WindowQueue, RunsPostsAndSendsInArrivalOrderOnTheWindowThread) {
    QueueThread window;
    window.start();
    std::vector<int> seen;  // only touched on the window thread
    std::thread::id ran_on;
    constexpr int kPerThread = 200;
    auto producer = [&](int base) {
        for (int i = 0; i < kPerThread; ++i) {
            if (i % 2 == 0) {
                window.queue().post([&seen, base, i] { seen.push_back(base + i); });
            } else {
                EXPECT_TRUE(window.queue().send([&seen, &ran_on, base, i] {
                    seen.push_back(base + i);
                    ran_on = std::this_thread::get_id();
                }));
            }
        }
    };
    std::thread first(producer, 0);
    std::thread second(producer, 1000);
    first.join();
    second.join();
    std::vector<int> result;
    // Queued behind everything the producers left, so by the time it returns all tasks have run.
    // The copy is made on the window thread, the only one that touches seen.
    EXPECT_TRUE(window.queue().send([&] { result = seen; }));
    window.stop();
    EXPECT_NE(ran_on, std::this_thread::get_id());
    EXPECT_NE(ran_on, std::thread::id());
    ASSERT_EQ(result.size(), 2u * kPerThread);
    // Each producer's own tasks keep their order.
    int last_first = -1;
    // Each starts one below its producer's first value: -1 before 0 and 999 before 1000.
    int last_second = 999;
    for (int value : result) {
        int& last = value < 1000 ? last_first : last_second;
        EXPECT_GT(value, last);
        last = value;
    }
}

TEST(WindowQueue, ClosingReleasesWaitingSendersAndRefusesMore) {
    WindowQueue queue([] {});  // nobody serves it
    std::atomic<int> released{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            if (!queue.send([] { FAIL() << "ran after close"; }))
                ++released;
        });
    }
    // Most likely the senders wait by now; one that comes later is refused,
    // which the test accepts alike.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Without this the joins below would wait for senders that nobody serves.
    queue.close();
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(released, 4);
    EXPECT_FALSE(queue.post([] {}));
    EXPECT_FALSE(queue.send([] {}));
    EXPECT_TRUE(queue.isClosed());
}

TEST(WindowQueue, ASendFromTheWindowThreadRunsInPlace) {
    WindowQueue queue([] {});
    bool ran = false;
    // Nobody serves this queue, so a send that waited for its turn would not return.
    EXPECT_TRUE(queue.send([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tessarin
