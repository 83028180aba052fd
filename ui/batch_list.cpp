// Window logic: the list of movies, its rows and questions, over the list runner.
#include "batch_list.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "audio_text.h"
#include "clock.h"
#include "codec_table.h"
#include "container_fields.h"
#include "container_table.h"
#include "display_text.h"
#include "file_filter.h"
#include "file_ops.h"
#include "folder_scan.h"
#include "output_name.h"
#include "path_helpers.h"
#include "progress_text.h"
#include "resource_ids.h"
#include "utf16.h"
#include "window_choices.h"

namespace tessarin {
namespace {

constexpr std::u16string_view kScanningTitle = u"Tessarin — looking for movies…";
constexpr std::u16string_view kExitQuestion = u"Transcoding is in progress. Do you want to exit?";
constexpr std::u16string_view kStopListQuestion = u"Stop converting the list?";

std::u16string number(std::size_t value) {
    return utf16_from_utf8(std::to_string(value));
}

std::u16string number(int value) {
    return utf16_from_utf8(std::to_string(value));
}

// ".mkv, .avi, … or .mpeg".
std::u16string movie_types_text() {
    std::u16string text;
    for (std::size_t i = 0; i < kInputExtensions.size(); ++i) {
        if (i > 0) {
            text += i + 1 == kInputExtensions.size() ? u" or " : u", ";
        }
        text += u'.';
        text += kInputExtensions[i];
    }
    return text;
}

// Why the paths gave no movie files, and where some are when below says so.
std::u16string empty_list_note(const std::vector<std::u16string>& given, std::size_t below) {
    // The caller counts below only when subfolders were left out, so the hint to tick the box is
    // not given when it is already ticked.
    std::u16string note = u"No movie files (";
    note += movie_types_text();
    note += u") were found ";
    note += given.size() == 1 ? u"in " + display_text(given.front())
                              : std::u16string(u"among the items given");
    note += u'.';
    if (below > 0) {
        note += u" ";
        note += given.size() == 1 ? u"Its" : u"Their";
        note += u" subfolders hold " + number(below);
        note += below == 1 ? u" movie file" : u" movie files";
        note += u": tick “Include subfolders” to list them.";
    }
    return note;
}

// Whether choice is a position in a drop-down list of count items.
bool in_list(int choice, std::size_t count) {
    // The sign is tested before the cast, which would turn -1, a list's "nothing chosen", into a
    // huge position.
    return choice >= 0 && static_cast<std::size_t>(choice) < count;
}

// "42 %, 87 fps, 00:01:10 remaining"; no time before there is a pace to go by.
std::u16string row_progress_text(const FileProgress& progress) {
    const double percent = std::clamp(progress.percent, 0.0, 100.0);
    std::u16string text = number(progress_position(percent)) + u" %, " + fps_text(progress.fps);
    if (percent > 0) {
        text += u", " + remaining_time_text(progress.elapsed_us, percent);
    }
    return text;
}

}  // namespace

// The view, the queue and the settings are kept by reference and must outlive the list. The kept
// choices are loaded here, before any file is decided.
BatchList::BatchList(BatchListView& view, WindowQueue& queue, SettingsStore& settings)
    : m_view(view), m_queue(queue), m_settings(settings) {
    m_choices.sound = m_settings.sound();
    m_runner.setFilesAtOnce(m_settings.filesAtOnce());
}

// Harmless when the window has already called it: the scan is gone by then, and the remaining
// steps merely repeat the ending.
BatchList::~BatchList() {
    OnWindowEnded();
}

// Does not refresh the note itself; the notice appears with the next refreshNote, such as the one
// in fill.
void BatchList::useLibraryMemory(LibraryMemory::Opened opened) {
    m_runner.setLibraryMemory(std::move(opened.memory));
    if (!opened.notice.empty()) {
        // A sentence of its own in the note.
        char16_t& first = opened.notice[0];
        if (first >= u'a' && first <= u'z') {
            first = static_cast<char16_t>(first - u'a' + u'A');
        }
        m_memoryNotice = opened.notice + u'.';
    }
}

void BatchList::OnInitDialog(std::vector<std::u16string> paths, bool subfolders) {
    m_given = std::move(paths);
    m_subfolders = subfolders;
    m_view.setOverall(0, u"");
    fill();
}

void BatchList::OnSubfoldersChanged(bool subfolders) {
    // During a run the transcoder reports by row index, so the rows must not be replaced.
    if (m_running || subfolders == m_subfolders) {
        return;
    }
    m_subfolders = subfolders;
    fill();
}

// Starts the list over. The rows are cleared at once, a thread collects the files and posts them
// to scanned on the window's thread, and that fills the rows and starts reading. Convert stays
// disabled until readingEnded.
void BatchList::fill() {
    // A scan or readers of the previous list stop at their next entry or file;
    // their results are dropped.
    const std::uint64_t generation = ++m_generation;
    m_runner.stopReading();
    m_reading = 0;  // no reading's: the runner numbers them from 1
    m_readingFiles = false;
    m_rows.clear();
    m_emptyNote.clear();
    m_view.setTitle(kScanningTitle);
    m_view.setRowCount(0);
    m_view.setConvertEnabled(false);
    refreshNote();
    // A folder on a slow network share can take long to list: off the window's
    // thread, and not waited for when the window ends, since one slow call
    // cannot be interrupted.
    dropScan();
    // Shared by the list and the thread, so it lasts until the later of the two lets go.
    auto scan = std::make_shared<Scan>();
    scan->list = this;
    m_scan = scan;
    // Takes copies of the paths and the option, since the detached thread may outlive the list and
    // must not read its members.
    auto body = [scan, generation, given = m_given, subfolders = m_subfolders] {
        const auto dropped = [&scan] { return scan->dropped.load(); };
        std::vector<std::u16string> files = movie_files(given, subfolders, dropped);
        // An empty folder whose subfolders hold movies: the user is told.
        const std::size_t below =
            files.empty() && !subfolders ? movie_files(given, true, dropped).size() : 0;
        // Held until the post is done, so dropScan cannot return, and the list cannot be
        // destroyed, between the test of the pointer and its use.
        std::lock_guard lock(scan->mutex);
        if (BatchList* list = scan->list) {
            list->m_queue.post([list, generation, files = std::move(files), below] {
                list->scanned(generation, files, below);
            });
        }
    };
    try {
        std::thread(body).detach();
    } catch (const std::system_error&) {
        // No thread could be started: the scan runs here instead. The window waits for it, but the
        // list is still filled through the same post.
        body();
    }
}

// The flag makes the walk stop at its next check. Clearing the pointer under the mutex waits for a
// post already under way, and afterwards the thread has no way back to the list.
void BatchList::dropScan() {
    if (!m_scan) {
        return;
    }
    m_scan->dropped = true;
    {
        std::lock_guard lock(m_scan->mutex);
        m_scan->list = nullptr;
    }
    m_scan.reset();
}

void BatchList::scanned(std::uint64_t generation, const std::vector<std::u16string>& files,
                        std::size_t below) {
    // Drops a scan that was overtaken. If the first fill had number 1 and ticking the box started
    // number 2, a result posted with 1 arrives too late and must not fill the new list.
    if (generation != m_generation) {
        return;
    }
    m_scan.reset();
    m_emptyNote = files.empty() ? empty_list_note(m_given, below) : std::u16string();
    for (const std::u16string& path : files) {
        BatchRow row;
        row.input = path;
        row.name = file_name_of_path(path);
        row.folder = dir_of_path(path);
        row.output = proposed_output_path(path);
        m_rows.push_back(std::move(row));
    }
    const std::size_t count = m_rows.size();
    m_view.setTitle(u"Tessarin — " + number(static_cast<int>(count)) +
                    (count == 1 ? u" file" : u" files"));
    // The view is given its number of rows before any of them is shown.
    m_view.setRowCount(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        refreshRow(static_cast<int>(i));
    }
    refreshNote();
    startReading();
}

void BatchList::startReading() {
    std::vector<std::u16string> inputs;
    for (const BatchRow& row : m_rows) {
        inputs.push_back(row.input);
    }
    m_readingFiles = !inputs.empty();
    // A reader may report before this assignment, but its report is posted and runs on this thread
    // after the function has returned, when m_reading is already set.
    m_reading = m_runner.read(inputs);
    m_view.setConvertEnabled(!m_readingFiles && !m_rows.empty());
}

// Called by the runner, so it touches no rows itself. The info is copied into the task, and the
// reading's number is compared on the window's thread, where m_reading is changed.
void BatchList::fileRead(std::uint64_t reading, int index, const MediaInfo& info) {
    m_queue.post([this, reading, index, info] {
        if (reading == m_reading) {
            rowRead(index, info);
        }
    });
}

void BatchList::readingEnded(std::uint64_t reading) {
    m_queue.post([this, reading] {
        if (reading != m_reading) {
            return;
        }
        m_readingFiles = false;
        m_view.setConvertEnabled(!m_running && !m_rows.empty());
    });
}

void BatchList::rowRead(int index, const MediaInfo& info) {
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    row.media = info;
    decide(row);
    // Files that can be converted start ticked. So do refused ones, as decide gives them the same
    // action; skipped and unreadable files start without a tick.
    row.checked = row.action == RowAction::Convert;
    refreshRow(index);
    refreshNote();
}

// Works from the row's media and the current choices, so it can be repeated whenever a choice
// changes. A refused file keeps the action Convert and with it its tick, so choosing another codec
// can make it convertible again.
void BatchList::decide(BatchRow& row) const {
    row.decision = decide_list_file(row.input, row.output, row.media, m_choices);
    switch (row.decision.action) {
        case FileAction::Convert:
        case FileAction::Refuse:  // the status says why it cannot
            row.action = RowAction::Convert;
            break;
        case FileAction::Skip:
            row.action = RowAction::Skip;
            break;
        case FileAction::Unreadable:
            row.action = RowAction::CannotRead;
            break;
    }
}

void BatchList::refreshRow(int index) {
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    // A row still being read has no media to decide on.
    if (row.action != RowAction::Reading) {
        decide(row);
    }
    const FileDecision& decision = row.decision;
    if (row.action == RowAction::Convert || row.action == RowAction::Skip) {
        row.audio = plan_text(row.media, decision.plan);
    } else {
        row.audio.clear();
    }
    // Left alone during a run, when the progress reports write the status, and after it, when the
    // outcome should stay readable until the next change of tick or run.
    if (!m_running && row.outcome == RowOutcome::None) {
        const std::u16string codec(codec_row(decision.plan.codec).display_name);
        if (row.action == RowAction::Reading) {
            row.status.clear();
        } else if (!row.checked) {
            row.status = u"skipped";
        } else if (decision.action == FileAction::Refuse) {
            row.status = decision.reason;
        } else if (decision.originalRefusal) {
            // Gives, for example, "waiting (VORBIS; …)", with the reason why the original sound
            // cannot be kept after the codec.
            row.status = u"waiting (" + codec + u"; " + *decision.originalRefusal + u")";
        } else {
            row.status = u"waiting (" + codec + u")";
        }
    }
    showRow(index);
}

void BatchList::refreshAll() {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        refreshRow(static_cast<int>(i));
    }
    refreshNote();
}

