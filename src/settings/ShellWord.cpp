/*
 * Parses text as one POSIX shell word, byte by byte. Leading and trailing blanks are trimmed; then
 * single quotes, double quotes, $'...' and backslashes are resolved into the word's bytes.
 * Anything that would split, expand or pattern-match the word gives nothing. readAnsiC handles a
 * $'...' body and returns where scanning resumes.
 */
#include "settings/ShellWord.h"

namespace settings {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The body of $'...' from `i` (just after the opening quote) to its closing quote, escapes resolved.
// Returns the index after the closing quote, or -1 when it never closes.
qsizetype readAnsiC(QByteArrayView text, qsizetype i, QByteArray& word) {
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '\'')
            return i + 1;
        if (c != '\\') {
            word += c;
            ++i;
            continue;
        }
        // A backslash as the last character leaves the quote unclosed.
        if (i + 1 >= n)
            return -1;
        const char e = text[i + 1];
        i += 2;
        switch (e) {
        case 'a':
            word += '\a';
            break;
        case 'b':
            word += '\b';
            break;
        case 'e':
        case 'E':
            word += '\x1b';
            break;
        case 'f':
            word += '\f';
            break;
        case 'n':
            word += '\n';
            break;
        case 'r':
            word += '\r';
            break;
        case 't':
            word += '\t';
            break;
        case 'v':
            word += '\v';
            break;
        case '\\':
        case '\'':
        case '"':
        case '?':
            word += e;
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // \x takes at most two hex digits: \x41B gives "A" followed by "B".
            while (digits < 2 && i < n && hexValue(text[i]) >= 0) {
                value = value * 16 + hexValue(text[i]);
                ++i;
                ++digits;
            }
            // \x with no hex digit after it is kept literally as a backslash and an x.
            if (digits == 0) {
                word += '\\';
                word += 'x';
            } else {
                word += char(value);
            }
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // Up to three octal digits: \101 is 65, "A"; \777 is 511, which & 0xff cuts to
                // 255.
                for (int digits = 1; digits < 3 && i < n && text[i] >= '0' && text[i] <= '7'; ++digits, ++i)
                    value = value * 8 + (text[i] - '0');
                word += char(value & 0xff);
            } else {
                // Unknown escapes keep their backslash.
                word += '\\';
                word += e;
            }
        }
    }
    return -1;
}
} // namespace

std::optional<QByteArray> readShellWord(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // Trailing blanks end the word, unless a backslash escapes the last one ("a\ " is "a ").
    while (end > begin && isBlank(text[end - 1])) {
        qsizetype slashes = 0;
        while (end - 2 - slashes >= begin && text[end - 2 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 1)
            break;
        --end;
    }
    if (begin == end)
        return std::nullopt;
    const QByteArrayView w = text.sliced(begin, end - begin);
    const qsizetype n = w.size();
    QByteArray word;
    word.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const char c = w[i];
        // A NUL byte outside any quoted part refuses the text.
        if (c == '\0')
            return std::nullopt;
        if (c == '\'') {
            // Single quotes keep everything up to the next quote literally, backslashes and line
            // breaks included.
            const qsizetype close = w.indexOf('\'', i + 1);
            if (close < 0)
                return std::nullopt;
            word += w.sliced(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '$' && i + 1 < n && w[i + 1] == '\'') {
            i = readAnsiC(w, i + 2, word);
            if (i < 0)
                return std::nullopt;
        } else if (c == '"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                const char d = w[i];
                if (d == '"') {
                    ++i;
                    break;
                }
                // Inside double quotes, $ and ` would expand, so they refuse the text unless a
                // backslash escapes them.
                if (d == '$' || d == '`' || d == '\0')
                    return std::nullopt;
                if (d == '\\' && i + 1 < n) {
                    const char e = w[i + 1];
                    // Backslash-newline is a line continuation and vanishes.
                    if (e == '\n') {
                        i += 2;
                        continue;
                    }
                    // Only these four characters lose the backslash; before any other it stays, so
                    // "a\b" gives a\b.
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
            // Outside quotes, backslash-newline disappears, and any other escaped byte is kept
            // without its backslash.
            if (w[i + 1] != '\n')
                word += w[i + 1];
            i += 2;
        } else {
            // Unquoted: a blank splits the word; operators, expansions and patterns change it.
            static constexpr QByteArrayView special(" \t\n\r|&;<>()$`*?[");
            if (special.contains(c))
                return std::nullopt;
            // ~ and # matter only at the word's start, where they mean tilde expansion and a
            // comment.
            if ((c == '~' || c == '#') && i == 0)
                return std::nullopt;
            word += c;
            ++i;
        }
    }
    // Quotes that hold nothing, such as '', give an empty word, which is refused.
    if (word.isEmpty())
        return std::nullopt;
    return word;
}

} // namespace settings
