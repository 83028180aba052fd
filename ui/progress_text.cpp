// Window logic: the progress display's texts, locale-free.
#include "progress_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tessarin {
namespace {

std::u16string widen(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::string decimal(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Not "0" + text: GCC 12 at -O2 warns falsely about it (-Wrestrict).
std::string two_digits_at_least(std::int32_t value) {
    std::string text = decimal(value);
    if (value >= 0 && value <= 9) {
        text.insert(text.begin(), '0');
    }
    return text;
}

// Truncates toward zero; values beyond the target type are held at its ends.
template <typename Integer>
Integer truncate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLow = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<Integer>::max());
    if (value <= kLow) {
        return std::numeric_limits<Integer>::min();
    }
    if (value >= kHigh) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

}  // namespace

std::u16string fps_text(double fps) {
    return widen(decimal(truncate<std::int32_t>(fps)) + " fps");
}

std::u16string remaining_time_text(std::int64_t elapsed_us, double percent) {
    if (!(percent > 0)) {
        return u"00:00:00  remaining";
    }
    return remaining_text(
        truncate<std::int64_t>((static_cast<double>(elapsed_us) / percent) * (100 - percent)));
}

std::u16string remaining_text(std::int64_t remaining) {
    if (remaining < 0) {
        // A clock set back, or a position past the duration.
        return u"00:00:00 remaining";
    }
    // Hours are held as a 32-bit number; beyond that the display stops.
    constexpr std::int64_t kLongest =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} * 3600 + 3599;
    const std::int64_t total = std::min(remaining / 1000000, kLongest);
    const auto hours = static_cast<std::int32_t>(total / 3600);
    const auto rest = total % 3600;
    const auto minutes = static_cast<std::int32_t>(rest / 60);
    const auto seconds = static_cast<std::int32_t>(rest % 60);
    return widen(two_digits_at_least(hours) + ":" + two_digits_at_least(minutes) + ":" +
                 two_digits_at_least(seconds) + " remaining");
}

std::u16string percent_text(double percent) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        return u"0.00 %";
    }
    return widen(std::string(buffer, result.ptr) + " %");
}

int progress_position(double percent) {
    return truncate<std::int32_t>(percent);
}

}  // namespace tessarin
