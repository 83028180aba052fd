// Conversion: one file's conversion run, from its plan to the transcoder's end.
#pragma once

#include <string_view>

#include "file_plan.h"
#include "job_run.h"
#include "media_info.h"

namespace tessarin {

// Converts input, read as info, into output as plan says, on this thread:
// copies the cover images out, runs the transcoder with progress and
// context as run_transcoder takes them, and removes the copies, however the
// run ends. A run whose command cannot be made is not created.
JobRun run_conversion(std::u16string_view input, std::u16string_view output, const MediaInfo& info,
                      const FilePlan& plan, JobCallback progress, void* context, JobWatch* watch);

}  // namespace tessarin
