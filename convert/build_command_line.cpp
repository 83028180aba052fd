// Conversion: the transcoder's command line for one run.
#include "build_command_line.h"

#include <new>

#include "codec_table.h"
#include "command_line.h"
#include "transcoder_path.h"

namespace tessarin {

std::optional<std::u16string> build_command_line(std::u16string_view input_path,
                                                 std::u16string_view output_path,
                                                 std::u16string_view codec_name) {
    try {
        std::u16string line = quote_argument(get_transcoder_path());
        line += u" -i ";
        line += quote_argument(input_path);
        line += u" -map 0 -c:v copy -c:a ";
        line += encoder_arguments_for(codec_name);
        line += u" -c:s copy -c:d copy -c:t copy -y ";
        line += quote_argument(output_path);
        return line;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tessarin
