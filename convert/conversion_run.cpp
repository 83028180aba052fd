// Conversion: one file's conversion run, its cover copies made and removed around it.
#include "conversion_run.h"

#include "build_command_line.h"
#include "cover_images.h"

namespace tessarin {

JobRun run_conversion(std::u16string_view input, std::u16string_view output, const MediaInfo& info,
                      const FilePlan& plan, JobCallback progress, void* context, JobWatch* watch) {
    const auto command = build_command_line(input, output, info, plan);
    if (!command) {
        return {};
    }
    JobRun run = copy_out_covers(input, output, info, plan, watch);
    if (run.created && run.exit_code == 0 && !run.stopped) {
        run = run_transcoder(*command, progress, context, info.duration, watch);
    }
    remove_cover_copies(output, plan);
    return run;
}

}  // namespace tessarin
