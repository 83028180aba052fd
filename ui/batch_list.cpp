// Window logic: reading, choosing and converting a list of movies, one at a time.
#include "batch_list.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "ascii_case.h"
#include "build_command_line.h"
#include "codec_table.h"
#include "container_table.h"
#include "exit_code.h"
#include "file_filter.h"
#include "file_ops.h"
#include "output_check.h"
#include "output_check_text.h"
#include "output_name.h"
#include "path_helpers.h"
#include "resource_ids.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

// Describing a file costs FFmpeg's start-up mostly; two at once halve a long list's wait.
constexpr int kReaders = 2;

constexpr std::u16string_view kScanningTitle = u"Tessarin — looking for movies…";
constexpr std::u16string_view kExitQuestion = u"Transcoding is in progress. Do you want to exit?";
constexpr std::u16string_view kStopListQuestion =
    u"The current file was stopped. Do you want to stop converting the list?";
constexpr std::u16string_view kSameFileReason = u"the output would be the input";
constexpr std::u16string_view kCannotCreateReason = u"cannot create the output file";
constexpr std::u16string_view kJobFailedReason = u"FFmpeg could not convert it";

std::u16string codec_display_name(std::string_view codec) {
    struct Named {
        std::string_view codec;
        std::u16string_view name;
    };
    static constexpr Named kNames[] = {
        {"ac3", u"AC3"},       {"eac3", u"E-AC3"}, {"dts", u"DTS"}, {"truehd", u"TrueHD"},
        {"aac", u"AAC"},       {"mp3", u"MP3"},    {"mp2", u"MP2"}, {"flac", u"FLAC"},
        {"vorbis", u"Vorbis"}, {"opus", u"Opus"},
    };
    for (const Named& named : kNames) {
        if (named.codec == codec) {
            return std::u16string(named.name);
        }
    }
    return utf16_from_utf8(std::string(codec));
}

std::u16string channels_text(int channels) {
    switch (channels) {
        case 0:
            return {};
        case 1:
            return u"mono";
        case 2:
            return u"stereo";
        case 6:
            return u"5.1";
        case 7:
            return u"6.1";
        case 8:
            return u"7.1";
        default:
            return utf16_from_utf8(std::to_string(channels)) + u" ch";
    }
}

bool is_movie_file(const std::u16string& path) {
    const std::u16string extension = extension_of_path(path);
    return std::any_of(
        kInputExtensions.begin(), kInputExtensions.end(),
        [&](std::u16string_view known) { return equal_ignoring_ascii_case(extension, known); });
}

bool is_our_output(const std::u16string& path) {
    return file_name_of_path(path).starts_with(kOutputPrefix);
}

void scan_folder(const std::filesystem::path& folder, bool subfolders,
                 const std::function<bool()>& stopped, std::vector<std::u16string>& found) {
    std::vector<std::u16string> here;
    std::error_code error;
    auto add = [&](const std::filesystem::directory_entry& entry) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) {
            return;
        }
        std::u16string path = entry.path().u16string();
        if (is_movie_file(path) && !is_our_output(path)) {
            here.push_back(std::move(path));
        }
    };
    if (subfolders) {
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator() && !stopped();
             it.increment(error)) {
            add(*it);
        }
    } else {
        for (auto it = std::filesystem::directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::directory_iterator() && !stopped();
             it.increment(error)) {
            add(*it);
        }
    }
    std::sort(here.begin(), here.end());
    found.insert(found.end(), here.begin(), here.end());
}

// A file given twice, or inside a folder also given, is listed once: its two
// rows would write the same output. Names that differ only in case may still
// be one file where the file system ignores case.
std::vector<std::u16string> without_repeats(std::vector<std::u16string> files) {
    std::map<std::u16string, std::vector<std::u16string>> seen;  // by lower-case name
    std::vector<std::u16string> kept;
    for (std::u16string& file : files) {
        const std::u16string normal = std::filesystem::path(file).lexically_normal().u16string();
        std::vector<std::u16string>& same_name = seen[ascii_lowercase(normal)];
        if (std::any_of(same_name.begin(), same_name.end(), [&](const std::u16string& other) {
                return other == normal || is_same_file(other, normal);
            })) {
            continue;
        }
        same_name.push_back(normal);
        kept.push_back(std::move(file));
    }
    return kept;
}

