// Conversion: removing what killed runs left beside their outputs.
#pragma once

#include <string>

namespace tessarin {

// Removes from folder (not its subfolders) every partial output and cover
// copy (see partial_of_run_file) whose partial no run holds, and nothing
// else. A partial is held by its run from its creation to its end, so a run
// going on in this process or another keeps its files.
void remove_left_partials(const std::u16string& folder);

}  // namespace tessarin
