// Conversion: reading and converting a list of files on threads of its own,
// each output checked, reported to an observer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "failure_reason.h"
#include "file_plan.h"
#include "held_file.h"
#include "job_run.h"
#include "library_memory.h"
#include "media_info.h"
#include "transcode_job.h"

namespace tessarin {

// Why a file failed, as a list shows it after "failed: "; the rest are in
// failure_reason.h.
inline constexpr std::u16string_view kCannotOverwriteReason = u"cannot overwrite the output file";
inline constexpr std::u16string_view kCannotNameReason = u"cannot give the output its name";
inline constexpr std::u16string_view kSameOutputReason =
    u"another file in the list has the same output";
// The transcoder or the prober could not be started; the system's words follow.
inline constexpr std::u16string_view kCannotStartReason = u"cannot start FFmpeg";
// Tessarin itself could not go on with the file (memory ran out, ...); what
// went wrong follows.
inline constexpr std::u16string_view kTessarinFailedReason = u"Tessarin could not go on with it";

// Files converted at once unless the caller chooses: one a core.
int default_files_at_once();
// The most a list offers to choose: twice the cores.
int most_files_at_once();

enum class FileOutcome {
    Converted,  // and its output checked
    Failed,
    Stopped,
    Skipped,  // the list was stopped before its turn
};

// A running conversion's progress, from its transcoder's lines.
struct FileProgress {
    double percent = 0;  // not clamped
    double fps = 0;
    std::int64_t elapsed_us = 0;  // since its transcoder started
};

struct PlannedFile {
    int index = 0;  // the caller's own number for the file
    std::u16string input;
    MediaInfo media;        // what the prober read of the input
    std::u16string output;  // the name it gets once checked
    FilePlan plan;
    bool overwrite = false;  // the checked output replaces an existing one
};

// What a runner reports, on its own threads, several files' at once. Each
// file's events come in order: started, progress, checking, ended.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    // A read(): each file's description (not opened when it cannot be
    // read), then its end.
    virtual void fileRead(std::uint64_t reading, int index, const MediaInfo& info) = 0;
    virtual void readingEnded(std::uint64_t reading) = 0;

    virtual void fileStarted(int index) = 0;
    virtual void fileProgress(int index, const FileProgress& progress) = 0;
    // Converted; its output is being checked.
    virtual void fileChecking(int index) = 0;
    // reason: why a failed file failed; empty otherwise.
    virtual void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) = 0;
    // Every file has ended.
    virtual void listEnded() = 0;
};

class ListRunner {
public:
    explicit ListRunner(ListObserver& observer);
    // Ends every run and waits for the runner's threads.
    ~ListRunner();
    ListRunner(const ListRunner&) = delete;
    ListRunner& operator=(const ListRunner&) = delete;

    // How many files read() and convert() take on at once, from the next
    // call on; at least 1.
    void setFilesAtOnce(int files);
    int filesAtOnce() const { return m_filesAtOnce; }

    // From the next read() on: what is unchanged since memory kept it is
    // recalled rather than read, and each new reading is kept. Null: none.
    void setLibraryMemory(std::shared_ptr<LibraryMemory> memory);

    // Reads each input's streams in the background, several files at once;
    // returns the reading's number, which its events carry. A later read()
    // or stopReading() lets its readers go at their next file. Nothing is
    // reported for no inputs.
    std::uint64_t read(const std::vector<std::u16string>& inputs);
    void stopReading();

    // Converts plan's files, several at once. Each is written under a
    // partial name beside its output (output_name.h), held while it is
    // written, checked, and only then renamed to its output; a file that
    // fails or stops leaves nothing behind. First, what killed runs left in
    // the outputs' folders, and no run holds, is removed.
    void convert(std::vector<PlannedFile> plan);
    // Stops every running conversion and skips the files not started.
    void stopList();
    // Stops every run, readers' and checks' too; nothing starts after it.
    void end();
    // Until every thread of the runner has ended.
    void wait();

private:
    class Registration;
    struct Reading;
    struct Conversion;
    struct ProgressContext;

    bool startThread(std::function<void()> body);
    // One of a reading's readers: takes its files one by one.
    void readFiles(std::uint64_t reading, const std::shared_ptr<Reading>& files);
    // The prober's reading of input, kept in memory when it may be.
    MediaInfo readFile(const std::u16string& prober, const std::u16string& input,
                       LibraryMemory* memory);
    // One of a conversion's workers: takes its files one by one.
    void convertFiles(const std::shared_ptr<Conversion>& conversion);
    // Converts planned and reports its end, or hands its output to checking.
    void convertFile(const PlannedFile& planned, std::jthread& checking);
    // Checks the output written to partial and renames it, or deletes it;
    // then lets go of it and reports the file's end.
    void checkOutput(const PlannedFile& planned, const std::u16string& partial, HeldFile& hold);
    static int sendProgress(TranscodeJob* job);

    ListObserver& m_observer;
    std::atomic<int> m_filesAtOnce;
    std::atomic<std::uint64_t> m_reading{0};
    std::shared_ptr<LibraryMemory> m_memory;
    std::atomic<bool> m_stopList{false};

    std::mutex m_mutex;
    std::condition_variable m_threadsDone;
    int m_threads = 0;
    bool m_ended = false;
    std::set<TranscodeJob*> m_jobs;         // every running job, readers' too
    std::set<TranscodeJob*> m_conversions;  // the transcoders among them
};

}  // namespace tessarin
