// App: start-up, written once against what it needs of the platform.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// What start-up needs of the platform.
class StartUpPlatform {
public:
    virtual ~StartUpPlatform() = default;
    virtual std::u16string executablePath() = 0;
    virtual void fatalMessage(std::u16string_view text) = 0;
    [[noreturn]] virtual void exitProcess(int status) = 0;
    // Runs the main window modally; returns when it has closed.
    virtual int runMainWindow() = 0;
};

class CTessarinApp {
public:
    // Returns false whenever it returns; does not return when the
    // transcoder is missing.
    bool InitInstance(StartUpPlatform& platform);
};

}  // namespace tessarin
