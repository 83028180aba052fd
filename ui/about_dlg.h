// Window logic: the About box's texts, drawn by each front end.
#pragma once

#include <string_view>

#include "window_seam.h"

namespace tessarin {

// The About command that the window adds to its system menu.
inline constexpr char16_t kAboutCommandText[] = u"&About Tessarin...";

// The About box: the platform draws it from these texts and the icon.
class CAboutDlg {
public:
    static constexpr std::u16string_view kCaption = u"About Tessarin";
    static constexpr std::u16string_view kVersionLine = u"Tessarin Version 1.2";
    static constexpr std::u16string_view kMakerLine = u"Made by the Tessarin team, with FFmpeg.";

    int DoModal(Prompts& prompts) {
        prompts.runAboutBox();
        return 1;
    }
};

}  // namespace tessarin
