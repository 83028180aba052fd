// App: start-up, the same on every platform.
#include "tessarin_app.h"

#include "transcoder_location.h"

namespace tessarin {

bool CTessarinApp::InitInstance(StartUpPlatform& platform) {
    if (const auto missing = set_up_programs(platform.executablePath())) {
        platform.fatalMessage(u"Fatal error. \n" + *missing);
        platform.exitProcess(1);
    }
    platform.runMainWindow();
    return false;
}

}  // namespace tessarin
