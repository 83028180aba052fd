// Window logic: percent, fps and remaining-time texts.
#pragma once

#include <cstdint>
#include <string>

namespace tessarin {

// The progress display's texts, the same on every locale.

// "%d fps" of the value truncated toward zero.
std::u16string fps_text(double fps);

// "HH:MM:SS remaining" from the time spent so far and the percent done.
std::u16string remaining_time_text(std::int64_t elapsed_us, double percent);
// "HH:MM:SS remaining" of a time left.
std::u16string remaining_text(std::int64_t remaining_us);

// "%0.2f %%".
std::u16string percent_text(double percent);

// The bar's position: percent truncated toward zero.
int progress_position(double percent);

}  // namespace tessarin
