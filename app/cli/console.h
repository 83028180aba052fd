// Command-line program: the console it writes to and the interruptions it
// hears; console_posix.cpp and console_win32.cpp implement it.
#pragma once

#include <string_view>

namespace tessarin {

// Whether standard output is a terminal that can take a display redrawn in place.
bool output_is_live_terminal();
// Whether that terminal shows colour and the user has not asked for none (NO_COLOR).
bool output_has_colour();
// The terminal's width in columns; 80 when it cannot be told.
int output_width();

// UTF-8 text to standard output or standard error, whole, in the console's
// own encoding. A standard output whose reader has gone (a closed pipe) is an
// interruption: see output_closed().
void write_output(std::string_view text);
void write_error(std::string_view text);

// From now on, Ctrl+C, a termination request or a hang-up (on Windows the
// console's Ctrl+C, Ctrl+Break and close) only set interrupted(), and a
// reader that goes away kills nothing (SIGPIPE is ignored).
void catch_interruptions();
bool interrupted();
// A write to standard output found its reader gone; interrupted() is set too.
bool output_closed();
// Tells a close event waiting on the program that it has finished its work.
void interruption_handled();

}  // namespace tessarin