// An empty list's explanation takes the whole note. Otherwise it is built in a fixed order: the
// codec's tip, refused containers, the sound, unknown channel layouts and the memory notice.
void BatchList::refreshNote() {
    if (!m_emptyNote.empty()) {
        m_view.setNote(m_emptyNote);
        return;
    }
    std::u16string note =
        list_codec_choices()[static_cast<std::size_t>(list_choice_of_codec(m_choices.codec))].tip;
    int refused = 0;
    int standard = 0;  // files Clear dialogue cannot fold
    for (const BatchRow& row : m_rows) {
        // Counted among ticked rows that have been read, since only those take part in a run.
        if (row.checked && row.action != RowAction::Reading &&
            container_refusal(row.decision.plan.codec, row.output)) {
            ++refused;
        }
        if (row.checked && row.action == RowAction::Convert &&
            standard_sound_note(row.media, row.decision.plan)) {
            ++standard;
        }
    }
    if (refused > 0) {
        note += u" " + number(refused) + (refused == 1 ? u" file's" : u" files'") +
                u" container cannot hold it; see the status.";
    }
    note += u" Sound: ";
    note += sound_row(m_choices.sound).display_name;
    note += u'.';
    if (standard > 0) {
        note += u" Clear dialogue does not know " + number(standard) +
                (standard == 1 ? u" file's channel layout; its sound is Standard."
                               : u" files' channel layouts; their sound is Standard.");
    }
    if (!m_memoryNotice.empty()) {
        note += u" " + m_memoryNotice;
    }
    m_view.setNote(note);
}

