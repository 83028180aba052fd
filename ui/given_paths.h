// Window logic: where names handed over from outside go, for both front ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "window_seam.h"

namespace tessarin {

// What becomes of the names a drop or the program's arguments hand over.
enum class GivenAction {
    Nothing,      // refused: nothing changes
    ChooseInput,  // one file, taken as a choice in Browse for input
    OpenList,     // several names, or a folder: the list window
    CannotOpen,   // a name that is no file: a message says so
};

struct GivenRoute {
    GivenAction action = GivenAction::Nothing;
    // The input, or the list, each name made absolute: an output is proposed
    // beside its input.
    std::vector<std::u16string> paths;
    std::u16string message;  // for CannotOpen
};

// The program's arguments or "Open with": one file is the input, one folder or
// several names the list (it reports those it cannot read), and a single name
// that is neither gets a message that repeats it as it was given.
GivenRoute route_given_paths(const std::vector<std::u16string>& given,
                             const PathQuestions& questions);

// A drop: as given names, except that a drop with a name that is gone, or no
// name at all, is refused without a word; the user still holds the files.
GivenRoute route_dropped_paths(const std::vector<std::u16string>& dropped,
                               const PathQuestions& questions);

// Several names, or one folder: the list window's, not the main window's.
bool opens_the_list(const std::vector<std::u16string>& given, const PathQuestions& questions);

std::vector<std::u16string> absolute_paths(const std::vector<std::u16string>& given,
                                           const PathQuestions& questions);

std::u16string cannot_open_message(std::u16string_view given);

}  // namespace tessarin
