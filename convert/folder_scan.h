// Conversion: the movie files among the paths a user gives, folders scanned.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessarin {

// Whether path's extension is one of the movie types Browse offers.
bool is_movie_file(std::u16string_view path);

// The movie files among paths: files as given, folders scanned for the input
// filter's extensions (and below when subfolders is set), our own
// "[Mirelo]" outputs left out of scans, each file once. A scan ends early
// once stopped says so.
std::vector<std::u16string> movie_files(
    const std::vector<std::u16string>& paths, bool subfolders,
    const std::function<bool()>& stopped = [] { return false; });

}  // namespace tessarin
