// Win32 window tests' clips: ffmpeg.exe beside the tests, the clips made at build time.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "text_win32.h"
#include "win32_test_support.h"

namespace tessarin::testing {

inline std::u16string ffmpeg_path() {
    return program_folder() + u"\\bin\\ffmpeg.exe";
}

inline std::string narrow(const std::u16string& text) {
    std::string result;
    for (const char16_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// Runs a command line to its end; its standard output and error, joined.
inline std::string run(const std::u16string& command_line, DWORD* exit_code = nullptr) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    CreatePipe(&read_end, &write_end, &inherit, 0);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    std::wstring command(command_line.begin(), command_line.end());
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(write_end);
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(read_end);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        if (exit_code)
            GetExitCodeProcess(process.hProcess, exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return output;
}

inline std::u16string quoted(const std::u16string& text) {
    return u"\"" + text + u"\"";
}

// A short clip of H.264 (MPEG-2 in a VOB) and AC3 5.1 (AAC stereo in
// clip-aac.mp4), made by the Linux ffmpeg at build time: the shipped
// ffmpeg.exe has neither generators nor video encoders. clip: the file of
// test-clips, by default the one of path's extension.
inline void make_clip(const std::u16string& path, std::u16string clip = {}) {
    if (clip.empty()) {
        clip = u"clip" + path.substr(path.find_last_of(u'.'));
    }
    const std::u16string source = program_folder() + u"\\test-clips\\" + clip;
    ASSERT_TRUE(CopyFileW(reinterpret_cast<const wchar_t*>(source.c_str()),
                          reinterpret_cast<const wchar_t*>(path.c_str()), FALSE))
        << narrow(source);
}

// The first stream of a kind ("a", "v") as the shipped ffprobe.exe reads it:
// "codec_name=vorbis|channels=2", "codec_name=h264|width=64|...".
inline std::string stream_fields(const std::u16string& path, const char16_t* kind) {
    const std::u16string entries = std::u16string(kind) == u"a"
                                       ? u"stream=codec_name,channels"
                                       : u"stream=codec_name,profile,width,height,pix_fmt";
    std::string output =
        run(quoted(program_folder() + u"\\bin\\ffprobe.exe") + u" -v error -select_streams " +
            kind + u":0 -show_entries " + entries + u" -of compact=p=0 " + quoted(path));
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

}  // namespace tessarin::testing
