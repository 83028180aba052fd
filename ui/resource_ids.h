// Window logic: resource and control identifiers, shared with res/tessarin.rc.
/* Resource, control and message identifiers, read by the C++ code and by the
   resource compiler alike, so plain #defines only. The dialog results,
   message-box answers and WM_USER are <windows.h>'s own, spelled the same, so
   either header may come first. */
#ifndef TESSARIN_RESOURCE_IDS_H
#define TESSARIN_RESOURCE_IDS_H

#define IDD_ABOUT 100
#define IDS_ABOUT_COMMAND 101
#define IDD_MAIN 102
#define IDD_BATCH 103
#define IDD_BATCH_QUESTION 104
#define IDI_MAIN 128
#define IDM_ABOUT 0x0010

#define IDC_INPUT_VIDEO 1000
#define IDC_OUTPUT_VIDEO 1001
#define IDC_BROWSE_INPUT 1002
#define IDC_BROWSE_OUTPUT 1003
#define IDC_AUDIO_CODEC 1004
#define IDC_STOP 1005
#define IDC_TRANSCODE 1006
#define IDC_PROGRESS 1008
#define IDC_CODEC_NOTE 1009
#define IDC_FPS_TEXT 1010
#define IDC_TIME_LEFT 1011
#define IDC_SOUND 1012
#define IDC_SOUND_NOTE 1013

#define IDC_BATCH_LIST 1100
#define IDC_BATCH_CODEC 1101
#define IDC_BATCH_SUBFOLDERS 1102
#define IDC_BATCH_NOTE 1103
#define IDC_BATCH_PROGRESS 1104
#define IDC_BATCH_COUNT 1105
#define IDC_BATCH_CONVERT 1106
#define IDC_BATCH_CANCEL 1107
#define IDC_BATCH_KEEP_ORIGINAL 1108
#define IDC_BATCH_FILES_AT_ONCE 1109
#define IDC_QUESTION_ICON 1110
#define IDC_QUESTION_TEXT 1111
/* The question's buttons, left to right: the first and two after it. */
#define IDC_QUESTION_BUTTON 1112
#define IDC_BATCH_SOUND 1115

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDYES
#define IDYES 6
#endif
#ifndef IDNO
#define IDNO 7
#endif

#ifndef WM_USER
#define WM_USER 0x0400
#endif
#define WM_JOB_PROGRESS (WM_USER + 9)
#define WM_JOB_STARTED (WM_USER + 10)
#define WM_JOB_ENDED (WM_USER + 11)
#define WM_JOB_FINISHED (WM_USER + 12)

#endif
