// Command-line program: what the console offers, the same on every platform.
#include <cstdlib>

#include "console.h"

namespace tessarin {

bool output_has_colour() {
    // https://no-color.org: set and not empty means no colour.
    const char* noColour = std::getenv("NO_COLOR");
    return output_is_live_terminal() && (noColour == nullptr || *noColour == '\0');
}

}  // namespace tessarin
