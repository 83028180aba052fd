// Conversion: listing the movie files of folders, each file once.
#include "folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "ascii_case.h"
#include "file_filter.h"
#include "file_ops.h"
#include "output_name.h"
#include "path_helpers.h"
#include "system_names.h"

namespace tessarin {
namespace {

// Turns the paths a user gives into one list of files. movie_files walks them in order: a folder
// goes through scan_folder, which keeps regular files with a known extension and without the
// output prefix, while anything else is taken unfiltered. Both append to one vector, which
// without_repeats finally thins, the first mention staying. The stopped callback is asked before
// each path and each directory entry, and a stop still returns what was found so far, without
// repeats.
bool is_our_output(const std::u16string& path) {
    return file_name_of_path(path).starts_with(kOutputPrefix);
}

void scan_folder(const std::filesystem::path& folder, bool subfolders,
                 const std::function<bool()>& stopped, std::vector<std::u16string>& found) {
    std::vector<std::u16string> here;
    std::error_code error;
    auto add = [&](const std::filesystem::directory_entry& entry) {
        std::error_code ignored;
        // An entry whose status cannot be read counts as not regular and is passed over; its error
        // is kept apart from the one that ends the walk.
        if (!entry.is_regular_file(ignored)) {
            return;
        }
        std::u16string path = name_of_filesystem_path(entry.path());
        if (is_movie_file(path) && !is_our_output(path)) {
            here.push_back(std::move(path));
        }
    };
    if (subfolders) {
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator() && !stopped();
             it.increment(error)) {
            add(*it);
        }
    } else {
        for (auto it = std::filesystem::directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::directory_iterator() && !stopped();
             it.increment(error)) {
            add(*it);
        }
    }
    // Directory order is unspecified, so each folder's files are sorted by full path; sorting here
    // and not in found keeps the order in which the paths were given.
    std::sort(here.begin(), here.end());
    found.insert(found.end(), here.begin(), here.end());
}

// A file given twice, or inside a folder also given, is listed once: its two
// rows would write the same output. Names that differ only in case may still
// be one file where the file system ignores case.
std::vector<std::u16string> without_repeats(std::vector<std::u16string> files) {
    std::map<std::u16string, std::vector<std::u16string>> seen;  // by lower-case name
    std::vector<std::u16string> kept;
    for (std::u16string& file : files) {
        const std::u16string normal =
            name_of_filesystem_path(filesystem_path(file).lexically_normal());
        // Only names equal but for ASCII case are compared: Film.mkv and film.mkv share a bucket
        // and both stay unless is_same_file finds them one, while two hard links with unlike names
        // are both listed.
        std::vector<std::u16string>& same_name = seen[ascii_lowercase(normal)];
        if (std::any_of(same_name.begin(), same_name.end(), [&](const std::u16string& other) {
                return other == normal || is_same_file(other, normal);
            })) {
            continue;
        }
        same_name.push_back(normal);
        kept.push_back(std::move(file));
    }
    return kept;
}

}  // namespace

bool is_movie_file(std::u16string_view path) {
    const std::u16string extension = extension_of_path(path);
    return std::any_of(
        kInputExtensions.begin(), kInputExtensions.end(),
        [&](std::u16string_view known) { return equal_ignoring_ascii_case(extension, known); });
}

std::vector<std::u16string> movie_files(const std::vector<std::u16string>& paths, bool subfolders,
                                        const std::function<bool()>& stopped) {
    std::vector<std::u16string> found;
    for (const std::u16string& path : paths) {
        if (stopped()) {
            break;
        }
        std::error_code error;
        const std::filesystem::path fs_path = filesystem_path(path);
        // A path that cannot be examined is no directory here, so it stays in the list as a file.
        if (std::filesystem::is_directory(fs_path, error)) {
            scan_folder(fs_path, subfolders, stopped, found);
        } else {
            found.push_back(path);
        }
    }
    return without_repeats(std::move(found));
}

}  // namespace tessarin
