// Engine, Windows: the primitives of child_process_platform.h. Every child
// runs hidden, on no console of Tessarin's, inside a job object that ends it
// when Tessarin ends.
#include <windows.h>

#include <vector>

#include "child_process_platform.h"
#include "exit_code.h"

namespace tessarin {
namespace {

HANDLE handle_of(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// One job object that closes with Tessarin's last handle, so killing or
// crashing Tessarin ends the transcoder too. Null when the system will not
// give one; the transcoder then runs without it.
HANDLE children_job_object() {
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

}  // namespace

// Windows has no inherited signal dispositions to undo.
void prepare_platform_for_children() {}

bool spawn_child_process(const std::u16string& command, PipeHandle /*read_end*/,
                         PipeHandle write_end, ErrorOutput error, SpawnedChild& child,
                         std::uint32_t& cause) {
    // CreateProcessW may write into the command line, so it gets a copy.
    std::vector<wchar_t> command_copy(command.begin(), command.end());
    command_copy.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = handle_of(write_end);
    startup.hStdError = handle_of(write_end);
    // The null device, inherited as the child's standard error alone.
    HANDLE null_device = INVALID_HANDLE_VALUE;
    if (error == ErrorOutput::Discarded) {
        SECURITY_ATTRIBUTES attributes{};
        attributes.nLength = sizeof attributes;
        attributes.bInheritHandle = TRUE;
        null_device = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &attributes, OPEN_EXISTING, 0, nullptr);
        if (null_device == INVALID_HANDLE_VALUE) {
            cause = GetLastError();
            return false;
        }
        startup.hStdError = null_device;
    }
    PROCESS_INFORMATION information{};

    // No console shared with Tessarin and a process group of its own: a
    // console's Ctrl+C reaches only tessarin-cli.exe, which stops its children
    // itself, and no console window opens beside tessarin.exe. Suspended
    // until it is in the job object, so that nothing it starts can escape
    // the job.
    const HANDLE job_object = children_job_object();
    const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP |
                        (job_object != nullptr ? CREATE_SUSPENDED : 0);
    const bool created = CreateProcessW(nullptr, command_copy.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup, &information) != 0;
    cause = created ? 0 : GetLastError();
    if (null_device != INVALID_HANDLE_VALUE) {
        CloseHandle(null_device);
    }
    if (!created) {
        return false;
    }
    if (job_object != nullptr) {
        AssignProcessToJobObject(job_object, information.hProcess);
        ResumeThread(information.hThread);
    }
    CloseHandle(information.hThread);
    child.process = reinterpret_cast<ProcessHandle>(information.hProcess);
    return true;
}

// A child that has already ended keeps its own exit code.
bool kill_child(const SpawnedChild& child) {
    return TerminateProcess(handle_of(child.process), kStoppedExitCode) != 0;
}

void wait_for_child(const SpawnedChild& child) {
    WaitForSingleObject(handle_of(child.process), INFINITE);
}

std::uint32_t reap_child(SpawnedChild& child, bool /*killed*/) {
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(handle_of(child.process), &exit_code)) {
        exit_code = kJobFailedExitCode;
    }
    CloseHandle(handle_of(child.process));
    return exit_code;
}

// An anonymous pipe cannot be waited on together with the process, and
// ffmpeg.exe starts no children that could hold the pipe open.
std::size_t read_child_output(PipeHandle output, const SpawnedChild& /*child*/,
                              bool& /*child_ended*/, char* buffer, std::size_t size) {
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(output), buffer, static_cast<DWORD>(size), &got,
                  nullptr)) {
        return 0;
    }
    return got;
}

}  // namespace tessarin
