#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keeper {

// What the program hands over on the keeper's standard input: a short header, then the text itself.
//
//     quipstack-keeper 1\n
//     time <the X server time at which the program took the clipboard, decimal>\n
//     targets <the targets the program offered, atom names separated by spaces>\n
//     length <the number of bytes of text that follow, decimal>\n
//     <the text, UTF-8>
//
// The text is whole only when exactly that many bytes follow; anything else (a program killed while
// writing) is no hand-over at all.
struct HandOver {
    uint32_t time = 0;
    std::vector<std::string> targets;
    std::string text;
};

// The hand-over in bytes, or nothing when they are not a complete one.
std::optional<HandOver> parseHandOver(std::string bytes);

// The header that the program writes before the text.
std::string handOverHeader(uint32_t time, const std::vector<std::string>& targets, std::size_t length);

} // namespace keeper