void BatchList::OnKeepOriginalChanged(bool keep) {
    // The plan of a run is fixed when it starts, so a change during it would make the rows show
    // something other than what is being done.
    if (m_running || keep == m_choices.keepOriginal) {
        return;
    }
    m_choices.keepOriginal = keep;
    refreshAll();
}

// A position outside its list (none chosen) changes nothing.
void BatchList::OnCodecChosen(int choice) {
    if (m_running || !in_list(choice, list_codec_choices().size())) {
        return;
    }
    m_choices.codec = list_codec_of_choice(choice);
    refreshAll();
}

void BatchList::OnSoundChosen(int choice) {
    if (m_running || !in_list(choice, sound_choices().size())) {
        return;
    }
    const Sound sound = sound_of_choice(choice);
    // Stored even when it equals the current sound, so a deliberate choice of the default is kept
    // too.
    m_settings.setSound(sound);
    if (sound != m_choices.sound) {
        m_choices.sound = sound;
        refreshAll();
    }
}

void BatchList::OnFilesAtOnceChosen(int choice) {
    if (m_running || !in_list(choice, files_at_once_choices().size())) {
        return;
    }
    m_runner.setFilesAtOnce(files_at_once_of_choice(choice));
    // Read back from the runner, so the setting holds the number it really uses.
    m_settings.setFilesAtOnce(m_runner.filesAtOnce());
}

