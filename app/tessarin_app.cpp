// App: start-up, the same on every platform.
#include "tessarin_app.h"

#include "file_ops.h"
#include "path_helpers.h"
#include "transcoder_location.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

std::u16string missing_transcoder_message() {
    return u"Fatal error. \nCannot find " + std::u16string(transcoder_file_name()) +
           u". Please re-install Tessarin.";
}

}  // namespace

bool CTessarinApp::InitInstance(StartUpPlatform& platform) {
    const std::u16string transcoder =
        dir_of_path(platform.executablePath()) + std::u16string(transcoder_relative_path());
    if (!path_entry_exists(transcoder)) {
        platform.fatalMessage(missing_transcoder_message());
        platform.exitProcess(1);
    }
    set_transcoder_path(transcoder);
    platform.runMainWindow();
    return false;
}

}  // namespace tessarin
