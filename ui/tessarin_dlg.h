// Window logic: the main window, toolkit-free, against window_seam.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codec_table.h"
#include "given_paths.h"
#include "job_run.h"
#include "media_info.h"
#include "settings.h"
#include "sound_mix.h"
#include "transcode_job.h"
#include "window_queue.h"
#include "window_seam.h"

namespace tessarin {

inline constexpr std::u16string_view kJobFailureMessage =
    u"An error occurs while transcoding this video. \nPlease check the input/output path, or "
    u"select other audio codec and try again.";

// The main window's logic, free of any toolkit: the platform hands it the
// controls, the prompts, the message queue, the store of remembered choices
// and its answers about names, and calls the handlers.
class CTessarinDlg : private JobWatch {
public:
    CTessarinDlg(DialogFrame& frame, Prompts& prompts, WindowQueue& queue, SettingsStore& settings,
                 const PathQuestions& paths);
    ~CTessarinDlg();
    CTessarinDlg(const CTessarinDlg&) = delete;
    CTessarinDlg& operator=(const CTessarinDlg&) = delete;

    // Starts with the sound kept from the last choice.
    bool OnInitDialog();
    void OnCodecChanged();
    // The sound list: its choice is for the next run and is kept for the next start.
    void OnSoundChanged();
    Sound sound() const { return m_sound; }
    void OnSysCommand(unsigned id, std::intptr_t parameter);
    void OnClose();
    void OnBrowseInput();
    // Takes path as the input, as a choice in Browse for input does.
    void ChooseInput(const std::u16string& path);
    // Several files or folders, dropped or chosen: the list window, unless a
    // run goes on, whose output a list could overwrite.
    void OpenList(const std::vector<std::u16string>& paths);
    // Names handed over by the program's arguments or "Open with".
    void OpenGivenPaths(const std::vector<std::u16string>& paths);
    // Names dragged over the window: whether a drop of them would be taken.
    bool AcceptsDrop(const std::vector<std::u16string>& paths) const;
    // Names dropped on the window; false when the drop is refused. A list
    // opens once the drop has returned to its source, not inside it.
    bool OnDropPaths(const std::vector<std::u16string>& paths);
    void OnBrowseOutput();
    void OnStop();
    void OnTranscode();
    // Enter and Escape: while a job runs, both are a close request.
    void OnOK();
    void OnCancel();

    // The window's messages, delivered on its thread.
    long HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    // Once the modal run has ended: ends a running transcoder and waits until
    // no thread of a job can touch the window any more.
    void OnWindowEnded();

    // Sees every window message before its handler: for the desktop's reports
    // on a run, and for tests.
    void setMessageObserver(std::function<void(unsigned)> observer) {
        m_messageObserver = std::move(observer);
    }
    bool isBusy() const { return m_busy.load(); }
    // The last run's exit code, set before its WM_JOB_FINISHED is posted.
    std::uint32_t lastExitCode() const { return m_exitCode.load(); }
    // The output the last run writes, whatever the fields show now; window thread only.
    const std::u16string& lastOutputPath() const { return m_runOutput; }

private:
    long OnJobStarted(std::uintptr_t wParam, std::intptr_t lParam);
    long OnJobEnded(std::uintptr_t wParam, std::intptr_t lParam);
    long OnJobProgress(std::uintptr_t wParam, std::intptr_t lParam);
    long OnJobFinished(std::uintptr_t wParam, std::intptr_t lParam);

    bool PrepareOutputFile(const std::u16string& output);
    void StartJob();
    void RunJob();
    void StopJob();
    static void JobThreadMain(CTessarinDlg* self);
    static int SendJobProgress(TranscodeJob* job);
    void jobStarting(TranscodeJob* job) override;
    void jobEnded(TranscodeJob* job) override;

    void ShowSound(Sound sound);
    // The paths behind the input and output fields, which show their display form.
    void ShowPath(Control& field, std::u16string& kept, const std::u16string& path);
    std::u16string InputPath() const;
    std::u16string OutputPath() const;
    void TakeRoute(const GivenRoute& route);
    void PostWindowMessage(unsigned message);
    // After FFmpeg's exit 0: asks it about the output; 0 when the output
    // holds what the run was to write.
    std::uint32_t CheckOutput(const MediaInfo& input, const FilePlan& plan,
                              const std::u16string& output);
    void ReportJobFailure();
    // Tells the window how the run ended, once it has.
    void EndRun(std::uint32_t exit_code);
    void JobThreadEnded();

    DialogFrame& m_frame;
    Prompts& m_prompts;
    WindowQueue& m_queue;
    SettingsStore& m_settings;
    const PathQuestions& m_paths;

    Control* m_browseOutputButton = nullptr;
    Control* m_transcodeButton = nullptr;
    Control* m_inputEdit = nullptr;
    Control* m_outputEdit = nullptr;
    std::u16string m_inputPath;
    std::u16string m_outputPath;
    Control* m_codecNote = nullptr;
    Control* m_fpsText = nullptr;
    Control* m_timeLeftText = nullptr;
    ProgressControl* m_progressBar = nullptr;
    ComboControl* m_codecCombo = nullptr;
    ComboControl* m_soundCombo = nullptr;
    Control* m_soundNote = nullptr;
    Sound m_sound = Sound::Standard;
    std::atomic<bool> m_busy{false};
    std::atomic<TranscodeJob*> m_job{nullptr};
    std::atomic<std::uint32_t> m_exitCode{0};
    // From the press that starts a job until that job has ended; window thread only.
    bool m_jobRequested = false;
    // Set by that press and read by its job thread, which the press starts.
    std::u16string m_runOutput;
    Codec m_runCodec = Codec::Vorbis;
    Sound m_runSound = Sound::Standard;
    std::u16string m_runInput;
    // While the exit question waits for an answer; window thread only.
    bool m_exitQuestionOpen = false;
    // A dropped list waits for the drop to return; window thread only.
    bool m_dropListPending = false;

    // Hands m_job over between the job thread and a terminate request, so a
    // request never reaches a freed job.
    std::mutex m_jobMutex;
    std::condition_variable m_jobThreadsDone;
    int m_jobThreads = 0;
    bool m_windowEnded = false;
    // What a failed run reports; set by the job thread before WM_JOB_FINISHED.
    std::u16string m_failureMessage{kJobFailureMessage};
    // Why the run's sound is Standard after all; set by the job thread.
    std::u16string m_runSoundNote;
    std::function<void(unsigned)> m_messageObserver;
};

}  // namespace tessarin
