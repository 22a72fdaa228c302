#pragma once

#include <string>

namespace keeper {

// The text as ISO Latin-1, what X11's STRING and TEXT targets carry: characters beyond U+00FF, and bytes
// that are not valid UTF-8, become '?'.
std::string latin1FromUtf8(const std::string& utf8);

} // namespace keeper