void BatchList::OnRowChecked(int index, bool checked) {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) {
        return;
    }
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    // Only a row the user may tick, and none mid-run.
    if (!m_running && row_checkable(row)) {
        row.checked = checked;
        // Clears the last run's result, so refreshRow writes a waiting or skipped status in its
        // place.
        row.outcome = RowOutcome::None;
    }
    // Also done when the tick was not accepted, so that the view shows the row's real state again.
    refreshRow(index);
    refreshNote();
}

// Plans first and starts last. Every row is decided again, then one question covers all outputs
// that exist, and only after that does the state change to running. Until then Cancel can put
// everything back.
void BatchList::OnConvert() {
    if (m_running || isReading()) {
        return;
    }
    std::vector<PlannedFile> plan;
    std::vector<std::size_t> existing;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        BatchRow& row = m_rows[i];
        row.outcome = RowOutcome::None;
        if (!row.checked) {
            finishRow(static_cast<int>(i), RowOutcome::Skipped, u"skipped");
            continue;
        }
        // Decided anew: the files may have changed since they were read.
        decide(row);
        if (row.decision.action == FileAction::Refuse) {
            finishRow(static_cast<int>(i), RowOutcome::Failed, u"failed: " + row.decision.reason);
            continue;
        }
        if (row.decision.outputExists) {
            // A position in the plan, not a row index, noted just before the file is added there.
            // With row 0 unticked and row 1's output present, this stores 0, and plan[0] has index
            // 1.
            existing.push_back(plan.size());
        }
        plan.push_back(
            {static_cast<int>(i), row.input, row.media, row.output, row.decision.plan, false});
    }
    if (!existing.empty()) {
        const std::u16string question = number(static_cast<int>(existing.size())) +
                                        (existing.size() == 1 ? u" output file already exists."
                                                              : u" output files already exist.");
        const int answer = m_view.ask(question, {u"Overwrite", u"Skip those", u"Cancel"});
        // Any other answer counts as Cancel. The outcomes set above are cleared so that the rows
        // return to their waiting texts.
        if (answer != kOverwriteAnswer && answer != kSkipThoseAnswer) {
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                m_rows[i].outcome = RowOutcome::None;
                refreshRow(static_cast<int>(i));
            }
            return;
        }
        // From the back, so that erasing a file does not shift the positions still to be visited:
        // with 0 and 2 noted, 2 is erased first and 0 is still right.
        for (auto it = existing.rbegin(); it != existing.rend(); ++it) {
            PlannedFile& planned = plan[*it];
            if (answer == kOverwriteAnswer) {
                planned.overwrite = true;
            } else {
                finishRow(planned.index, RowOutcome::Skipped, u"skipped: the output exists");
                plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }
    m_running = true;
    m_planned = static_cast<int>(plan.size());
    m_ended = 0;
    m_progress = ListProgress();
    // Maps a row to its number in the progress sum; -1 marks rows that are not in the run.
    m_progressFile.assign(m_rows.size(), -1);
    for (const PlannedFile& planned : plan) {
        m_progressFile[static_cast<std::size_t>(planned.index)] =
            m_progress.add(planned.media.duration);
    }
    m_runStartUs = now_microseconds();
    m_view.setRunning(true);
    m_view.setConvertEnabled(false);
    for (const PlannedFile& planned : plan) {
        m_rows[static_cast<std::size_t>(planned.index)].status = u"waiting";
        showRow(planned.index);
    }
    showOverall();
    notify(ListEvent::Started, 0);
    // Comes last because the plan is moved away here and the loops above still need it.
    m_runner.convert(std::move(plan));
}

