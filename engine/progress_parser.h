// Engine: progress parsing, pure functions over FFmpeg's output lines.
#pragma once

namespace tessarin {

struct TranscodeJob;

// Removes every `ch` at both ends of the zero-terminated `text`, in place.
void trim_char(char* text, char ch);

// Reads the longest decimal prefix as strtod would in the C locale, whatever
// the process locale is; no prefix reads as 0.
double read_number(const char* text);

// The trimmed line is one of FFmpeg's progress lines ("frame=…", "size=…").
bool is_progress_line(const char* line);

// Lets one trimmed output line update the running percent and fps, the
// percent counted against the job's duration, which its maker sets.
void apply_progress_line(TranscodeJob* job, char* line, double& percent, double& fps);

// Position of "time=" up to "bitrate" in seconds; 0 when either is missing.
double parse_progress_time(const char* line);

// "fps=" up to "q="; 0 when either is missing.
double parse_progress_fps(const char* line);

}  // namespace tessarin
