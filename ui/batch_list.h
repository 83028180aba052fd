// Window logic: the list of many movies, toolkit-free, against its own seam.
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
#include <vector>

#include "media_info.h"
#include "transcode_job.h"
#include "window_queue.h"

namespace tessarin {

enum class RowAction { Reading, Convert, Skip, CannotRead };
enum class RowOutcome { None, Converted, Skipped, Failed, Stopped };

struct BatchRow {
    std::u16string input;
    std::u16string name;
    std::u16string folder;
    std::u16string audio;  // "AC3 5.1 eng"; empty until read
    RowAction action = RowAction::Reading;
    bool checked = false;  // converted when the list is
    std::u16string output;
    std::u16string status;
    RowOutcome outcome = RowOutcome::None;
};

// "Convert", "Skip: already plays", "Cannot read".
std::u16string_view action_text(RowAction action);

// What FFmpeg's description says of the audio: "AC3 5.1 eng, AAC stereo".
std::u16string audio_text(const MediaInfo& info);

// The streams the player cannot play: AC3, E-AC3, DTS, TrueHD.
bool needs_conversion(const MediaInfo& info);

// The movie files among paths: files as given, folders scanned for the input
// filter's extensions (and below when subfolders is set), our own
// "[Mirelo]" outputs left out of scans, each file once. A scan ends early
// once stopped says so.
std::vector<std::u16string> movie_files(
    const std::vector<std::u16string>& paths, bool subfolders,
    const std::function<bool()>& stopped = [] { return false; });

// The list's codec choice: By file type, then the codec table in its order.
inline constexpr int kByFileType = 0;
inline constexpr std::u16string_view kByFileTypeName = u"By file type";

// The codec the list converts input to under choice, by its display name.
std::u16string_view list_codec_for(int choice, std::u16string_view input);

// The existing-outputs question's buttons, in order.
inline constexpr int kOverwriteAnswer = 0;
inline constexpr int kSkipThoseAnswer = 1;

// Events for the desktop's reports on the whole list.
enum class ListEvent { Started, Progress, Finished };

// What the list logic needs of its window; each front end supplies it.
class BatchListView {
public:
    virtual ~BatchListView() = default;
    virtual void setTitle(std::u16string_view title) = 0;
    // Rows are then shown one by one.
    virtual void setRowCount(int count) = 0;
    virtual void showRow(int index, const BatchRow& row) = 0;
    virtual void setNote(std::u16string_view note) = 0;
    // position 0..100; count like "3 of 12".
    virtual void setOverall(int position, std::u16string_view count) = 0;
    // While the list converts, only Cancel stays on.
    virtual void setRunning(bool running) = 0;
    virtual void setConvertEnabled(bool enabled) = 0;
    // -1 when no row is selected.
    virtual int selectedRow() const = 0;
    // A modal question: the index of the button chosen; the last button's
    // when the box is closed.
    virtual int ask(std::u16string_view text, const std::vector<std::u16string>& buttons) = 0;
    virtual void showInFolder(std::u16string_view path) = 0;
    virtual void endDialog(int result) = 0;
};

class BatchList {
public:
    BatchList(BatchListView& view, WindowQueue& queue);
    ~BatchList();
    BatchList(const BatchList&) = delete;
    BatchList& operator=(const BatchList&) = delete;

    // paths: files and folders as given. Scans them in the background, then
    // fills the list and starts reading it.
    void OnInitDialog(std::vector<std::u16string> paths, bool subfolders = false);
    void OnSubfoldersChanged(bool subfolders);
    void OnCodecChosen(int index);
    void OnRowChecked(int index, bool checked);
    void OnConvert();
    // The Cancel button: stops the running file, else closes.
    void OnCancel();
    // The close box and Escape: ask first while the list converts, since a
    // stray key must not stop a file.
    void OnClose();
    // Once the window has ended: stops every run and waits for its threads.
    void OnWindowEnded();

    const std::vector<BatchRow>& rows() const { return m_rows; }
    // From a fill until every row is read: the scan, then FFmpeg's reading.
    bool isReading() const { return isScanning() || m_reading > 0; }
    // Until the scan's rows are in the list.
    bool isScanning() const { return m_scan != nullptr; }
    bool isRunning() const { return m_running; }
    // "10 converted, 2 skipped, 1 failed", of the last run.
    std::u16string summary() const;
    int codecChoice() const { return m_codecChoice; }
    // Sees the list start, move and finish, on the window's thread.
    void setEventObserver(std::function<void(ListEvent, double)> observer) {
        m_observer = std::move(observer);
    }

private:
    struct Planned {
        int index;
        std::u16string input;
        std::u16string output;
        std::u16string codec;
        bool overwrite;
    };

    // A folder scan under way, shared with its thread, which outlives the
    // list when a slow folder keeps it.
    struct Scan {
        std::mutex mutex;
        BatchList* list = nullptr;  // nullptr once dropped
        std::atomic<bool> dropped{false};
    };

    void fill();
    void dropScan();
    void scanned(std::uint64_t generation, const std::vector<std::u16string>& files);
    void startReading();
    void readFiles(std::uint64_t generation, std::vector<std::pair<int, std::u16string>> files);
    void rowRead(std::uint64_t generation, int index, const MediaInfo& info);
    std::u16string codecFor(const BatchRow& row) const;
    void refreshRow(int index);
    void refreshNote();
    void showRow(int index) { m_view.showRow(index, m_rows[static_cast<std::size_t>(index)]); }
    void finishRow(int index, RowOutcome outcome, std::u16string status);
    void convertAll(std::vector<Planned> plan);
    // Judges a converted file's output and shows the row's outcome.
    void checkOutput(const Planned& planned, const MediaInfo& input,
                     const std::u16string& transcoder);
    // Runs command; its description of the input in info. A cancellable job
    // is the one Cancel stops.
    std::uint32_t runJob(const std::u16string& command, JobCallback callback, MediaInfo* info,
                         bool cancellable);
    static int sendProgress(TranscodeJob* job);
    void listFinished();
    void notify(ListEvent event, double progress);
    bool startThread(std::function<void()> body);

    BatchListView& m_view;
    WindowQueue& m_queue;
    std::vector<std::u16string> m_given;
    bool m_subfolders = false;
    std::vector<BatchRow> m_rows;
    int m_codecChoice = kByFileType;
    int m_reading = 0;  // reader threads not yet reported done; window thread only
    bool m_running = false;
    int m_planned = 0;
    int m_started = 0;
    int m_currentRow = -1;
    std::function<void(ListEvent, double)> m_observer;

    std::shared_ptr<Scan> m_scan;  // until its rows are in; window thread only
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<bool> m_stopList{false};
    std::mutex m_mutex;
    std::condition_variable m_threadsDone;
    int m_threads = 0;
    bool m_windowEnded = false;
    std::set<TranscodeJob*> m_jobs;  // every running job, readers' too
    TranscodeJob* m_conversion = nullptr;
    bool m_stopCurrent = false;  // Cancel, until the stopped file is dealt with
};

}  // namespace tessarin
