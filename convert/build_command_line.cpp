// Conversion: the transcoder's command line for one run.
#include "build_command_line.h"

#include <new>
#include <vector>

#include "codec_table.h"
#include "command_line.h"
#include "sound_mix.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

// text and then value's digits; appended, since GCC 12 warns wrongly of
// overlap when a string is put before a temporary.
std::u16string with_number(std::u16string_view text, std::size_t value) {
    std::u16string joined(text);
    joined += utf16_from_utf8(std::to_string(value));
    return joined;
}

// "default+comment", or "0" for none.
std::u16string dispositions_argument(const std::vector<std::string>& dispositions) {
    std::u16string flags;
    for (const std::string& flag : dispositions) {
        if (!flags.empty()) {
            flags += u'+';
        }
        flags += utf16_from_utf8(flag);
    }
    return flags.empty() ? u"0" : flags;
}

// The rate a filtered stream is resampled to: its own when the codec takes
// it, else 48 kHz, which every codec takes.
int filtered_rate(Codec codec, const StreamInfo& source) {
    const int kept = kept_sample_rate(codec, source.sample_rate);
    return kept != 0 ? kept : 48000;
}

}  // namespace

std::optional<std::u16string> build_command_line(std::u16string_view input_path,
                                                 std::u16string_view output_path,
                                                 const MediaInfo& info, const FilePlan& plan) {
    try {
        const std::vector<OutputStream> streams = output_streams(info, plan);
        // Under "-v error" FFmpeg writes only its errors and, with -stats,
        // its progress: every other line it writes is an error line.
        std::vector<std::u16string> arguments = {
            get_transcoder_path(), u"-v", u"error", u"-stats", u"-i", std::u16string(input_path)};
        for (const OutputStream& stream : streams) {
            arguments.insert(
                arguments.end(),
                {u"-map", with_number(u"0:", static_cast<std::size_t>(stream.source->index))});
        }
        const std::u16string encoder(encoder_for(plan.codec));
        for (std::size_t o = 0; o < streams.size(); ++o) {
            const OutputStream& stream = streams[o];
            const std::u16string at = with_number(u":", o);
            if (stream.converted) {
                if (const std::string filters = sound_filters(
                        plan.sound, *stream.source, filtered_rate(plan.codec, *stream.source));
                    !filters.empty()) {
                    arguments.insert(arguments.end(), {u"-filter" + at, utf16_from_utf8(filters)});
                }
                arguments.insert(arguments.end(),
                                 {u"-c" + at, encoder, u"-ac" + at, u"2", u"-b" + at, u"128000"});
            } else {
                arguments.insert(arguments.end(), {u"-c" + at, u"copy"});
            }
            const std::u16string title = utf16_from_utf8(stream.title);
            if (stream.original_kept) {
                arguments.insert(arguments.end(), {u"-metadata:s" + at, u"title=" + title});
            }
            arguments.insert(arguments.end(),
                             {u"-disposition" + at, dispositions_argument(stream.dispositions)});
        }
        arguments.insert(arguments.end(), {u"-y", std::u16string(output_path)});
        return join_command_line(arguments);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tessarin
