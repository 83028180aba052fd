// Command-line program: reads the arguments, finds FFmpeg beside the program,
// runs and reports.
#include "cli_main.h"

#include "cli_options.h"
#include "cli_run.h"
#include "console.h"
#include "transcoder_location.h"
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
    if (const auto missing = set_up_programs(executable_path())) {
        write_error("tessarin-cli: " + utf8_from_utf16(*missing) + "\n");
        return kCliFailedStatus;
    }
    catch_interruptions();
    // A watch runs for days: its lines stay, with no display redrawn in place.
    std::unique_ptr<CliReport> report =
        options.json ? make_json_report()
        : !options.quiet && !options.watch && output_is_live_terminal()
            ? make_live_report(output_has_colour())
            : make_line_report(options.quiet);
    const int status = run_cli(options, *report);
    interruption_handled();
    return status;
}

}  // namespace tessarin