// Also used for steps that are not an end: "0 %" and "checking" pass the outcome None.
void BatchList::finishRow(int index, RowOutcome outcome, std::u16string status) {
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    row.outcome = outcome;
    row.status = std::move(status);
    showRow(index);
}

// The bar and the remaining time weigh each file by its length; the count
// is of ended files.
void BatchList::showOverall() {
    const double overall = m_progress.fraction();
    std::u16string count = number(m_ended) + u" of " + number(m_planned);
    // The clock counts microseconds, hence the divisions and multiplications by 1e6. The result
    // may be empty, and then no time is shown.
    const auto left =
        m_progress.remainingSeconds(static_cast<double>(now_microseconds() - m_runStartUs) / 1e6);
    if (m_running && left) {
        count += u", " + remaining_text(static_cast<std::int64_t>(*left * 1e6));
    }
    // The cast cuts the fraction off, so 0.999 shows as 99 and the bar is not full early.
    m_view.setOverall(static_cast<int>(overall * 100), count);
    if (m_running) {
        notify(ListEvent::Progress, overall);
    }
}

void BatchList::fileStarted(int index) {
    m_queue.post([this, index] { finishRow(index, RowOutcome::None, u"0 %"); });
}

void BatchList::fileProgress(int index, const FileProgress& progress) {
    // Sent, not posted: the transcoder waits while the window is behind.
    m_queue.send([this, index, progress] {
        // A report may still come up after the list has finished; it must not overwrite the final
        // status.
        if (!m_running) {
            return;
        }
        BatchRow& row = m_rows[static_cast<std::size_t>(index)];
        const std::u16string status = row_progress_text(progress);
        // Reports can come faster than the text changes, so the row is redrawn only when it reads
        // differently.
        if (row.status != status) {
            row.status = status;
            showRow(index);
        }
        setDone(index, progress.percent / 100);
        showOverall();
    });
}

void BatchList::fileChecking(int index) {
    m_queue.post([this, index] {
        // The file's share of the bar is full from here on, but the count of ended files goes up
        // later, in fileEnded.
        setDone(index, 1.0);
        finishRow(index, RowOutcome::None, u"checking");
        showOverall();
    });
}

// The outcome is turned into a status here, and only the finished text is posted. The default
// Failed serves the one case that does not set it.
void BatchList::fileEnded(int index, FileOutcome outcome, const std::u16string& reason) {
    RowOutcome row = RowOutcome::Failed;
    std::u16string status;
    switch (outcome) {
        case FileOutcome::Converted:
            row = RowOutcome::Converted;
            status = u"done";
            break;
        case FileOutcome::Failed:
            status = u"failed: " + reason;
            break;
        case FileOutcome::Stopped:
            row = RowOutcome::Stopped;
            status = u"stopped";
            break;
        case FileOutcome::Skipped:
            row = RowOutcome::Skipped;
            status = u"skipped: the list was stopped";
            break;
    }
    m_queue.post([this, index, row, status] {
        finishRow(index, row, status);
        // Raised for every ended file, stopped and skipped ones included, and before showOverall
        // so that the text already counts this one.
        ++m_ended;
        setDone(index, 1.0);
        showOverall();
    });
}

void BatchList::listEnded() {
    m_queue.post([this] {
        // The summary waits for the answer rather than open over the question.
        if (m_asking) {
            // The question's dialog keeps serving the queue, so the end can arrive while it is
            // open. OnCancel and OnClose look at this flag once they have the answer.
            m_endedWhileAsking = true;
            return;
        }
        listFinished();
    });
}

