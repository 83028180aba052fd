#include <windows.h>

#include <mutex>
#include <vector>

#include "exit_code.h"
#include "fatal_launch.h"
#include "line_assembly.h"
#include "process.h"
#include "transcode_job.h"

namespace tessarin {
namespace {

HANDLE handle_of(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}
std::intptr_t value_of(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// Every transcoder joins one job object that closes with Tessarin's last
// handle, so killing or crashing Tessarin ends the transcoder too. Null when
// the system will not give one; the transcoder then runs without it.
HANDLE transcoder_job_object() {
    static const HANDLE job_object = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created == nullptr) {
            return HANDLE{nullptr};
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(created);
            return HANDLE{nullptr};
        }
        return created;
    }();
    return job_object;
}

// Caller holds job->process_lock. A transcoder that has already ended keeps
// its own exit code.
void terminate_locked(TranscodeJob* job) {
    TerminateProcess(handle_of(job->process), kStoppedExitCode);
}

}  // namespace

bool create_output_pipe(PipeHandle& read_end, PipeHandle& write_end) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    HANDLE read_handle = nullptr;
    HANDLE write_handle = nullptr;
    if (!CreatePipe(&read_handle, &write_handle, &attributes, 0)) {
        return false;
    }
    if (!SetHandleInformation(read_handle, HANDLE_FLAG_INHERIT, 0)) {
        CloseHandle(read_handle);
        CloseHandle(write_handle);
        return false;
    }
    read_end = value_of(read_handle);
    write_end = value_of(write_handle);
    return true;
}

void close_pipe(PipeHandle& handle) {
    if (handle != kNoPipe) {
        CloseHandle(handle_of(handle));
        handle = kNoPipe;
    }
}

// Windows has no inherited signal dispositions to undo.
void prepare_for_child_processes() {}

PipeHandle launch_transcoder(TranscodeJob* job) {
    // CreateProcessW may write into the command line, so it gets a copy.
    const std::u16string& command = *job->main_command;
    std::vector<wchar_t> command_copy(command.begin(), command.end());
    command_copy.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = handle_of(job->pipe_write);
    startup.hStdError = handle_of(job->pipe_write);
    PROCESS_INFORMATION information{};

    // Suspended until it is in the job object, so that nothing it starts
    // can escape the job.
    const HANDLE job_object = transcoder_job_object();
    const DWORD flags = job_object != nullptr ? CREATE_SUSPENDED : 0;
    if (!CreateProcessW(nullptr, command_copy.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        nullptr, &startup, &information)) {
        fail_transcoder_launch();
    }
    if (job_object != nullptr) {
        AssignProcessToJobObject(job_object, information.hProcess);
        ResumeThread(information.hThread);
    }
    CloseHandle(information.hThread);
    {
        std::lock_guard lock(job->process_lock);
        job->process = value_of(information.hProcess);
        if (job->terminate_requested) {
            terminate_locked(job);
        }
    }
    close_pipe(job->pipe_write);
    return job->pipe_read;
}

// ended is not used: an anonymous pipe cannot be waited on together with the
// process, and ffmpeg.exe starts no children that could hold the pipe open.
int read_output_line(PipeHandle handle, char* buffer, int limit, PipeHandle /*ended*/) {
    return assemble_line(buffer, limit, [handle](char& byte) {
        DWORD got = 0;
        return ReadFile(handle_of(handle), &byte, 1, &got, nullptr) && got == 1;
    });
}

std::uint32_t process_exit_code(TranscodeJob* job) {
    const HANDLE process = handle_of(job->process);
    WaitForSingleObject(process, INFINITE);
    std::lock_guard lock(job->process_lock);
    DWORD exit_code = 0;
    GetExitCodeProcess(process, &exit_code);
    // Closed here, under the lock, so terminate never reaches a reused handle.
    CloseHandle(process);
    job->process_reaped = true;
    return exit_code;
}

void terminate_process(TranscodeJob* job) {
    std::lock_guard lock(job->process_lock);
    job->terminate_requested = true;
    if (job->process != kNoProcess && !job->process_reaped) {
        terminate_locked(job);
    }
}

}  // namespace tessarin
