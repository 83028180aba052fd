// Command-line program: its arguments, parsed by CLI11.
#include "cli_options.h"

#include <CLI/CLI.hpp>

#include "codec_table.h"
#include "display_text.h"
#include "list_runner.h"
#include "system_names.h"
#include "user_folders.h"
#include "utf16.h"

namespace tessarin {

// Declares every argument to CLI11, each bound to a local string or straight to a field of
// CliOptions, then parses a copy of the arguments and turns the bound strings into typed choices
// and names. CLI11 writes through references, so the bound variables are declared before the parse
// and must outlive it. Help, version and usage errors arrive as exceptions and return a text with
// no options. Only a parse that succeeds fills options, and cli_main goes by that to run or to
// print.
CliParse parse_cli_options(const std::vector<std::string>& arguments) {
    CLI::App app{
        "Makes movies with AC3, E-AC3, DTS or TrueHD audio playable on the Mirelo player: "
        "re-encodes only that audio (stereo) and copies every other stream. Each output, "
        "\"[Mirelo]\" + the input's name, is checked before it gets its name.",
        "tessarin-cli"};
    app.set_version_flag("--version", std::string("tessarin-cli ") + TESSARIN_VERSION);

    std::vector<std::string> paths;
    app.add_option("PATH", paths, "Movie files and folders (folders are scanned for movie files)")
        ->required();
    CliOptions options;
    app.add_flag("-r,--recursive", options.recursive, "Scan the folders' subfolders too");

    // The accepted names come from kCodecTable, so a row added there is accepted here without
    // another edit; "auto" is the one name added by hand.
    std::vector<std::string> codecNames = {"auto"};
    for (const CodecRow& row : kCodecTable) {
        codecNames.emplace_back(row.name);
    }
    // Keeps its initial value when --codec is not given. The default_str below only sets what the
    // help shows.
    std::string codec = "auto";
    app.add_option(
           "--codec", codec,
           "The audio codec; auto: by file type (" + utf8_from_utf16(by_file_type_text()) + ")")
        ->check(CLI::IsMember(codecNames, CLI::ignore_case))
        ->default_str("auto");
    std::vector<std::string> soundNames;
    for (const SoundRow& row : kSoundTable) {
        soundNames.emplace_back(row.name);
    }
    std::string sound = "standard";
    // Matched exactly, upper and lower case included, unlike --codec, which ignores case.
    app.add_option("--sound", sound,
                   "How the audio folds to stereo; clear-dialogue: the centre's dialogue as loud "
                   "as the fronts and the loudness evened for phones (-16 LUFS, peaks under "
                   "-1 dBTP)")
        ->check(CLI::IsMember(soundNames))
        ->default_str("standard");
    app.add_flag("--keep-original", options.choices.keepOriginal,
                 "Follow each converted track with its original, where the container holds it");
    // Set before the option is declared, since the help text reads it for its default and the
    // value stands when -j is absent.
    options.jobs = default_files_at_once();
    app.add_option("-j,--jobs", options.jobs, "Files converted at once (default: one a core)")
        ->check(CLI::Range(1, 1024))
        ->default_str(std::to_string(options.jobs));
    std::string existing = "skip";
    app.add_option("--existing", existing, "What to do with an output that exists already")
        ->check(CLI::IsMember({"skip", "overwrite"}))
        ->default_str("skip");
    std::string outputDir;
    app.add_option("-o,--output-dir", outputDir,
                   "Write the outputs here rather than beside each input (with -r, the "
                   "subfolders are mirrored)");
    app.add_flag("-n,--dry-run", options.dryRun, "Print the plan for each file; write nothing");
    app.add_flag("--json", options.json, "One JSON object per line on standard output");
    app.add_flag("-q,--quiet", options.quiet, "Print nothing but errors and the summary");
    std::string library;
    CLI::Option* libraryOption = app.add_option(
        "--library", library,
        "The library memory: what each file held when it was read, so that a file unchanged "
        "since is not read again (default: " +
            std::string(default_library_text()) + ")");
    // Given together with --library, this is a usage error, so the two never reach the options at
    // once.
    app.add_flag("--no-library", options.noLibrary,
                 "Read every file, and keep nothing in the library memory")
        ->excludes(libraryOption);
    app.add_flag("--watch", options.watch,
                 "After the files there, convert each movie that arrives in the folders given "
                 "(with -r, their subfolders too) once it is complete; until interrupted");

    // CLI11 takes an argv of char pointers. They point into copies, which must neither grow nor
    // change until the parse is over, or the pointers would dangle.
    std::vector<char*> pointers;
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        pointers.push_back(argument.data());
    }
    CliParse parse;
    // The help and version exceptions derive from ParseError as well, so their handlers stand
    // first. With ParseError on top, --help would end with status 2 and an error text.
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp&) {
        parse.text = app.help();
        return parse;
    } catch (const CLI::CallForVersion&) {
        parse.text = std::string("tessarin-cli ") + TESSARIN_VERSION + "\n";
        return parse;
    } catch (const CLI::ParseError& error) {
        parse.status = 2;
        // The error quotes the argument: a name's bytes or escape sequence.
        parse.text = "tessarin-cli: " + display_utf8(name_from_bytes(error.what())) +
                     "\nRun with --help for more.\n";
        return parse;
    }
    // Converted only after the parse, because CLI11 handles arguments as byte strings.
    for (const std::string& path : paths) {
        options.paths.push_back(name_from_bytes(path));
    }
    // "auto" names no codec: by file type.
    options.choices.codec = codec_named(utf16_from_utf8(codec));
    // Dereferenced without a test, since the check above let through only names from kSoundTable,
    // or the default stands.
    options.choices.sound = *sound_named(sound);
    options.choices.existing =
        existing == "overwrite" ? ExistingOutputs::Overwrite : ExistingOutputs::Skip;
    // An empty string counts as not given: outputDir stays unset and each output goes beside its
    // input.
    if (!outputDir.empty()) {
        options.outputDir = name_from_bytes(outputDir);
    }
    if (!library.empty()) {
        options.library = name_from_bytes(library);
    }
    parse.options = std::move(options);
    return parse;
}

}  // namespace tessarin