std::u16string number(int value) {
    return utf16_from_utf8(std::to_string(value));
}

}  // namespace

std::u16string_view action_text(RowAction action) {
    switch (action) {
        case RowAction::Reading:
            return u"Reading…";
        case RowAction::Convert:
            return u"Convert";
        case RowAction::Skip:
            return u"Skip: already plays";
        case RowAction::CannotRead:
            return u"Cannot read";
    }
    return {};
}

std::u16string audio_text(const MediaInfo& info) {
    if (info.audio.empty()) {
        return u"none";
    }
    std::u16string text;
    for (const AudioStreamInfo& stream : info.audio) {
        if (!text.empty()) {
            text += u", ";
        }
        text += codec_display_name(stream.codec);
        if (const std::u16string channels = channels_text(stream.channels); !channels.empty()) {
            text += u" " + channels;
        }
        if (!stream.language.empty() && stream.language != "und") {
            text += u" " + utf16_from_utf8(stream.language);
        }
    }
    return text;
}

std::u16string_view list_codec_for(int choice, std::u16string_view input) {
    const int codec =
        choice == kByFileType ? proposed_codec_for(extension_of_path(input)) : choice - 1;
    return kCodecTable[static_cast<std::size_t>(codec)].display_name;
}

bool needs_conversion(const MediaInfo& info) {
    return std::any_of(info.audio.begin(), info.audio.end(), [](const AudioStreamInfo& stream) {
        return stream.codec == "ac3" || stream.codec == "eac3" || stream.codec == "dts" ||
               stream.codec == "truehd";
    });
}

std::vector<std::u16string> movie_files(const std::vector<std::u16string>& paths, bool subfolders,
                                        const std::function<bool()>& stopped) {
    std::vector<std::u16string> found;
    for (const std::u16string& path : paths) {
        if (stopped()) {
            break;
        }
        std::error_code error;
        const std::filesystem::path fs_path(path);
        if (std::filesystem::is_directory(fs_path, error)) {
            scan_folder(fs_path, subfolders, stopped, found);
        } else {
            found.push_back(path);
        }
    }
    return without_repeats(std::move(found));
}

BatchList::BatchList(BatchListView& view, WindowQueue& queue) : m_view(view), m_queue(queue) {}

BatchList::~BatchList() {
    OnWindowEnded();
}

void BatchList::OnInitDialog(std::vector<std::u16string> paths, bool subfolders) {
    m_given = std::move(paths);
    m_subfolders = subfolders;
    m_view.setOverall(0, u"");
    fill();
}

void BatchList::OnSubfoldersChanged(bool subfolders) {
    if (m_running || subfolders == m_subfolders) {
        return;
    }
    m_subfolders = subfolders;
    fill();
}

void BatchList::fill() {
    // A scan or readers of the previous list stop at their next entry or file;
    // their results are dropped.
    const std::uint64_t generation = ++m_generation;
    m_rows.clear();
    m_view.setTitle(kScanningTitle);
    m_view.setRowCount(0);
    m_view.setConvertEnabled(false);
    refreshNote();
    // A folder on a slow network share can take long to list: off the window's
    // thread, and not waited for when the window ends, since one slow call
    // cannot be interrupted.
    dropScan();
    auto scan = std::make_shared<Scan>();
    scan->list = this;
    m_scan = scan;
    auto body = [scan, generation, given = m_given, subfolders = m_subfolders] {
        std::vector<std::u16string> files =
            movie_files(given, subfolders, [&scan] { return scan->dropped.load(); });
        std::lock_guard lock(scan->mutex);
        if (BatchList* list = scan->list) {
            list->m_queue.post(
                [list, generation, files = std::move(files)] { list->scanned(generation, files); });
        }
    };
    try {
        std::thread(body).detach();
    } catch (const std::system_error&) {
        body();
    }
}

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

