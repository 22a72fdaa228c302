#pragma once

namespace ui {

struct WCollerControls;

// Names and descriptions that screen readers announce, in the window's language. Controls whose own text
// says what they are (the copy button, the line-ending buttons) keep it as their name.
void describeControls(const WCollerControls& controls);

} // namespace ui