// Counts every row of the list, not just the planned ones. Unreadable files are tested first,
// because OnConvert gives them the outcome Skipped like any unticked row.
ListSummary BatchList::summary() const {
    ListSummary summary;
    for (const BatchRow& row : m_rows) {
        if (row.action == RowAction::CannotRead) {
            summary.countDecided(FileAction::Unreadable);
            continue;
        }
        switch (row.outcome) {
            case RowOutcome::Converted:
                summary.countEnded(FileOutcome::Converted);
                break;
            case RowOutcome::Failed:
                summary.countEnded(FileOutcome::Failed);
                break;
            case RowOutcome::Stopped:
                summary.countEnded(FileOutcome::Stopped);
                break;
            case RowOutcome::Skipped:
            case RowOutcome::None:
                summary.countEnded(FileOutcome::Skipped);
                break;
        }
    }
    return summary;
}

void BatchList::setDone(int index, double fraction) {
    // Before the first run the map is empty, so an index without an entry is ignored.
    if (index >= 0 && index < static_cast<int>(m_progressFile.size())) {
        m_progress.setDone(m_progressFile[static_cast<std::size_t>(index)], fraction);
    }
}

void BatchList::listFinished() {
    m_running = false;
    m_view.setRunning(false);
    m_view.setConvertEnabled(true);
    m_view.setOverall(100, number(m_ended) + u" of " + number(m_planned));
    // Sent before the summary is shown, which waits for the user.
    notify(ListEvent::Finished, 1.0);
    std::vector<std::u16string> buttons = {u"OK"};
    auto converted = std::find_if(m_rows.begin(), m_rows.end(), [](const BatchRow& row) {
        return row.outcome == RowOutcome::Converted;
    });
    if (converted != m_rows.end()) {
        buttons.insert(buttons.begin(), u"Show in folder");
    }
    // Answer 0 is the first button. That is "Show in folder" only when there are two; with OK
    // alone, 0 means OK.
    if (m_view.ask(summary().text(), buttons) == 0 && buttons.size() == 2) {
        // The selected row's output when it was converted, else the first one.
        const int selected = m_view.selectedRow();
        if (selected >= 0 && selected < static_cast<int>(m_rows.size()) &&
            m_rows[static_cast<std::size_t>(selected)].outcome == RowOutcome::Converted) {
            converted = m_rows.begin() + selected;
        }
        m_view.showInFolder(converted->output);
    }
}

void BatchList::notify(ListEvent event, double progress) {
    if (m_observer) {
        m_observer(event, progress);
    }
}

// The run goes on while the question is open. While m_asking is set, listEnded leaves the summary
// to the caller.
int BatchList::askWhileRunning(std::u16string_view question) {
    m_asking = true;
    const int answer = m_view.ask(question, {u"Yes", u"No"});
    m_asking = false;
    return answer;
}

void BatchList::OnCancel() {
    if (!m_running) {
        m_view.endDialog(IDCANCEL);
        return;
    }
    // A stray click must not stop hours of work; No changes nothing.
    const bool stop = askWhileRunning(kStopListQuestion) == 0;
    // Reads the flag and clears it for the next question. If the run ended meanwhile, there is
    // nothing left to stop, so the answer is ignored and the summary follows.
    if (std::exchange(m_endedWhileAsking, false)) {
        listFinished();
    } else if (stop) {
        // Asks the runner to stop and leaves the window open; the rows get their last status
        // through fileEnded.
        m_runner.stopList();
    }
}

void BatchList::OnClose() {
    if (m_running) {
        const bool exit = askWhileRunning(kExitQuestion) == 0;
        const bool ended = std::exchange(m_endedWhileAsking, false);
        if (!exit) {
            // The user stays, so the summary that was held back is shown now. With Yes it is left
            // out and the window closes.
            if (ended) {
                listFinished();
            }
            return;
        }
        m_runner.stopList();
    }
    m_view.endDialog(IDCANCEL);
}

// The order matters. The new generation voids scan results still queued, and the scan is cut off
// from the list. The runner is told to end before the queue closes, and waiting comes last: a
// thread blocked in fileProgress could not finish while this one waits for it.
void BatchList::OnWindowEnded() {
    ++m_generation;
    dropScan();
    m_runner.end();
    // Releases a thread blocked in a send.
    m_queue.close();
    m_runner.wait();
}

}  // namespace tessarin
