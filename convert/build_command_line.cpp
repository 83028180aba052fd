// Conversion: the transcoder's command line for one run.
#include "build_command_line.h"

#include <new>
#include <vector>

#include "codec_table.h"
#include "command_line.h"
#include "cover_images.h"
#include "output_format.h"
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

// The rate a filtered stream is resampled to: the planned one, else 48 kHz,
// which every codec takes.
int filtered_rate(Codec codec, const StreamInfo& source) {
    const int rate = output_sample_rate(codec, source.sample_rate);
    return rate != 0 ? rate : 48000;
}

// A muxer given a stream that starts late (audio after minutes of video)
// holds the others' packets until it starts; FFmpeg's default of 128 ends
// such a run with "Too many packets buffered". The memory is what the file
// holds before the late stream, whatever the limit.
constexpr std::u16string_view kMuxingQueuePackets = u"65536";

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
        std::size_t attachments = 0;  // mapped ones, which the muxer numbers first
        for (const OutputStream& stream : streams) {
            if (stream.attached) {
                continue;
            }
            arguments.insert(
                arguments.end(),
                {u"-map", with_number(u"0:", static_cast<std::size_t>(stream.source->index))});
            attachments += stream.source->type == StreamType::Attachment ? 1 : 0;
        }
        const std::u16string encoder(encoder_for(plan.codec));
        std::size_t covers = 0;
        for (std::size_t o = 0; o < streams.size(); ++o) {
            const OutputStream& stream = streams[o];
            if (stream.attached) {
                const std::u16string at = with_number(u":t:", attachments++);
                arguments.insert(
                    arguments.end(),
                    {u"-attach", cover_copy_path(output_path, covers++), u"-metadata:s" + at,
                     u"filename=" + utf16_from_utf8(stream.source->file_name), u"-metadata:s" + at,
                     u"mimetype=" + utf16_from_utf8(stream.source->mime_type)});
                if (!stream.title.empty()) {
                    arguments.insert(arguments.end(), {u"-metadata:s" + at,
                                                       u"title=" + utf16_from_utf8(stream.title)});
                }
                continue;
            }
            const std::u16string at = with_number(u":", o);
            if (stream.converted) {
                const int rate = filtered_rate(plan.codec, *stream.source);
                if (const std::string filters = sound_filters(plan.sound, *stream.source, rate);
                    !filters.empty()) {
                    arguments.insert(arguments.end(), {u"-filter" + at, utf16_from_utf8(filters)});
                } else if (stream.source->sample_rate != 0 && rate != stream.source->sample_rate) {
                    arguments.insert(arguments.end(),
                                     {u"-ar" + at, utf16_from_utf8(std::to_string(rate))});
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
        const OutputFormat format = output_format_for(output_path, info);
        arguments.insert(arguments.end(),
                         {u"-max_muxing_queue_size", std::u16string(kMuxingQueuePackets), u"-f",
                          std::u16string(format.muxer)});
        if (!format.options[0].empty()) {
            arguments.insert(arguments.end(), {std::u16string(format.options[0]),
                                               std::u16string(format.options[1])});
        }
        arguments.insert(arguments.end(), {u"-y", std::u16string(output_path)});
        return join_command_line(arguments);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tessarin
