/*
 * Builds a benchmark template by repeating five fixed CR LF lines until `size` bytes are reached,
 * cutting it to exactly that length, and optionally flattening it into one line.
 */
#include "GeneratedTemplate.h"

QByteArray generatedTemplate(qsizetype size, bool oneLine) {
    const QByteArray lines[] = {
        "           MOVE WS-MONTANT TO WS-MONTANT-ED                     \r\n",
        "      * Cr\xe9\xe9 par <User> : total en \x80                             \r\n",
        "           DISPLAY 'R\xe9sultat : ' <Recup />                          \r\n",
        "       2000-TRAITEMENT.\r\n",
        "\r\n",
    };
    QByteArray out;
    // The loop overshoots by at most one line, so this extra room keeps it to one allocation.
    out.reserve(size + 80);
    for (int i = 0; out.size() < size; ++i)
        out += lines[i % 5];
    out.truncate(size);
    // Each CR LF becomes two spaces, so the length stays exactly `size`.
    if (oneLine)
        out.replace("\r\n", "  ");
    return out;
}
