// Conversion: the counts at the end of a list and their words, for the list
// window, its notification and tessarin-cli.
#pragma once

#include <string>

#include "list_decision.h"
#include "list_runner.h"

namespace tessarin {

struct ListSummary {
    bool dryRun = false;  // then toConvert counts what a run would convert
    int toConvert = 0;
    int converted = 0;
    int skipped = 0;
    int unreadable = 0;
    int failed = 0;
    int stopped = 0;
    // Files recalled from the library memory rather than read again.
    int remembered = 0;

    // A file as decided before the run: one to convert waits for its outcome.
    void countDecided(FileAction action);
    // A file the run took on, or one the user left out.
    void countEnded(FileOutcome outcome);

    // "10 converted, 2 skipped, 1 could not be read, 1 failed", ", 1 stopped"
    // when a file was; a dry run's begins "10 to convert". " (9 remembered,
    // not read again)" when the library memory had any.
    std::u16string text() const;
};

}  // namespace tessarin
