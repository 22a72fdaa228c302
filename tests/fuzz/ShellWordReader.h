#pragma once

#include <optional>
#include <string>

// Reads exactly one POSIX shell word that a shell would pass on unchanged: quote removal only, no field
// splitting, no expansion, no pattern, no operator. Written from the shell's token rules, independently of
// the program's quoting, so that the two can check each other. Nothing when the text is not such a word.
inline std::optional<std::string> readPlainShellWord(const std::string& text) {
    std::string word;
    size_t i = 0;
    const size_t n = text.size();
    if (n == 0)
        return std::nullopt;
    while (i < n) {
        const char c = text[i];
        if (c == '\0')
            return std::nullopt;
        if (c == '\'') {
            // Single quotes: everything up to the next quote, literally.
            const size_t end = text.find('\'', i + 1);
            if (end == std::string::npos)
                return std::nullopt;
            word.append(text, i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '"') {
            // Double quotes: a backslash escapes only $ ` " \ and a line break; $ and ` would expand.
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                const char d = text[i];
                if (d == '"') {
                    ++i;
                    break;
                }
                if (d == '$' || d == '`' || d == '\0')
                    return std::nullopt;
                if (d == '\\' && i + 1 < n) {
                    const char e = text[i + 1];
                    if (e == '\n') {
                        i += 2;
                        continue;
                    }
                    if (e == '$' || e == '`' || e == '"' || e == '\\') {
                        word += e;
                        i += 2;
                        continue;
                    }
                }
                word += d;
                ++i;
            }
        } else if (c == '\\') {
            if (i + 1 >= n)
                return std::nullopt;
            if (text[i + 1] != '\n')
                word += text[i + 1];
            i += 2;
        } else {
            // Unquoted: blanks end the word, operators and expansions change it.
            static const std::string special = " \t\n|&;<>()$`*?[";
            if (special.find(c) != std::string::npos)
                return std::nullopt;
            if ((c == '#' || c == '~') && i == 0)
                return std::nullopt;
            word += c;
            ++i;
        }
    }
    return word;
}