void BatchList::scanned(std::uint64_t generation, const std::vector<std::u16string>& files) {
    if (generation != m_generation) {
        return;
    }
    m_scan.reset();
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
    m_view.setRowCount(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        refreshRow(static_cast<int>(i));
    }
    refreshNote();
    startReading();
}

bool BatchList::startThread(std::function<void()> body) {
    {
        std::lock_guard lock(m_mutex);
        ++m_threads;
    }
    try {
        std::thread([this, body = std::move(body)] {
            body();
            std::lock_guard lock(m_mutex);
            --m_threads;
            m_threadsDone.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(m_mutex);
        --m_threads;
        return false;
    }
}

void BatchList::startReading() {
    m_reading = 0;
    const std::uint64_t generation = m_generation;
    std::vector<std::vector<std::pair<int, std::u16string>>> shares(kReaders);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        shares[i % kReaders].emplace_back(static_cast<int>(i), m_rows[i].input);
    }
    for (auto& share : shares) {
        if (share.empty()) {
            continue;
        }
        ++m_reading;
        if (!startThread([this, generation, files = share] { readFiles(generation, files); })) {
            --m_reading;
            for (const auto& [index, path] : share) {
                rowRead(generation, index, MediaInfo{});
            }
        }
    }
    m_view.setConvertEnabled(m_reading == 0 && !m_rows.empty());
}

void BatchList::readFiles(std::uint64_t generation,
                          std::vector<std::pair<int, std::u16string>> files) {
    const std::u16string transcoder = get_transcoder_path();
    for (const auto& [index, path] : files) {
        if (m_generation != generation) {
            break;
        }
        MediaInfo info;
        runJob(describe_command_line(transcoder, path), nullptr, &info, false);
        if (!m_queue.post([this, generation, index, info] { rowRead(generation, index, info); })) {
            return;
        }
    }
    m_queue.post([this, generation] {
        if (generation != m_generation) {
            return;
        }
        if (--m_reading == 0) {
            m_view.setConvertEnabled(!m_running && !m_rows.empty());
        }
    });
}

void BatchList::rowRead(std::uint64_t generation, int index, const MediaInfo& info) {
    if (generation != m_generation) {
        return;
    }
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    if (!info.opened) {
        row.action = RowAction::CannotRead;
        row.audio.clear();
    } else {
        row.action = needs_conversion(info) ? RowAction::Convert : RowAction::Skip;
        row.audio = audio_text(info);
    }
    row.checked = row.action == RowAction::Convert;
    refreshRow(index);
    refreshNote();
}

std::u16string BatchList::codecFor(const BatchRow& row) const {
    return std::u16string(list_codec_for(m_codecChoice, row.input));
}

void BatchList::refreshRow(int index) {
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    if (!m_running && row.outcome == RowOutcome::None) {
        if (row.action == RowAction::Reading) {
            row.status.clear();
        } else if (!row.checked) {
            row.status = u"skipped";
        } else if (const auto refusal = container_refusal(codecFor(row), row.output)) {
            row.status = *refusal;
        } else {
            row.status = u"waiting (" + codecFor(row) + u")";
        }
    }
    showRow(index);
}

void BatchList::refreshNote() {
    std::u16string note =
        m_codecChoice == kByFileType
            ? std::u16string(
                  u"The main window's choice for each file type: VORBIS for .mkv and "
                  u".avi, MP2 for .vob, AAC for the others.")
            : std::u16string(codec_note(codecFor(BatchRow{})));
    int refused = 0;
    for (const BatchRow& row : m_rows) {
        if (row.checked && container_refusal(codecFor(row), row.output)) {
            ++refused;
        }
    }
    if (refused > 0) {
        note += u" " + number(refused) + (refused == 1 ? u" file's" : u" files'") +
                u" container cannot hold it; see the status.";
    }
    m_view.setNote(note);
}

void BatchList::OnCodecChosen(int index) {
    if (m_running || index < 0 || index > static_cast<int>(kCodecTable.size())) {
        return;
    }
    m_codecChoice = index;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        refreshRow(static_cast<int>(i));
    }
    refreshNote();
}

