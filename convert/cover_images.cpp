// Conversion: copying Matroska cover images out before a run, and away after it.
#include "cover_images.h"

#include <algorithm>
#include <new>

#include "command_line.h"
#include "file_ops.h"
#include "file_plan.h"
#include "output_name.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

std::size_t covers_of(const FilePlan& plan) {
    return static_cast<std::size_t>(
        std::count(plan.actions.begin(), plan.actions.end(), StreamAction::Attach));
}

// The command that copies plan's covers out of input, for a run writing
// output; nothing when memory runs out.
std::optional<std::u16string> cover_copy_command(std::u16string_view input,
                                                 std::u16string_view output, const MediaInfo& info,
                                                 const FilePlan& plan) {
    // copy_out_covers makes this same test first, so the nullopt it can get from here means that
    // memory ran out.
    if (covers_of(plan) == 0) {
        return std::nullopt;
    }
    try {
        std::vector<std::u16string> arguments = {get_transcoder_path(), u"-v", u"error", u"-i",
                                                 std::u16string(input)};
        // Counts covers, not streams: covers at streams 3 and 5 become copies 0 and 1.
        // build_command_line counts its attached streams in the same order, so each copy meets its
        // own file name and MIME type.
        std::size_t n = 0;
        // Each cover adds its own options and output path, and FFmpeg applies options to the
        // output that follows them, so one run writes all the copies.
        for (std::size_t i = 0; i < plan.actions.size() && i < info.streams.size(); ++i) {
            if (plan.actions[i] != StreamAction::Attach) {
                continue;
            }
            // The picture's one packet, byte for byte.
            arguments.insert(
                arguments.end(),
                {u"-map", u"0:" + utf16_from_utf8(std::to_string(info.streams[i].index)), u"-c",
                 u"copy", u"-frames:v", u"1", u"-update", u"1", u"-f", u"image2", u"-y",
                 cover_copy_path(output, n++)});
        }
        return join_command_line(arguments);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
}  // namespace

std::u16string cover_copy_path(std::u16string_view output, std::size_t n) {
    std::u16string path(output);
    path += kCoverCopySuffix;
    // n counts from 0 but the names from 1, so the first cover's path ends in "1".
    path += utf16_from_utf8(std::to_string(n + 1));
    return path;
}

JobRun copy_out_covers(std::u16string_view input, std::u16string_view output, const MediaInfo& info,
                       const FilePlan& plan, JobWatch* watch) {
    if (covers_of(plan) == 0) {
        // run_conversion starts the transcoder only after a run that was created and ended with 0,
        // so both are set here although nothing ran.
        JobRun none;
        none.created = true;
        none.exit_code = 0;
        return none;
    }
    const std::optional<std::u16string> command = cover_copy_command(input, output, info, plan);
    if (!command) {
        return {};
    }
    // No callback and a duration of 0: the copy reports no progress. The watch is the one the main
    // run gets too.
    return run_transcoder(*command, nullptr, nullptr, 0, watch);
}

void remove_cover_copies(std::u16string_view output, const FilePlan& plan) {
    // Works from the plan alone, so it also covers a copy run that failed part way, when some of
    // these files may not exist.
    for (std::size_t n = 0; n < covers_of(plan); ++n) {
        delete_file(cover_copy_path(output, n));
    }
}

}  // namespace tessarin
