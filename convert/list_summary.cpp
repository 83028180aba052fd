// Conversion: counting a list's files and saying the counts.
#include "list_summary.h"

#include "utf16.h"

namespace tessarin {
namespace {

// The digits are plain ASCII, so widening them from UTF-8 loses nothing.
std::u16string number(int value) {
    return utf16_from_utf8(std::to_string(value));
}

}  // namespace

// A file to convert raises only toConvert here; its outcome is counted later by countEnded. A
// refused file gets no run and goes straight to failed.
void ListSummary::countDecided(FileAction action) {
    switch (action) {
        case FileAction::Convert:
            ++toConvert;
            break;
        case FileAction::Skip:
            ++skipped;
            break;
        case FileAction::Unreadable:
            ++unreadable;
            break;
        case FileAction::Refuse:
            ++failed;
            break;
    }
}

// Skipped adds to the same counter as FileAction::Skip: 2 files skipped by decision and 3 whose
// turn never came read as "5 skipped".
void ListSummary::countEnded(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::Converted:
            ++converted;
            break;
        case FileOutcome::Failed:
            ++failed;
            break;
        case FileOutcome::Stopped:
            ++stopped;
            break;
        case FileOutcome::Skipped:
            ++skipped;
            break;
    }
}

std::u16string ListSummary::text() const {
    std::u16string text =
        dryRun ? number(toConvert) + u" to convert, " : number(converted) + u" converted, ";
    text += number(skipped) + u" skipped, " + number(unreadable) + u" could not be read, " +
            number(failed) + u" failed";
    // Zero counts are left out from here on, whereas the four counts above are said even when
    // zero.
    if (stopped > 0) {
        text += u", " + number(stopped) + u" stopped";
    }
    if (remembered > 0) {
        text += u" (" + number(remembered) + u" remembered, not read again)";
    }
    return text;
}

}  // namespace tessarin