void BatchList::OnRowChecked(int index, bool checked) {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) {
        return;
    }
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    // A file FFmpeg cannot read cannot be converted; nor can a row change mid-run.
    if (!m_running && row.action != RowAction::Reading && row.action != RowAction::CannotRead) {
        row.checked = checked;
        row.outcome = RowOutcome::None;
    }
    refreshRow(index);
    refreshNote();
}

void BatchList::OnConvert() {
    if (m_running || isReading()) {
        return;
    }
    std::vector<Planned> plan;
    std::vector<std::size_t> existing;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        BatchRow& row = m_rows[i];
        row.outcome = RowOutcome::None;
        if (!row.checked) {
            finishRow(static_cast<int>(i), RowOutcome::Skipped, u"skipped");
            continue;
        }
        const std::u16string codec = codecFor(row);
        if (const auto refusal = container_refusal(codec, row.output)) {
            finishRow(static_cast<int>(i), RowOutcome::Failed, u"failed: " + *refusal);
            continue;
        }
        // Overwriting the input would delete the movie being converted.
        if (is_same_file(row.input, row.output)) {
            finishRow(static_cast<int>(i), RowOutcome::Failed,
                      u"failed: " + std::u16string(kSameFileReason));
            continue;
        }
        if (path_entry_exists(row.output)) {
            existing.push_back(plan.size());
        }
        plan.push_back({static_cast<int>(i), row.input, row.output, codec, false});
    }
    if (!existing.empty()) {
        const std::u16string question = number(static_cast<int>(existing.size())) +
                                        (existing.size() == 1 ? u" output file already exists."
                                                              : u" output files already exist.");
        const int answer = m_view.ask(question, {u"Overwrite", u"Skip those", u"Cancel"});
        if (answer != kOverwriteAnswer && answer != kSkipThoseAnswer) {
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                m_rows[i].outcome = RowOutcome::None;
                refreshRow(static_cast<int>(i));
            }
            return;
        }
        for (auto it = existing.rbegin(); it != existing.rend(); ++it) {
            Planned& planned = plan[*it];
            if (answer == kOverwriteAnswer) {
                planned.overwrite = true;
            } else {
                finishRow(planned.index, RowOutcome::Skipped, u"skipped: the output exists");
                plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }
    m_running = true;
    m_stopList = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopCurrent = false;
    }
    m_planned = static_cast<int>(plan.size());
    m_started = 0;
    m_view.setRunning(true);
    m_view.setConvertEnabled(false);
    for (const Planned& planned : plan) {
        m_rows[static_cast<std::size_t>(planned.index)].status = u"waiting";
        showRow(planned.index);
    }
    m_view.setOverall(0, u"0 of " + number(m_planned));
    notify(ListEvent::Started, 0);
    if (!startThread([this, plan] { convertAll(plan); })) {
        for (const Planned& planned : plan) {
            finishRow(planned.index, RowOutcome::Failed,
                      u"failed: " + std::u16string(kJobFailedReason));
        }
        listFinished();
    }
}

void BatchList::finishRow(int index, RowOutcome outcome, std::u16string status) {
    BatchRow& row = m_rows[static_cast<std::size_t>(index)];
    row.outcome = outcome;
    row.status = std::move(status);
    showRow(index);
}

