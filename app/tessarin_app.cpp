// App: start-up, the same on every platform.
#include "tessarin_app.h"

#include "file_ops.h"
#include "path_helpers.h"
#include "transcoder_location.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

std::u16string missing_program_message(std::u16string_view file_name) {
    return u"Fatal error. \nCannot find " + std::u16string(file_name) +
           u". Please re-install Tessarin.";
}

}  // namespace

bool CTessarinApp::InitInstance(StartUpPlatform& platform) {
    const std::u16string folder = dir_of_path(platform.executablePath());
    const std::u16string transcoder = folder + std::u16string(transcoder_relative_path());
    const std::u16string prober = folder + std::u16string(prober_relative_path());
    if (!path_entry_exists(transcoder)) {
        platform.fatalMessage(missing_program_message(transcoder_file_name()));
        platform.exitProcess(1);
    }
    // Without the prober no file can be read, nor any output checked.
    if (!path_entry_exists(prober)) {
        platform.fatalMessage(missing_program_message(prober_file_name()));
        platform.exitProcess(1);
    }
    set_transcoder_path(transcoder);
    set_prober_path(prober);
    platform.runMainWindow();
    return false;
}

}  // namespace tessarin
