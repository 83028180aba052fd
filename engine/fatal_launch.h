// Engine: the fatal launch failure and who shows its message.
#pragma once

#include <string_view>

namespace tessarin {

inline constexpr std::u16string_view kCannotCreateProcessMessage =
    u"Cannot create transcoding process";

// Called on the worker thread when the transcoder cannot be started; the
// program ends with status -1 once it returns. The default writes to stderr.
using FatalLaunchHandler = void (*)(std::u16string_view message);

void set_fatal_launch_handler(FatalLaunchHandler handler);
[[noreturn]] void fail_transcoder_launch();

}  // namespace tessarin