std::uint32_t BatchList::runJob(const std::u16string& command, JobCallback callback,
                                MediaInfo* info, bool cancellable) {
    TranscodeJob* job = transcode_job_create(command, callback, this);
    if (job == nullptr) {
        return kJobFailedExitCode;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.insert(job);
        if (cancellable) {
            m_conversion = job;
        }
        // Cancel may come between the file's start and its job's.
        if (m_windowEnded || (cancellable && (m_stopList || m_stopCurrent))) {
            transcode_job_terminate(job);
        }
    }
    transcode_job_start(job);
    transcode_job_join(job);
    bool stopped = false;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.erase(job);
        if (m_conversion == job) {
            m_conversion = nullptr;
        }
        stopped = job->child.terminateRequested();
    }
    std::uint32_t exit_code = stopped ? kStoppedExitCode : job->exit_code;
    if (info != nullptr) {
        *info = job->input;
    }
    transcode_job_free(job);
    return exit_code;
}

int BatchList::sendProgress(TranscodeJob* job) {
    auto* self = static_cast<BatchList*>(job->callback_context);
    const double percent = *job->percent;
    self->m_queue.send([self, percent] {
        if (self->m_currentRow < 0) {
            return;
        }
        const int shown = static_cast<int>(std::floor(std::clamp(percent, 0.0, 100.0)));
        BatchRow& row = self->m_rows[static_cast<std::size_t>(self->m_currentRow)];
        const std::u16string status = number(shown) + u" %";
        if (row.status != status) {
            row.status = status;
            self->showRow(self->m_currentRow);
        }
        const double overall =
            (self->m_started - 1 + std::clamp(percent, 0.0, 100.0) / 100.0) / self->m_planned;
        self->m_view.setOverall(static_cast<int>(overall * 100),
                                number(self->m_started) + u" of " + number(self->m_planned));
        self->notify(ListEvent::Progress, overall);
    });
    return 0;
}

// Each output is checked while the next file converts: describing a file
// costs FFmpeg's start-up, about as long as converting a short clip.
void BatchList::convertAll(std::vector<Planned> plan) {
    const std::u16string transcoder = get_transcoder_path();
    std::jthread checking;  // the previous output's check; joined before the next one
    for (const Planned& planned : plan) {
        if (m_stopList) {
            m_queue.post([this, index = planned.index] {
                finishRow(index, RowOutcome::Skipped, u"skipped: the list was stopped");
            });
            continue;
        }
        if (!m_queue.post([this, index = planned.index] {
                m_currentRow = index;
                ++m_started;
                finishRow(index, RowOutcome::None, u"0 %");
                m_view.setOverall((m_started - 1) * 100 / m_planned,
                                  number(m_started) + u" of " + number(m_planned));
            })) {
            return;  // the window has gone
        }
        RowOutcome outcome = RowOutcome::Failed;
        std::u16string status;
        if (planned.overwrite && delete_file(planned.output) == DeleteResult::Failed) {
            status = u"failed: cannot overwrite the output file";
        } else if (!create_new_file(planned.output)) {
            status = u"failed: " + std::u16string(kCannotCreateReason);
        } else {
            const auto command = build_command_line(planned.input, planned.output, planned.codec);
            MediaInfo input;
            const std::uint32_t exit_code =
                command ? runJob(*command, sendProgress, &input, true) : kJobFailedExitCode;
            if (exit_code == 0) {
                m_queue.post([this, index = planned.index] {
                    finishRow(index, RowOutcome::None, u"checking");
                });
                auto check = [this, planned, input, transcoder] {
                    checkOutput(planned, input, transcoder);
                };
                try {
                    checking = std::jthread(check);
                } catch (const std::system_error&) {
                    check();
                }
                continue;
            }
            if (exit_code == kStoppedExitCode) {
                outcome = RowOutcome::Stopped;
                status = u"stopped";
            } else {
                status = u"failed: " + std::u16string(kJobFailedReason);
            }
        }
        if (!m_queue.post([this, index = planned.index, outcome, status] {
                finishRow(index, outcome, status);
            })) {
            return;
        }
        if (outcome == RowOutcome::Stopped && !m_stopList) {
            bool stop = true;
            const bool asked = m_queue.send([this, &stop] {
                stop = m_view.ask(kStopListQuestion, {u"Yes", u"No"}) != 1;
            });
            if (!asked || stop) {
                m_stopList = true;
            }
        }
        if (outcome == RowOutcome::Stopped) {
            std::lock_guard lock(m_mutex);
            m_stopCurrent = false;
        }
    }
    if (checking.joinable()) {
        checking.join();
    }
    m_queue.post([this] { listFinished(); });
}

