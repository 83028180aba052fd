// Command-line program: reads the arguments, finds FFmpeg beside the program,
// runs and reports.
#include "cli_main.h"

#include <filesystem>

#include "cli_options.h"
#include "cli_run.h"
#include "console.h"
#include "file_ops.h"
#include "path_helpers.h"
#include "transcoder_location.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {

int cli_main(const std::vector<std::string>& arguments) {
    const CliParse parse = parse_cli_options(arguments);
    if (!parse.options) {
        (parse.status == 0 ? write_output : write_error)(parse.text);
        return parse.status;
    }
    const CliOptions& options = *parse.options;
    // As the window does: the transcoder in bin/ beside the program, the
    // prober beside it.
    const std::u16string folder = dir_of_path(executable_path());
    const std::u16string transcoder = folder + std::u16string(transcoder_relative_path());
    // Links followed: a dangling one is as missing as no file.
    const std::pair<const char*, std::u16string> programs[] = {
        {"FFmpeg", transcoder}, {"FFprobe", folder + std::u16string(prober_relative_path())}};
    for (const auto& [name, program] : programs) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(program), error)) {
            write_error(std::string("tessarin-cli: ") + name +
                        " is missing: " + utf8_from_utf16(program) + "\n");
            return kCliFailedStatus;
        }
    }
    set_transcoder_path(transcoder);
    catch_interruptions();
    std::unique_ptr<CliReport> report = options.json ? make_json_report()
                                        : !options.quiet && output_is_live_terminal()
                                            ? make_live_report(output_has_colour())
                                            : make_line_report(options.quiet);
    const int status = run_cli(options, *report);
    interruption_handled();
    return status;
}

}  // namespace tessarin
