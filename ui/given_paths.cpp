// Window logic: the routing of dropped and given names, written once.
#include "given_paths.h"

#include <algorithm>

#include "display_text.h"

namespace tessarin {

// Decides where given or dropped names lead: several names, or a single folder, open the list, a
// single file becomes the input, and any other single name yields a message. Dropped names pass
// one extra check, then take the same route. Path kinds and absolute forms are asked of questions.
bool opens_the_list(const std::vector<std::u16string>& given, const PathQuestions& questions) {
    return given.size() > 1 ||
           (given.size() == 1 && questions.kindOf(given.front()) == PathKind::Folder);
}

std::vector<std::u16string> absolute_paths(const std::vector<std::u16string>& given,
                                           const PathQuestions& questions) {
    std::vector<std::u16string> absolute;
    absolute.reserve(given.size());
    for (const std::u16string& path : given) {
        absolute.push_back(questions.absolutePath(path));
    }
    return absolute;
}

std::u16string cannot_open_message(std::u16string_view given) {
    return display_text(given) + u" cannot be opened. Please choose a video file.";
}

GivenRoute route_given_paths(const std::vector<std::u16string>& given,
                             const PathQuestions& questions) {
    if (given.empty()) {
        return {};
    }
    // Several names go to the list without a look at their kinds, so two missing paths still open
    // it.
    if (opens_the_list(given, questions)) {
        return {GivenAction::OpenList, absolute_paths(given, questions), {}};
    }
    if (questions.kindOf(given.front()) != PathKind::File) {
        return {GivenAction::CannotOpen, {}, cannot_open_message(given.front())};
    }
    return {GivenAction::ChooseInput, {questions.absolutePath(given.front())}, {}};
}

GivenRoute route_dropped_paths(const std::vector<std::u16string>& dropped,
                               const PathQuestions& questions) {
    // One missing name voids the whole drop: three names with one gone return the default route,
    // without the message a single missing given name gets.
    const bool gone = std::any_of(dropped.begin(), dropped.end(), [&](const std::u16string& path) {
        return questions.kindOf(path) == PathKind::Missing;
    });
    if (dropped.empty() || gone) {
        return {};
    }
    return route_given_paths(dropped, questions);
}

}  // namespace tessarin
