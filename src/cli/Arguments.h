#pragma once

#include <optional>
#include <QString>
#include <QStringList>

#include "cli/Choices.h"
#include "output/CopyTransform.h"

// The command line's words, checked and turned into one request; no file is looked at here.
namespace cli {

enum class Command { List, Print, Help, Version };

struct Request {
    Command command = Command::Help;
    QStringList names;   // category, language, object: as many as typed (print: all three)
    QString libraryRoot; // empty: "Gabarit" in the application folder
    bool noSeparators = false;
    int indentLevel = 0;
    std::optional<QString> prefix; // the prefix check box on, with this text
    output::LineEnding lineEnding = kDefaultLineEnding;
    std::optional<QString> mergeText; // the "Copier + pp" mode; kStandardInput reads it from standard input
    bool strict = false;              // a COBOL text that passes column 72 or moves an indicator is refused
};

inline const QString kStandardInput = QStringLiteral("-");

struct Parsed {
    Request request;
    QString error; // empty when the words make a request
};

// One of the toolkit's own options, which the window takes (-platform, -style, --style=...).
bool isToolkitOption(const QString& word);

// `words` are the arguments after the program's name. Names in a name path may be written with the
// escapes of escapedName().
Parsed parseArguments(const QStringList& words);

// `defaultLibrary` is the folder the help names as the default.
QString helpText(const QString& defaultLibrary);

} // namespace cli
