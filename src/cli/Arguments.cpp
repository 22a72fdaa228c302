#include "cli/Arguments.h"

#include <algorithm>

#include "cli/CheckCommand.h"
#include "output/Shaping.h"

namespace cli {

namespace {

enum class Takes { Nothing, Value };

struct OptionRule {
    QLatin1String name;
    Takes takes;
    bool forList;
    bool forPrint;
};

constexpr OptionRule kOptions[] = {
    {QLatin1String("--library"), Takes::Value, true, true},
    {QLatin1String("--no-separators"), Takes::Nothing, true, false},
    {QLatin1String("--indent"), Takes::Value, false, true},
    {QLatin1String("--prefix"), Takes::Value, false, true},
    {QLatin1String("--eol"), Takes::Value, false, true},
    {QLatin1String("--merge"), Takes::Value, false, true},
};

const OptionRule* optionRule(QStringView name) {
    for (const OptionRule& rule : kOptions)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

struct GivenOption {
    const OptionRule* rule;
    QString value;
};

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// Applies one option to the request; an error text when its value is not one it takes.
QString apply(const GivenOption& option, Request& request) {
    const QString& value = option.value;
    const QLatin1String name = option.rule->name;
    if (name == QLatin1String("--library")) {
        if (value.isEmpty())
            return QStringLiteral("--library needs a folder");
        request.libraryRoot = value;
    } else if (name == QLatin1String("--no-separators")) {
        request.noSeparators = true;
    } else if (name == QLatin1String("--indent")) {
        bool ok = false;
        const int level = value.toInt(&ok);
        const bool digitsOnly = !value.isEmpty() && std::all_of(value.cbegin(), value.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        if (!ok || !digitsOnly || level >= output::kLevelCount)
            return QStringLiteral("--indent takes a level from 0 to 7, not ") + quoted(value);
        request.indentLevel = level;
    } else if (name == QLatin1String("--prefix")) {
        request.prefix = value;
    } else if (name == QLatin1String("--eol")) {
        if (value.compare(QLatin1String("cr"), Qt::CaseInsensitive) == 0)
            request.lineEnding = output::LineEnding::CR;
        else if (value.compare(QLatin1String("crlf"), Qt::CaseInsensitive) == 0)
            request.lineEnding = output::LineEnding::CRLF;
        else if (value.compare(QLatin1String("lf"), Qt::CaseInsensitive) == 0)
            request.lineEnding = output::LineEnding::LF;
        else
            return QStringLiteral("--eol takes cr, crlf or lf, not ") + quoted(value);
    } else if (name == QLatin1String("--merge")) {
        request.mergeText = value;
    }
    return {};
}

// CAT, CAT/LANG or CAT/LANG/OBJECT; one "/" at the end is allowed (a completed folder name).
std::optional<QStringList> splitNames(QString path) {
    if (path.endsWith(u'/'))
        path.chop(1);
    const QStringList names = path.split(u'/');
    for (const QString& name : names)
        if (name.isEmpty())
            return std::nullopt;
    return names;
}

} // namespace

bool isOwnOption(const QString& word) {
    if (word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("--version"))
        return true;
    const qsizetype equals = word.indexOf(u'=');
    return optionRule(equals < 0 ? QStringView(word) : QStringView(word).left(equals)) != nullptr;
}

Parsed parseArguments(const QStringList& words) {
    Parsed parsed;
    Request& request = parsed.request;
    QStringList positional;
    QList<GivenOption> options;
    std::optional<Command> asked; // --help or --version: answered whatever else the line holds
    QString firstError;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (optionsEnded || !word.startsWith(u'-') || word == kStandardInput) {
            positional.append(word);
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            asked = asked.value_or(Command::Help);
            continue;
        }
        if (word == QLatin1String("--version")) {
            asked = asked.value_or(Command::Version);
            continue;
        }
        const qsizetype equals = word.indexOf(u'=');
        const QString name = equals < 0 ? word : word.left(equals);
        const OptionRule* rule = optionRule(name);
        QString error;
        GivenOption given{rule, QString()};
        if (!rule)
            error = QStringLiteral("unknown option ") + name;
        else if (rule->takes == Takes::Value && equals >= 0)
            given.value = word.mid(equals + 1);
        else if (rule->takes == Takes::Value && i + 1 < words.size())
            given.value = words.at(++i); // taken as it is, even when it begins with "-"
        else if (rule->takes == Takes::Value)
            error = name + QStringLiteral(" needs a value");
        else if (equals >= 0)
            error = name + QStringLiteral(" takes no value");
        if (error.isEmpty())
            options.append(given);
        else if (firstError.isEmpty())
            firstError = error;
    }
    if (asked) {
        request.command = *asked;
        return parsed;
    }
    if (!firstError.isEmpty()) {
        parsed.error = firstError;
        return parsed;
    }

    if (positional.isEmpty()) {
        parsed.error = QStringLiteral("no command given (list or print)");
        return parsed;
    }
    const QString command = positional.takeFirst();
    if (command == QLatin1String("help")) {
        request.command = Command::Help;
        return parsed;
    }
    if (command == QLatin1String("list")) {
        request.command = Command::List;
    } else if (command == QLatin1String("print")) {
        request.command = Command::Print;
    } else {
        parsed.error =
            QStringLiteral("unknown command ") + quoted(command) + QStringLiteral(" (list or print)");
        return parsed;
    }
    const bool print = request.command == Command::Print;

    for (const GivenOption& option : std::as_const(options)) {
        if (!(print ? option.rule->forPrint : option.rule->forList)) {
            parsed.error = QString(option.rule->name) + QStringLiteral(" is no option of ") + command;
            return parsed;
        }
        parsed.error = apply(option, request);
        if (!parsed.error.isEmpty())
            return parsed;
    }

    if (positional.size() > 1) {
        parsed.error = QStringLiteral("one name path only, not ") + quoted(positional.join(u' '));
        return parsed;
    }
    if (!positional.isEmpty()) {
        const std::optional<QStringList> names = splitNames(positional.first());
        if (!names || names->size() > (print ? 3 : 2)) {
            parsed.error = QStringLiteral("bad name path ") + quoted(positional.first()) +
                           (print ? QStringLiteral(" (CATEGORY/LANGUAGE/OBJECT)")
                                  : QStringLiteral(" (CATEGORY or CATEGORY/LANGUAGE)"));
            return parsed;
        }
        request.names = *names;
    }
    if (print && request.names.size() != 3) {
        parsed.error = QStringLiteral("print needs CATEGORY/LANGUAGE/OBJECT");
        return parsed;
    }
    return parsed;
}

QString helpText(const QString& defaultLibrary) {
    return QStringLiteral(
               "Usage: quipstack list [CATEGORY[/LANGUAGE]] [--no-separators] [--library DIR]\n"
               "       quipstack print CATEGORY/LANGUAGE/OBJECT [--indent N] [--prefix TEXT]\n"
               "                       [--eol cr|crlf|lf] [--merge TEXT|-] [--library DIR]\n"
               "       quipstack check [CATEGORY[/LANGUAGE]] [--library DIR] [--quiet]\n"
               "       quipstack            (no argument) opens the window\n"
               "\n"
               "Reads the snippet library from a terminal; no display is needed.\n"
               "\n"
               "  list                      the categories, one per line\n"
               "  list CATEGORY             the languages of a category\n"
               "  list CATEGORY/LANGUAGE    the objects, as the window's list shows them\n"
               "  print CATEGORY/LANGUAGE/OBJECT\n"
               "                            writes to standard output the text that the window's\n"
               "                            \"Copier\" puts on the clipboard, encoded as UTF-8 (the\n"
               "                            clipboard carries text, not the template's bytes)\n"
               "%2"
               "\n"
               "Names match without regard to letter case; OBJECT is the title as listed or the\n"
               "template's file name.\n"
               "\n"
               "Options:\n"
               "  --library DIR     the library folder (default: %1)\n"
               "  --no-separators   list: leave the separator rows out\n"
               "  --indent N        print: indent every line by 3 x N spaces, N from 0 to 7 (default 0)\n"
               "  --prefix TEXT     print: put TEXT in front of every line, before the indentation\n"
               "  --eol cr|crlf|lf  print: the line ending (default lf here; the window starts on CR)\n"
               "  --merge TEXT      print: the \"Copier + pp\" mode: TEXT takes the place of every\n"
               "                    <Recup /> (without it, every <Recup /> is removed)\n"
               "  --merge -         the same with standard input, read as UTF-8 and put in as it is\n"
               "  -h, --help        this help\n"
               "  --version         the version\n"
               "\n"
               "Exit status: 0 done, 1 output not written, 2 bad command or option,\n"
               "3 unknown category, language or object, 4 template not readable,\n"
               "5 library folder missing, 6 problems found (check).\n")
        .arg(defaultLibrary, checkHelpLines());
}

} // namespace cli
