// Window logic: the launch-failure route shared by both front ends.
#include "launch_failure_route.h"

#include <atomic>

#include "fatal_launch.h"

namespace tessarin {
namespace {

std::atomic<LaunchFailureWindow*> g_window{nullptr};
std::atomic<ShowWithoutWindow> g_withoutWindow{nullptr};

// Runs on the engine's worker thread; the program ends once it returns.
void show_launch_failure(std::u16string_view message) {
    LaunchFailureWindow* window = g_window;
    if (window != nullptr && window->show(message)) {
        return;
    }
    if (ShowWithoutWindow withoutWindow = g_withoutWindow; withoutWindow != nullptr) {
        withoutWindow(message);
    }
}

}  // namespace

void route_launch_failures(ShowWithoutWindow withoutWindow) {
    g_withoutWindow = withoutWindow;
    set_fatal_launch_handler(show_launch_failure);
}

LaunchFailureWindow::LaunchFailureWindow(WindowQueue& queue,
                                         std::function<void(std::u16string_view)> show)
    : m_queue(queue), m_show(std::move(show)) {
    g_window = this;
}

LaunchFailureWindow::~LaunchFailureWindow() {
    g_window = nullptr;
}

bool LaunchFailureWindow::show(std::u16string_view message) {
    return m_queue.send([this, message] { m_show(message); });
}

}  // namespace tessarin