void BatchList::checkOutput(const Planned& planned, const MediaInfo& input,
                            const std::u16string& transcoder) {
    MediaInfo output;
    // Not the one Cancel stops: that is the next file's conversion.
    const std::uint32_t exit_code =
        runJob(describe_command_line(transcoder, planned.output), nullptr, &output, false);
    RowOutcome outcome = RowOutcome::Converted;
    std::u16string status = u"done";
    if (exit_code == kStoppedExitCode) {  // the window has gone
        outcome = RowOutcome::Stopped;
        status = u"stopped";
    } else if (const OutputVerdict verdict =
                   judge_output(input, output, stream_codec_for(planned.codec));
               verdict != OutputVerdict::Complete) {
        // The message's first sentence is the reason; the rest is advice.
        std::u16string message = output_check_message(verdict, planned.codec);
        message = message.substr(0, message.find(u" \n"));
        outcome = RowOutcome::Failed;
        status = u"failed: " + message;
    }
    m_queue.post(
        [this, index = planned.index, outcome, status] { finishRow(index, outcome, status); });
}

std::u16string BatchList::summary() const {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
    int stopped = 0;
    for (const BatchRow& row : m_rows) {
        switch (row.outcome) {
            case RowOutcome::Converted:
                ++converted;
                break;
            case RowOutcome::Failed:
                ++failed;
                break;
            case RowOutcome::Stopped:
                ++stopped;
                break;
            case RowOutcome::Skipped:
            case RowOutcome::None:
                ++skipped;
                break;
        }
    }
    std::u16string text = number(converted) + u" converted, " + number(skipped) + u" skipped, " +
                          number(failed) + u" failed";
    if (stopped > 0) {
        text += u", " + number(stopped) + u" stopped";
    }
    return text;
}

void BatchList::listFinished() {
    m_running = false;
    m_currentRow = -1;
    m_view.setRunning(false);
    m_view.setConvertEnabled(true);
    m_view.setOverall(100, number(m_started) + u" of " + number(m_planned));
    notify(ListEvent::Finished, 1.0);
    std::vector<std::u16string> buttons = {u"OK"};
    auto converted = std::find_if(m_rows.begin(), m_rows.end(), [](const BatchRow& row) {
        return row.outcome == RowOutcome::Converted;
    });
    if (converted != m_rows.end()) {
        buttons.insert(buttons.begin(), u"Show in folder");
    }
    if (m_view.ask(summary(), buttons) == 0 && buttons.size() == 2) {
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

void BatchList::OnCancel() {
    if (!m_running) {
        m_view.endDialog(IDCANCEL);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_stopCurrent = true;
    if (m_conversion != nullptr) {
        transcode_job_terminate(m_conversion);
    }
}

void BatchList::OnClose() {
    if (m_running) {
        if (m_view.ask(kExitQuestion, {u"Yes", u"No"}) != 0) {
            return;
        }
        m_stopList = true;
        std::lock_guard lock(m_mutex);
        if (m_conversion != nullptr) {
            transcode_job_terminate(m_conversion);
        }
    }
    m_view.endDialog(IDCANCEL);
}

void BatchList::OnWindowEnded() {
    ++m_generation;
    dropScan();
    m_stopList = true;
    {
        std::lock_guard lock(m_mutex);
        m_windowEnded = true;
        for (TranscodeJob* job : m_jobs) {
            transcode_job_terminate(job);
        }
    }
    // Releases a thread blocked in a send.
    m_queue.close();
    std::unique_lock lock(m_mutex);
    m_threadsDone.wait(lock, [this] { return m_threads == 0; });
}

}  // namespace tessarin
