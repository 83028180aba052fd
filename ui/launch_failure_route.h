// Window logic: where the engine's "cannot start the transcoder" message is
// shown, for both front ends.
#pragma once

#include <functional>
#include <string_view>

#include "window_queue.h"

namespace tessarin {

using ShowWithoutWindow = void (*)(std::u16string_view message);

// Installs the engine's launch-failure handler for the whole program. With
// no window open, or once its queue has closed, the message goes to
// withoutWindow on the engine's worker thread.
void route_launch_failures(ShowWithoutWindow withoutWindow);

// While it lives, launch failures are shown by show on the window's thread,
// which keeps serving its queue while the box is open.
class LaunchFailureWindow {
public:
    LaunchFailureWindow(WindowQueue& queue, std::function<void(std::u16string_view)> show);
    ~LaunchFailureWindow();
    LaunchFailureWindow(const LaunchFailureWindow&) = delete;
    LaunchFailureWindow& operator=(const LaunchFailureWindow&) = delete;

    bool show(std::u16string_view message);

private:
    WindowQueue& m_queue;
    std::function<void(std::u16string_view)> m_show;
};

}  // namespace tessarin
