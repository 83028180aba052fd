// Win32 front end: a question whose buttons are named for their answers.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// Shows text with up to three buttons, the first the default, from the
// template IDD_BATCH_QUESTION; returns the index of the button chosen, or
// the last button's when the box is closed or Escape is pressed.
int ask_question(HWND owner, std::u16string_view text, const std::vector<std::u16string>& buttons);

}  // namespace tessarin
