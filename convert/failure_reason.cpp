// Conversion: the reasons of a failed conversion, from the system and the transcoder.
#include "failure_reason.h"

#include "display_text.h"
#include "path_helpers.h"

namespace tessarin {
namespace {

std::u16string with_detail(std::u16string_view reason, std::u16string_view detail) {
    std::u16string text(reason);
    if (!detail.empty()) {
        text += u": ";
        text += display_text(detail);
    }
    return text;
}

// The folder that holds path: "." for a bare name, the root for a name in it.
std::u16string folder_of(std::u16string_view path) {
    std::u16string folder = dir_of_path(path);
    if (folder.empty()) {
        const bool in_root = !path.empty() && path.front() == kNativeSeparator;
        folder = in_root ? std::u16string(1, kNativeSeparator) : std::u16string(u".");
    }
    return folder;
}

}  // namespace

std::u16string create_failure_reason(SystemError error) {
    if (is_disk_full_error(error)) {
        return std::u16string(kDiskFullReason);
    }
    return with_detail(kCannotCreateReason,
                       error.code == 0 ? std::u16string() : system_error_text(error));
}

std::u16string run_failure_reason(const JobRun& run, std::u16string_view output) {
    if (disk_is_full(folder_of(output))) {
        return std::u16string(kDiskFullReason);
    }
    return with_detail(kJobFailedReason, run.error_line);
}

}  // namespace tessarin
