// Conversion: Matroska cover images. FFmpeg 5.1 reads an image attachment as
// a video stream and would write it back as a video track, so a run copies
// each out to a file first and attaches that file again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job_run.h"
#include "media_info.h"

namespace tessarin {

struct FilePlan;

// Where the nth cover (from 0) of a run writing output waits until the run
// has attached it: beside output.
std::u16string cover_copy_path(std::u16string_view output, std::size_t n);

// Copies the covers out before the run: a run not created or not ended
// with 0 is the run's failure. Nothing runs, and it reports a clean
// run, when the plan attaches none.
JobRun copy_out_covers(std::u16string_view input, std::u16string_view output, const MediaInfo& info,
                       const FilePlan& plan, JobWatch* watch);

// Removes what copy_out_covers left beside output, whatever the run's end.
void remove_cover_copies(std::u16string_view output, const FilePlan& plan);

}  // namespace tessarin
