/*
 * Gives the Windows tests their paths, temporary folders and file contents, with UTF-16 strings
 * turned into std::wstring where the system or std::filesystem needs one. The fake transcoder is
 * found from the running program's own path, and fake_transcoder_program() hands that path on in
 * UTF-8 for the command lines of job_runner.
 */
#include "win32_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "job_runner.h"
#include "utf16.h"

namespace tessarin::testing {

std::wstring wide(const std::u16string& text) {
    // Copies unit by unit: wchar_t has 16 bits on Windows, so surrogate pairs pass through
    // unchanged.
    return std::wstring(text.begin(), text.end());
}

std::u16string program_folder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::u16string whole(path, path + length);
    // Cuts before the last backslash: "C:\t\a.exe" gives "C:\t".
    return whole.substr(0, whole.find_last_of(u'\\'));
}

std::u16string fake_transcoder_path() {
    return program_folder() + u"\\fake_transcoder.exe";
}

std::string fake_transcoder_program() {
    return utf8_from_utf16(fake_transcoder_path());
}

std::u16string make_temp_folder_w(const std::u16string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessarin-tests";
    // No process id in the name: a death test's child must find the same folder.
    // Each build's Wine prefix has a temporary folder of its own.
    folder /= std::string(info ? info->test_suite_name() : "suite") + "." +
              (info ? info->name() : "test");
    folder /= std::filesystem::path(wide(name));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::wstring text = folder.wstring();
    return std::u16string(text.begin(), text.end());
}

std::string read_file_utf8(const std::u16string& path) {
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Returned in place of the contents, so a failed comparison names the path.
        return "missing: " + utf8_from_utf16(path);
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // A read that succeeds with zero bytes marks the end of the file.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

}  // namespace tessarin::testing
