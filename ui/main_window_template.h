// Window logic: the main window's controls, as both front ends lay them out.
#pragma once

#include "resource_ids.h"

namespace tessarin {

// The main window's dialog template as the Qt window lays it out. The Windows
// program's res/tessarin.rc holds the same controls; a test keeps them equal.
struct TemplateItem {
    enum Kind { Static, Edit, Button, Combo, Progress } kind;
    int id;  // -1 for texts nobody changes
    const char16_t* text;
    int x, y, width, height;
    bool disabled;
};

// The dialog's controls in tab order, placed in dialog units.
inline constexpr TemplateItem kMainTemplate[] = {
    {TemplateItem::Static, -1,
     u"Tessarin transcodes a video file contains AC3 audio to a video file that can be played "
     u"with Mirelo/Mirelo Pro.",
     9, 7, 398, 8, false},
    {TemplateItem::Static, -1,
     u"Please select a *.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob, *.ts to begin.", 7, 28, 275,
     8, false},
    {TemplateItem::Static, -1, u"Input Video:", 7, 45, 40, 8, false},
    {TemplateItem::Static, -1, u"Output Video:", 7, 62, 46, 8, false},
    {TemplateItem::Static, -1, u"Output Audio Codec:", 7, 80, 68, 8, false},
    {TemplateItem::Static, -1, u"Sound:", 7, 97, 68, 8, false},
    {TemplateItem::Static, IDC_CODEC_NOTE, u"Static", 142, 80, 360, 11, false},
    {TemplateItem::Edit, IDC_INPUT_VIDEO, u"", 58, 42, 379, 14, false},
    {TemplateItem::Edit, IDC_OUTPUT_VIDEO, u"", 58, 59, 379, 14, false},
    {TemplateItem::Button, IDC_BROWSE_INPUT, u"Browse...", 452, 40, 50, 14, false},
    {TemplateItem::Button, IDC_BROWSE_OUTPUT, u"Browse...", 452, 61, 50, 14, true},
    {TemplateItem::Combo, IDC_AUDIO_CODEC, u"", 82, 78, 48, 14, false},
    {TemplateItem::Combo, IDC_SOUND, u"", 82, 95, 70, 14, false},
    {TemplateItem::Static, IDC_SOUND_NOTE, u"Static", 164, 97, 338, 11, false},
    {TemplateItem::Button, IDC_STOP, u"Cancel", 372, 132, 50, 14, false},
    {TemplateItem::Button, IDC_TRANSCODE, u"Transcode", 430, 132, 72, 14, true},
    {TemplateItem::Progress, IDC_PROGRESS, u"", 7, 118, 106, 14, false},
    {TemplateItem::Static, IDC_FPS_TEXT, u"1000 fps", 132, 120, 29, 8, false},
    {TemplateItem::Static, IDC_TIME_LEFT, u"09:59:43", 179, 120, 91, 8, false},
};

inline constexpr int kDialogWidth = 509;
inline constexpr int kDialogHeight = 153;

}  // namespace tessarin
