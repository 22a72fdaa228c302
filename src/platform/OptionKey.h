#pragma once

namespace platform {

// The Option key on macOS, Alt elsewhere, as the keyboard is at this moment.
bool optionKeyDown();

} // namespace platform
