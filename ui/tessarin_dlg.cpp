// Window logic: the main window's handlers, written once for both front ends.
#include "tessarin_dlg.h"

#include <system_error>
#include <thread>
#include <utility>

#include "about_dlg.h"
#include "ascii_case.h"
#include "clock.h"
#include "codec_table.h"
#include "container_table.h"
#include "conversion_run.h"
#include "display_text.h"
#include "exit_code.h"
#include "failure_reason.h"
#include "file_filter.h"
#include "file_ops.h"
#include "job_run.h"
#include "left_out_streams.h"
#include "output_check.h"
#include "output_check_text.h"
#include "output_name.h"
#include "path_helpers.h"
#include "progress_text.h"
#include "resource_ids.h"
#include "transcoder_path.h"
#include "window_choices.h"

namespace tessarin {
namespace {

// Drives one conversion at a time from the main window. Handlers on the window thread take the
// paths, codec and sound; OnTranscode prepares the output file and copies these choices, then
// StartJob detaches a thread where RunJob probes the input, converts it and checks the result.
// That thread reports through m_queue to HandleMessage, and EndRun posts the closing messages.
// m_jobMutex guards the thread count, the run's messages and every change of the current job.
// OnInitDialog must come first, since it fetches the controls the handlers use, and OnWindowEnded
// must finish before the object goes.
constexpr std::u16string_view kOverwriteQuestion = u" exists. Do you want to overwrite?";
constexpr std::u16string_view kSameFileMessage =
    u"The output video cannot be the input video. Please choose another output path.";
constexpr std::u16string_view kCannotCreateMessage =
    u"Cannot create output file. Please check write permission.";
constexpr std::u16string_view kCompletionQuestion =
    u"Transcoding complete!\nPlease transfer the output video to Mirelo's Documents by "
    u"iTunes.\nDo you want to show the output video?";
constexpr std::u16string_view kDiskFullMessage =
    u"Transcoding stopped: the disk is full. \nPlease free some space on it and try again.";
constexpr std::u16string_view kExitQuestion = u"Transcoding is in progress. Do you want to exit?";
constexpr std::u16string_view kListDuringRunMessage =
    u"Transcoding is in progress. Please convert the list when it has ended.";

// The words for a run that failed: the list's reason, with the window's own
// sentences where the reason has nothing more to say.
std::u16string run_failure_message(const JobRun& run, std::u16string_view output) {
    const std::u16string reason = run_failure_reason(run, output);
    if (reason == kDiskFullReason) {
        return std::u16string(kDiskFullMessage);
    }
    if (reason == kJobFailedReason) {
        return std::u16string(kJobFailureMessage);
    }
    // A specific reason follows the general sentence on its own line; the two cases above return
    // early so that the user doesn't read the same thing twice.
    return std::u16string(kJobFailureMessage) + u"\n" + reason;
}

}  // namespace

CTessarinDlg::CTessarinDlg(DialogFrame& frame, Prompts& prompts, WindowQueue& queue,
                           SettingsStore& settings, const PathQuestions& paths)
    : m_frame(frame), m_prompts(prompts), m_queue(queue), m_settings(settings), m_paths(paths) {}

CTessarinDlg::~CTessarinDlg() {
    // Repeats the shutdown for an owner that has not called it. The detached thread holds a bare
    // pointer to this object, so destruction has to wait for it.
    OnWindowEnded();
}

bool CTessarinDlg::OnInitDialog() {
    m_browseOutputButton = m_frame.control(IDC_BROWSE_OUTPUT);
    m_transcodeButton = m_frame.control(IDC_TRANSCODE);
    m_inputEdit = m_frame.control(IDC_INPUT_VIDEO);
    m_outputEdit = m_frame.control(IDC_OUTPUT_VIDEO);
    m_codecNote = m_frame.control(IDC_CODEC_NOTE);
    m_fpsText = m_frame.control(IDC_FPS_TEXT);
    m_timeLeftText = m_frame.control(IDC_TIME_LEFT);
    m_progressBar = dynamic_cast<ProgressControl*>(m_frame.control(IDC_PROGRESS));
    m_codecCombo = dynamic_cast<ComboControl*>(m_frame.control(IDC_AUDIO_CODEC));

    for (const ChoiceItem& item : codec_choices()) {
        m_codecCombo->addItem(item.text);
    }
    m_codecCombo->setCurrentIndex(choice_of_codec(Codec::Vorbis));
    // Fills the note for the default codec. It reads the output field through OutputPath, so
    // m_outputEdit and m_codecNote must be set by now.
    OnCodecChanged();
    m_soundCombo = dynamic_cast<ComboControl*>(m_frame.control(IDC_SOUND));
    m_soundNote = m_frame.control(IDC_SOUND_NOTE);
    for (const ChoiceItem& item : sound_choices()) {
        m_soundCombo->addItem(item.text);
    }
    // ShowSound rather than OnSoundChanged: showing the kept choice must not write it back to the
    // store.
    ShowSound(Settings(m_settings).sound());
    m_progressBar->setRange(0, 100);
    m_progressBar->setVisible(false);
    m_fpsText->setText(u"");
    m_fpsText->setVisible(false);
    m_timeLeftText->setText(u"");
    m_timeLeftText->setVisible(false);
    return true;
}

void CTessarinDlg::ShowPath(Control& field, std::u16string& kept, const std::u16string& path) {
    // The exact name is kept beside the field because its display form may differ from it.
    // InputPath and OutputPath compare the two to decide which one to return.
    kept = path;
    field.setText(display_text(path));
}

// A field set from elsewhere than ShowPath (a test, an accessibility tool)
// stands for the text it holds.
std::u16string CTessarinDlg::InputPath() const {
    const std::u16string shown = m_inputEdit->text();
    // While the field still shows the kept path's display form, the exact path is returned; once
    // the text differs, the text itself counts as the path.
    return shown == display_text(m_inputPath) ? m_inputPath : shown;
}

std::u16string CTessarinDlg::OutputPath() const {
    const std::u16string shown = m_outputEdit->text();
    return shown == display_text(m_outputPath) ? m_outputPath : shown;
}

void CTessarinDlg::OnCodecChanged() {
    const std::optional<Codec> codec = codec_of_choice(m_codecCombo->currentIndex());
    if (!codec) {
        m_codecNote->setText(u"");
        return;
    }
    // The output's container decides too, so this has to run again after the output path changes,
    // as ChooseInput and OnBrowseOutput do. A refusal takes the place of the codec's usual note.
    const auto refusal = container_refusal(*codec, OutputPath());
    m_codecNote->setText(refusal ? *refusal : std::u16string(codec_row(*codec).note));
}

void CTessarinDlg::OnSoundChanged() {
    ShowSound(sound_of_choice(m_soundCombo->currentIndex()));
    Settings(m_settings).setSound(m_sound);
}

void CTessarinDlg::ShowSound(Sound sound) {
    m_sound = sound;
    m_soundCombo->setCurrentIndex(choice_of_sound(sound));
    m_soundNote->setText(sound_row(sound).note);
}

void CTessarinDlg::OnSysCommand(unsigned id, std::intptr_t) {
    // Windows uses the low four bits of a system command's id itself, so they are masked off:
    // 0x0013 becomes 0x0010 and still matches IDM_ABOUT.
    if ((id & 0xFFF0) == IDM_ABOUT) {
        CAboutDlg about;
        about.DoModal(m_prompts);
    }
}

void CTessarinDlg::OnBrowseInput() {
    const std::vector<std::u16string> chosen = m_prompts.openFilesDialog(kInputFilter);
    // Several files go to the list window, one becomes the input, and a cancelled dialog, which
    // gives none, changes nothing.
    if (chosen.size() > 1) {
        OpenList(chosen);
    } else if (!chosen.empty()) {
        ChooseInput(chosen.front());
    }
}

void CTessarinDlg::OpenList(const std::vector<std::u16string>& paths) {
    // Checked here, not only by the callers, because a dropped list arrives through the queue and
    // a run may have begun since the drop.
    if (m_busy) {
        m_prompts.messageBox(kListDuringRunMessage, MessageBoxKind::Ok);
        return;
    }
    m_frame.openList(paths);
}

void CTessarinDlg::OpenGivenPaths(const std::vector<std::u16string>& paths) {
    TakeRoute(route_given_paths(paths, m_paths));
}

bool CTessarinDlg::AcceptsDrop(const std::vector<std::u16string>& paths) const {
    return route_dropped_paths(paths, m_paths).action != GivenAction::Nothing;
}

bool CTessarinDlg::OnDropPaths(const std::vector<std::u16string>& paths) {
    GivenRoute route = route_dropped_paths(paths, m_paths);
    // Only a list is deferred. The other routes are taken at once, and a route that merely shows
    // the CannotOpen message still counts as a taken drop.
    if (route.action != GivenAction::OpenList) {
        TakeRoute(route);
        return route.action != GivenAction::Nothing;
    }
    // One list at a time: a second drop before the first has opened is refused.
    if (m_dropListPending) {
        return false;
    }
    m_dropListPending = true;
    m_queue.post([this, list = std::move(route.paths)] {
        // Cleared before the list opens, so that a drop made while OpenList is still at work can
        // be queued in its turn.
        m_dropListPending = false;
        OpenList(list);
    });
    return true;
}

void CTessarinDlg::TakeRoute(const GivenRoute& route) {
    switch (route.action) {
        case GivenAction::Nothing:
            return;
        case GivenAction::ChooseInput:
            ChooseInput(route.paths.front());
            return;
        case GivenAction::OpenList:
            OpenList(route.paths);
            return;
        case GivenAction::CannotOpen:
            m_prompts.messageBox(route.message, MessageBoxKind::Ok);
            return;
    }
}

void CTessarinDlg::ChooseInput(const std::u16string& path) {
    ShowPath(*m_inputEdit, m_inputPath, path);
    // Set before OnCodecChanged below, which judges the proposed codec against this output's
    // container.
    ShowPath(*m_outputEdit, m_outputPath, proposed_output_path(path));
    m_browseOutputButton->setEnabled(true);
    // This may enable the button while a run goes on; OnTranscode drops such a press itself.
    m_transcodeButton->setEnabled(true);
    m_codecCombo->setCurrentIndex(choice_of_codec(proposed_codec_for(extension_of_path(path))));
    OnCodecChanged();
}

void CTessarinDlg::OnBrowseOutput() {
    const auto chosen = m_prompts.fileDialog(FileDialogKind::Save, kOutputFilter);
    if (!chosen) {
        return;
    }
    const std::u16string input_extension = extension_of_path(InputPath());
    std::u16string output = *chosen;
    // The output keeps the input's extension. With input "a.mkv", a chosen "b.mp4" becomes
    // "b.mkv", while "b.MKV" stays as typed because case is ignored. An input without an extension
    // leaves the chosen name alone.
    if (!input_extension.empty() &&
        !equal_ignoring_ascii_case(extension_of_path(*chosen), input_extension)) {
        output = path_without_extension(*chosen) + u"." + input_extension;
    }
    ShowPath(*m_outputEdit, m_outputPath, output);
    m_transcodeButton->setEnabled(true);
    OnCodecChanged();
}

void CTessarinDlg::OnTranscode() {
    // A second press before the first job has ended would delete that job's
    // output and start another transcoder on the same file.
    if (m_busy || m_jobRequested) {
        return;
    }
    const std::optional<Codec> codec = codec_of_choice(m_codecCombo->currentIndex());
    if (!codec) {
        return;
    }
    // Known before the run: FFmpeg would fail, or write a file without sound.
    if (const auto refusal = container_refusal(*codec, OutputPath())) {
        m_prompts.messageBox(*refusal, MessageBoxKind::Ok);
        return;
    }
    // Set before PrepareOutputFile, which may wait on a message box, so a press that arrives
    // meanwhile is dropped. It is cleared here if preparation fails, otherwise by OnJobEnded.
    m_jobRequested = true;
    const std::u16string output = OutputPath();
    if (!PrepareOutputFile(output)) {
        m_jobRequested = false;
        return;
    }
    // The run keeps the paths of this press; the fields may change while it goes on.
    m_runOutput = output;
    // The job thread reads these run fields without a lock. That holds because they are written
    // before the thread starts, and m_jobRequested keeps another press from changing them until
    // the run has ended.
    m_runCodec = *codec;
    m_runSound = m_sound;
    m_runInput = InputPath();
    StartJob();
}

bool CTessarinDlg::PrepareOutputFile(const std::u16string& output) {
    // Only for the messages; the file operations below use the exact path.
    const std::u16string file_name = display_text(file_name_of_path(output));
    // Overwriting the input would delete the movie being converted.
    if (is_same_file(InputPath(), output)) {
        m_prompts.messageBox(kSameFileMessage, MessageBoxKind::Ok);
        return false;
    }
    // The old file is removed only after a Yes, and any other answer leaves it untouched. This
    // question also covers a name whose extension OnBrowseOutput changed after the save dialog had
    // closed.
    if (path_entry_exists(output)) {
        if (m_prompts.messageBox(file_name + std::u16string(kOverwriteQuestion),
                                 MessageBoxKind::YesNo) != IDYES) {
            return false;
        }
        if (delete_file(output) == DeleteResult::Failed) {
            m_prompts.messageBox(
                u"Cannot overwrite " + file_name + u". Please check file permission.",
                MessageBoxKind::Ok);
            return false;
        }
    }
    // Creating the file now brings a path that can't be written to light before any job starts,
    // while the system's error is at hand to explain it.
    if (SystemError error; !create_new_file(output, &error)) {
        // The system's own words say which: a read-only disk, no permission, no folder.
        std::u16string message(kCannotCreateMessage);
        if (const std::u16string cause = system_error_text(error); !cause.empty()) {
            message += u"\n";
            message += cause;
            message += u'.';
        }
        m_prompts.messageBox(message, MessageBoxKind::Ok);
        return false;
    }
    return true;
}

void CTessarinDlg::StartJob() {
    m_busy = false;
    {
        std::lock_guard lock(m_jobMutex);
        // Counted before the thread exists, so OnWindowEnded cannot find zero while a thread is
        // about to start. If the start fails, JobThreadEnded below takes the count back.
        ++m_jobThreads;
    }
    bool started = true;
    try {
        std::thread(JobThreadMain, this).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    PostWindowMessage(WM_JOB_STARTED);
    if (!started) {
        JobThreadEnded();
        ReportJobFailure();
    }
}

void CTessarinDlg::JobThreadMain(CTessarinDlg* self) {
    self->RunJob();
    self->JobThreadEnded();
}

void CTessarinDlg::JobThreadEnded() {
    std::lock_guard lock(m_jobMutex);
    --m_jobThreads;
    // Notified with the mutex still held: the waiting OnWindowEnded may be the destructor's, and
    // once the lock is free the condition variable could be destroyed before the call.
    m_jobThreadsDone.notify_all();
}

void CTessarinDlg::RunJob() {
    {
        std::lock_guard lock(m_jobMutex);
        // Resets the text a previous run may have left, so that failures which set none of their
        // own, such as a check that did not run, report the general sentence.
        m_failureMessage = kJobFailureMessage;
    }
    // What the input holds: its length for the progress, and what the
    // output is checked against.
    const ProbeRun input = probe_file(get_prober_path(), m_runInput, this);
    if (input.run.stopped) {
        EndRun(kStoppedExitCode);
        return;
    }
    // Every audio stream in the chosen codec, every other stream as it is.
    const FilePlan plan = window_plan(input.info, m_runCodec, m_runSound);
    {
        std::lock_guard lock(m_jobMutex);
        m_runSoundNote = standard_sound_note(input.info, plan).value_or(u"");
    }
    if (!input.info.opened) {
        ReportJobFailure();
        return;
    }
    if (const auto refusal = copy_refusal(input.info)) {
        {
            std::lock_guard lock(m_jobMutex);
            m_failureMessage = *refusal + u". \nPlease check the input video and try again.";
        }
        EndRun(kJobFailedExitCode);
        return;
    }
    const JobRun run =
        run_conversion(m_runInput, m_runOutput, input.info, plan, SendJobProgress, this, this);
    if (!run.created) {
        ReportJobFailure();
        return;
    }
    if (run.exit_code != 0 && !run.stopped) {
        // Built before the lock is taken, so the mutex is held only for the move. A stopped run
        // gets no message, since OnJobFinished shows none for it.
        std::u16string message = run_failure_message(run, m_runOutput);
        std::lock_guard lock(m_jobMutex);
        m_failureMessage = std::move(message);
    }
    // Exit code 0 alone is not success: CheckOutput must also find the output complete. Any other
    // code is passed on as it is.
    EndRun(run.exit_code == 0 ? CheckOutput(input.info, plan, m_runOutput) : run.exit_code);
}

void CTessarinDlg::EndRun(std::uint32_t exit_code) {
    // Stored before the messages are posted, because OnJobFinished reads it to choose between the
    // completion question, a failure message and silence.
    m_exitCode = exit_code;
    m_busy = false;
    // This one goes first: it enables the button again and withdraws an open exit question before
    // WM_JOB_FINISHED puts up a message box of its own.
    PostWindowMessage(WM_JOB_ENDED);
    PostWindowMessage(WM_JOB_FINISHED);
}

// The run's job and its check's are the one Cancel and closing reach.
void CTessarinDlg::jobStarting(TranscodeJob* job) {
    // The one window's FFmpeg missing is the program's end, with its message.
    job->on_launch_failure = LaunchFailure::Fatal;
    std::lock_guard lock(m_jobMutex);
    m_job = job;
    m_busy = true;
    // OnWindowEnded sets the flag and looks at m_job under this same mutex. Either it finds this
    // job and ends it, or the job finds the flag here, so none slips between the two.
    if (m_windowEnded) {
        transcode_job_terminate(job);
    }
}

void CTessarinDlg::jobEnded(TranscodeJob*) {
    // Waits for a terminate request in progress, which holds this mutex, and clears the pointer so
    // that later requests find no job.
    std::lock_guard lock(m_jobMutex);
    m_job = nullptr;
}

std::uint32_t CTessarinDlg::CheckOutput(const MediaInfo& input, const FilePlan& plan,
                                        const std::u16string& output) {
    const OutputCheck check = check_output(get_prober_path(), input, plan, output, this);
    // No text is set here, so the general sentence from the start of RunJob stands.
    if (!check.ran) {
        return kJobFailedExitCode;
    }
    if (check.stopped) {
        return kStoppedExitCode;
    }
    if (check.judgement.verdict == OutputVerdict::Complete) {
        return 0;
    }
    std::lock_guard lock(m_jobMutex);
    m_failureMessage = output_check_message(check.judgement, plan.codec);
    return kJobFailedExitCode;
}

void CTessarinDlg::ReportJobFailure() {
    {
        std::lock_guard lock(m_jobMutex);
        m_failureMessage = kJobFailureMessage;
    }
    EndRun(kJobFailedExitCode);
}

int CTessarinDlg::SendJobProgress(TranscodeJob* job) {
    auto* self = static_cast<CTessarinDlg*>(job->callback_context);
    // Sent rather than posted, so the job's thread waits for the handler and progress messages
    // don't pile up in the queue. The result tells the job whether the send went through.
    return self->m_queue.send([self] { self->HandleMessage(WM_JOB_PROGRESS, 0, 0); }) ? 1 : 0;
}

void CTessarinDlg::PostWindowMessage(unsigned message) {
    m_queue.post([this, message] { HandleMessage(message, 0, 0); });
}

long CTessarinDlg::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Called before the handler, so an observer of WM_JOB_FINISHED runs before the closing message
    // box opens.
    if (m_messageObserver) {
        m_messageObserver(message);
    }
    switch (message) {
        case WM_JOB_STARTED:
            return OnJobStarted(wParam, lParam);
        case WM_JOB_ENDED:
            return OnJobEnded(wParam, lParam);
        case WM_JOB_PROGRESS:
            return OnJobProgress(wParam, lParam);
        case WM_JOB_FINISHED:
            return OnJobFinished(wParam, lParam);
        default:
            return 0;
    }
}

long CTessarinDlg::OnJobStarted(std::uintptr_t, std::intptr_t) {
    m_transcodeButton->setEnabled(false);
    m_progressBar->setVisible(true);
    m_fpsText->setVisible(true);
    m_timeLeftText->setVisible(true);
    m_progressBar->setPosition(0);
    return 0;
}

long CTessarinDlg::OnJobEnded(std::uintptr_t, std::intptr_t) {
    m_jobRequested = false;
    m_transcodeButton->setEnabled(true);
    if (m_exitQuestionOpen) {
        // The run it asks about is over; a Yes could only end the window now.
        m_prompts.withdrawMessageBox(kExitQuestion);
    }
    return 0;
}

long CTessarinDlg::OnJobProgress(std::uintptr_t, std::intptr_t) {
    TranscodeJob* job = m_job;
    // No job is registered between the steps of a run or after it, so there is nothing to show
    // then.
    if (job == nullptr) {
        return 0;
    }
    m_fpsText->setText(fps_text(*job->fps));
    const double percent = *job->percent;
    // The time left is worked out from the time since the current phase began, not since the
    // press.
    m_timeLeftText->setText(remaining_time_text(now_microseconds() - job->phase_start_us, percent));
    m_progressBar->setPosition(progress_position(percent));
    m_progressBar->setText(percent_text(percent));
    return 0;
}

long CTessarinDlg::OnJobFinished(std::uintptr_t, std::intptr_t) {
    m_progressBar->setPosition(m_progressBar->range().second);
    m_progressBar->setVisible(false);
    m_fpsText->setVisible(false);
    m_timeLeftText->setVisible(false);
    // Copied for the same reason as the output below: a run started while a box is open would
    // store its own code.
    const std::uint32_t exit_code = m_exitCode;
    // While the question is open another run may start and take m_runOutput.
    const std::u16string output = m_runOutput;
    if (exit_code == 0) {
        std::u16string question;
        {
            // The lock covers only the copy. Holding it while the message box waits would block
            // the thread of a run started meanwhile.
            std::lock_guard lock(m_jobMutex);
            if (!m_runSoundNote.empty()) {
                question = m_runSoundNote + u"\n";
            }
        }
        question += kCompletionQuestion;
        if (m_prompts.messageBox(question, MessageBoxKind::YesNo) == IDYES) {
            m_prompts.showInFolder(output);
        }
    } else if (exit_code != kStoppedExitCode) {
        std::u16string message;
        {
            std::lock_guard lock(m_jobMutex);
            message = m_failureMessage;
        }
        m_prompts.messageBox(message, MessageBoxKind::Ok);
    }
    return 0;
}

void CTessarinDlg::OnStop() {
    if (m_busy) {
        // Only asks the job to end. The window stays open, and the job's thread reports the stop
        // through EndRun; a second press, once idle, closes the window.
        StopJob();
    } else {
        m_frame.endDialog(IDCANCEL);
    }
}

void CTessarinDlg::StopJob() {
    std::lock_guard lock(m_jobMutex);
    // Null between the steps of a run, when there is nothing to end. The lock keeps jobEnded from
    // completing until the request is made.
    if (TranscodeJob* job = m_job) {
        transcode_job_terminate(job);
    }
}

void CTessarinDlg::OnClose() {
    if (m_busy) {
        // A second close request can arrive while the question is open. Restoring the earlier
        // value rather than false keeps the flag set until the outermost question is answered, so
        // OnJobEnded still knows to withdraw it.
        const bool wasOpen = std::exchange(m_exitQuestionOpen, true);
        const int answer = m_prompts.messageBox(kExitQuestion, MessageBoxKind::YesNo);
        m_exitQuestionOpen = wasOpen;
        if (answer != IDYES) {
            return;
        }
        // The run may have ended while the question was open; StopJob then finds no job and the
        // window simply closes.
        StopJob();
    }
    m_frame.endDialog(IDCANCEL);
}

void CTessarinDlg::OnOK() {
    if (m_busy) {
        OnClose();
    } else {
        m_frame.endDialog(IDOK);
    }
}

void CTessarinDlg::OnCancel() {
    OnClose();
}

void CTessarinDlg::OnWindowEnded() {
    {
        std::lock_guard lock(m_jobMutex);
        // Stays set for good, so that a later step of the run is ended by jobStarting as soon as
        // it registers.
        m_windowEnded = true;
        if (TranscodeJob* job = m_job) {
            transcode_job_terminate(job);
        }
    }
    // Releases a worker blocked in a send.
    m_queue.close();
    // Taken again only after the queue is closed, and released while waiting, because the job's
    // thread needs this mutex in jobEnded and JobThreadEnded to finish. With no thread left, as on
    // the destructor's repeat call, the wait returns at once.
    std::unique_lock lock(m_jobMutex);
    m_jobThreadsDone.wait(lock, [this] { return m_jobThreads == 0; });
}

}  // namespace tessarin
