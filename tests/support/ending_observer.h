// Test helper: a list observer that keeps what each file read as and how it
// ended, for tests that run a list runner in their own process.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "list_runner.h"
#include "utf16.h"

namespace tessarin::testing {

class EndingObserver : public ListObserver {
public:
    void fileRead(std::uint64_t, int index, const MediaInfo& info) override {
        std::lock_guard lock(m_mutex);
        readings[index] = info;
    }
    void readingEnded(std::uint64_t) override {
        std::lock_guard lock(m_mutex);
        reading_ended = true;
        m_changed.notify_all();
    }
    void fileStarted(int) override {}
    void fileProgress(int, const FileProgress&) override {}
    void fileChecking(int) override {}
    void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) override {
        std::lock_guard lock(m_mutex);
        outcomes[index] = outcome;
        reasons[index] = utf8_from_utf16(reason);
        wide_reasons[index] = reason;
    }
    void listEnded() override {
        std::lock_guard lock(m_mutex);
        ended = true;
        m_changed.notify_all();
    }
    void waitForReading() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return reading_ended; });
    }
    void waitForEnd() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return ended; });
    }

    std::map<int, MediaInfo> readings;
    bool reading_ended = false;
    std::map<int, FileOutcome> outcomes;
    std::map<int, std::string> reasons;  // as UTF-8, for messages
    std::map<int, std::u16string> wide_reasons;
    bool ended = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace tessarin::testing
