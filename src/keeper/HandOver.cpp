#include "keeper/HandOver.h"

#include <cerrno>
#include <cstdlib>

namespace keeper {

namespace {

constexpr char kMagic[] = "quipstack-keeper 1";

// The next line of bytes from position at, without its "\n"; false when there is none.
bool nextLine(const std::string& bytes, std::size_t& at, std::string& line) {
    const std::size_t end = bytes.find('\n', at);
    // A header line is short: a missing newline within a few kilobytes is a broken stream.
    if (end == std::string::npos || end - at > 65536)
        return false;
    line.assign(bytes, at, end - at);
    at = end + 1;
    return true;
}

// The decimal value after "key ", within [0, max].
bool numberAfter(const std::string& line, const std::string& key, unsigned long long max,
                 unsigned long long& value) {
    if (line.compare(0, key.size() + 1, key + ' ') != 0)
        return false;
    const std::string digits = line.substr(key.size() + 1);
    if (digits.empty() || digits.size() > 20 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(digits.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

} // namespace

std::optional<HandOver> parseHandOver(std::string bytes) {
    std::size_t at = 0;
    std::string line;
    HandOver result;
    unsigned long long time = 0;
    unsigned long long length = 0;
    if (!nextLine(bytes, at, line) || line != kMagic)
        return std::nullopt;
    if (!nextLine(bytes, at, line) || !numberAfter(line, "time", UINT32_MAX, time))
        return std::nullopt;
    if (!nextLine(bytes, at, line) || line.compare(0, 8, "targets ") != 0)
        return std::nullopt;
    for (std::size_t start = 8; start < line.size();) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            result.targets.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (!nextLine(bytes, at, line) || !numberAfter(line, "length", UINT64_MAX, length))
        return std::nullopt;
    if (bytes.size() - at != length)
        return std::nullopt;
    result.time = static_cast<uint32_t>(time);
    bytes.erase(0, at);
    result.text = std::move(bytes);
    return result;
}

std::string handOverHeader(uint32_t time, const std::vector<std::string>& targets, std::size_t length) {
    std::string header = std::string(kMagic) + "\ntime " + std::to_string(time) + "\ntargets";
    for (const std::string& target : targets) {
        // Atom names with a space or a line break cannot be written in this form; they are left out.
        if (!target.empty() && target.find_first_of(" \n") == std::string::npos)
            header += ' ' + target;
    }
    return header + "\nlength " + std::to_string(length) + '\n';
}

} // namespace keeper
