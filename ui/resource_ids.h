#pragma once

namespace tessarin {

inline constexpr int IDD_ABOUT = 100;
inline constexpr int IDS_ABOUT_COMMAND = 101;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDI_MAIN = 128;
inline constexpr unsigned IDM_ABOUT = 0x0010;

inline constexpr int IDC_INPUT_VIDEO = 1000;
inline constexpr int IDC_OUTPUT_VIDEO = 1001;
inline constexpr int IDC_BROWSE_INPUT = 1002;
inline constexpr int IDC_BROWSE_OUTPUT = 1003;
inline constexpr int IDC_AUDIO_CODEC = 1004;
inline constexpr int IDC_STOP = 1005;
inline constexpr int IDC_TRANSCODE = 1006;
inline constexpr int IDC_PROGRESS = 1008;
inline constexpr int IDC_CODEC_NOTE = 1009;
inline constexpr int IDC_FPS_TEXT = 1010;
inline constexpr int IDC_TIME_LEFT = 1011;

// Dialog results and message-box answers, with the values a Win32 backend uses.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_JOB_PROGRESS = WM_USER + 9;
inline constexpr unsigned WM_JOB_STARTED = WM_USER + 10;
inline constexpr unsigned WM_JOB_ENDED = WM_USER + 11;
inline constexpr unsigned WM_JOB_FINISHED = WM_USER + 12;

inline constexpr char16_t kAboutCommandText[] = u"&About Tessarin...";

}  // namespace tessarin
