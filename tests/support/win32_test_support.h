#pragma once

#include <string>

namespace tessarin::testing {

// The folder of the running test program; the fake transcoder and
// bin\ffmpeg.exe lie beside it.
std::u16string program_folder();
std::u16string fake_transcoder_path();

// A fresh empty folder in the temporary folder, named for the running test
// and the same in a death test's child.
std::u16string make_temp_folder_w(const std::u16string& name);

std::string read_file_utf8(const std::u16string& path);

std::wstring wide(const std::u16string& text);

}  // namespace tessarin::testing
