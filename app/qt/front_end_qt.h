// Linux program: the whole front end on Qt, shared by tessarin and its test build.
#pragma once

#include <functional>

#include "window_seam.h"

namespace tessarin {

class BatchWindowQt;
class MainWindowQt;

// What a build of the front end may put in place of the user.
struct FrontEndOptions {
    // Answers every box and dialog, the start-up message included; nullptr
    // for Qt's own.
    Prompts* prompts = nullptr;
    // Runs on the window's thread once its modal run has begun and a given
    // file has been handled.
    std::function<void(MainWindowQt&)> onShown;
    // The same for the list window, when the command line asks for it.
    std::function<void(BatchWindowQt&)> onListShown;
};

// The whole program on Qt: command line, start-up, the window until it closes.
// Returns the process's exit status.
int run_front_end(int argc, char** argv, const FrontEndOptions& options);

}  // namespace tessarin
