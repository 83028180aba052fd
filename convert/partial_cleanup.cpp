// Conversion: partials and cover copies left by a killed run, removed under their partial's hold.
#include "partial_cleanup.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "file_ops.h"
#include "held_file.h"
#include "output_name.h"
#include "path_helpers.h"
#include "system_names.h"

namespace tessarin {

void remove_left_partials(const std::u16string& folder) {
    // Each partial's name, with the cover copies found beside it.
    std::map<std::u16string, std::vector<std::u16string>> left;
    std::error_code error;
    const std::filesystem::path listed = filesystem_path(folder.empty() ? u"." : folder);
    for (auto it = std::filesystem::directory_iterator(listed, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::u16string name = name_of_filesystem_path(it->path().filename());
        const std::u16string partial = partial_of_run_file(name);
        if (partial.empty()) {
            continue;
        }
        std::vector<std::u16string>& covers = left[partial];
        if (name != partial) {
            covers.push_back(name);
        }
    }
    // A bare output's folder is the current one.
    const std::u16string prefix = folder.empty() ? folder : folder + kNativeSeparator;
    for (const auto& [partial, covers] : left) {
        // Cover copies whose partial is gone are held through a partial made
        // for the while, so that no run can start under that name meanwhile.
        HeldFile hold = HeldFile::holdExisting(prefix + partial);
        if (!hold.held() && !covers.empty() && !path_entry_exists(prefix + partial)) {
            hold = HeldFile::create(prefix + partial);
        }
        if (!hold.held()) {
            continue;  // a running conversion's, here or in another process
        }
        for (const std::u16string& cover : covers) {
            delete_file(prefix + cover);
        }
        delete_file(prefix + partial);
    }
}

}  // namespace tessarin
