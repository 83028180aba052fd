// Engine: finding the transcoder and the prober at start-up, for every program.
#include "transcoder_location.h"
#include "path_helpers.h"
#include "transcoder_path.h"

namespace tessarin {

std::optional<std::u16string> set_up_programs(std::u16string_view executable) {
    const std::u16string folder = dir_of_path(executable);
    const std::u16string transcoder = folder + std::u16string(transcoder_relative_path());
    const std::u16string prober = folder + std::u16string(prober_relative_path());
    // Without the prober no file can be read, nor any output checked.
    for (const auto& [path, name] :
         {std::pair{transcoder, transcoder_file_name()}, std::pair{prober, prober_file_name()}}) {
        if (!program_exists(path)) {
            return u"Cannot find " + std::u16string(name) + u". Please re-install Tessarin.";
        }
    }
    set_transcoder_path(transcoder);
    set_prober_path(prober);
    return std::nullopt;
}

}  // namespace tessarin
