// Window logic: the list of many movies, toolkit-free, against its own seam.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_row.h"
#include "list_decision.h"
#include "list_progress.h"
#include "list_runner.h"
#include "list_summary.h"
#include "media_info.h"
#include "settings.h"
#include "window_choices.h"
#include "window_queue.h"

namespace tessarin {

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
    // Rows are then shown one by one, each as row_cells() words it.
    virtual void setRowCount(int count) = 0;
    virtual void showRow(int index, const BatchRow& row) = 0;
    virtual void setNote(std::u16string_view note) = 0;
    // position 0..100; count like "3 of 12, 00:04:10 remaining".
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

// The list window's logic: its rows, questions and summary, over a runner
// that reads and converts the files.
class BatchList : private ListObserver {
public:
    // Starts with the remembered choices of settings, and remembers the
    // user's there.
    BatchList(BatchListView& view, WindowQueue& queue, SettingsStore& settings);
    ~BatchList();
    BatchList(const BatchList&) = delete;
    BatchList& operator=(const BatchList&) = delete;

    // paths: files and folders as given. Scans them in the background, then
    // fills the list and starts reading it.
    void OnInitDialog(std::vector<std::u16string> paths, bool subfolders = false);
    void OnSubfoldersChanged(bool subfolders);
    // Each converted track followed by its original, where the container can
    // hold it.
    void OnKeepOriginalChanged(bool keep);
    // The drop-down lists' choices, each by its position in its list of
    // window_choices.h: list_codec_choices(), sound_choices(),
    // files_at_once_choices(); a position outside its list changes nothing.
    // The sound and the files at once are remembered.
    void OnCodecChosen(int choice);
    void OnSoundChosen(int choice);
    void OnFilesAtOnceChosen(int choice);
    void OnRowChecked(int index, bool checked);
    void OnConvert();
    // The Cancel button: while the list converts, asks whether to stop it;
    // else closes.
    void OnCancel();
    // The close box and Escape: ask first while the list converts, since a
    // stray key must not stop a file.
    void OnClose();
    // Once the window has ended: stops every run and waits for its threads.
    void OnWindowEnded();

    const std::vector<BatchRow>& rows() const { return m_rows; }
    // From a fill until every row is read: the scan, then FFmpeg's reading.
    bool isReading() const { return isScanning() || m_readingFiles; }
    // Until the scan's rows are in the list.
    bool isScanning() const { return m_scan != nullptr; }
    bool isRunning() const { return m_running; }
    // "10 converted, 2 skipped, 1 could not be read, 1 failed", of the last run.
    ListSummary summary() const;
    // nothing: by file type.
    const std::optional<Codec>& codec() const { return m_choices.codec; }
    // How the converted tracks fold to stereo.
    Sound sound() const { return m_choices.sound; }
    // How many files convert at once, 1 to most_files_at_once().
    // The library memory the list's readings go through, and the line that
    // says what became of a damaged one; from the next list on.
    void useLibraryMemory(LibraryMemory::Opened opened);
    int filesAtOnce() const { return m_runner.filesAtOnce(); }
    // The positions the drop-down lists show.
    int codecChoice() const { return list_choice_of_codec(codec()); }
    int soundChoice() const { return choice_of_sound(sound()); }
    int filesAtOnceChoice() const { return choice_of_files_at_once(filesAtOnce()); }
    // Sees the list start, move and finish, on the window's thread.
    void setEventObserver(std::function<void(ListEvent, double)> observer) {
        m_observer = std::move(observer);
    }

private:
    // A folder scan under way, shared with its thread, which outlives the
    // list when a slow folder keeps it.
    struct Scan {
        std::mutex mutex;
        BatchList* list = nullptr;  // nullptr once dropped
        std::atomic<bool> dropped{false};
    };

    void fill();
    void dropScan();
    // below: with no files and no subfolders asked for, how many their
    // subfolders hold.
    void scanned(std::uint64_t generation, const std::vector<std::u16string>& files,
                 std::size_t below);
    void startReading();
    void rowRead(int index, const MediaInfo& info);
    // The read row's decision under the list's choices, anew.
    void decide(BatchRow& row) const;
    void refreshRow(int index);
    void refreshNote();
    // Every row and the note, after a choice that changes them all.
    void refreshAll();
    void showRow(int index) { m_view.showRow(index, m_rows[static_cast<std::size_t>(index)]); }
    void finishRow(int index, RowOutcome outcome, std::u16string status);
    void showOverall();
    // How much of the row's file is done, 0..1, for the overall progress.
    void setDone(int index, double fraction);
    // A Yes/No question while the list converts.
    int askWhileRunning(std::u16string_view question);
    void listFinished();
    void notify(ListEvent event, double progress);

    // The runner's reports, on its threads: posted to the window's.
    void fileRead(std::uint64_t reading, int index, const MediaInfo& info) override;
    void readingEnded(std::uint64_t reading) override;
    void fileStarted(int index) override;
    void fileProgress(int index, const FileProgress& progress) override;
    void fileChecking(int index) override;
    void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) override;
    void listEnded() override;

    BatchListView& m_view;
    WindowQueue& m_queue;
    Settings m_settings;
    std::vector<std::u16string> m_given;
    bool m_subfolders = false;
    std::vector<BatchRow> m_rows;
    ListChoices m_choices;
    std::uint64_t m_generation = 0;  // of the rows; a new fill drops the old scan's
    std::uint64_t m_reading = 0;     // the runner's reading of these rows
    bool m_readingFiles = false;
    std::u16string m_emptyNote;  // why an empty list is empty
    bool m_running = false;
    bool m_asking = false;            // a question of askWhileRunning() is open
    bool m_endedWhileAsking = false;  // and the list ended meanwhile
    int m_planned = 0;
    int m_ended = 0;
    // While the list converts: the planned files' progress, and each row's
    // file in it (-1 for a row not planned).
    ListProgress m_progress;
    std::vector<int> m_progressFile;
    std::int64_t m_runStartUs = 0;
    std::function<void(ListEvent, double)> m_observer;
    std::shared_ptr<Scan> m_scan;  // until its rows are in

    // Last: its threads end before the members they report to.
    ListRunner m_runner{*this};
    std::u16string m_memoryNotice;  // said in the note while it is news
};

}  // namespace tessarin
