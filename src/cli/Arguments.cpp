/*
 * Turns the command-line words into a Request for help, version, list or print, or into an error
 * text naming the first fault. The kOptions table says for each option whether it takes a value
 * and which commands accept it. parseArguments registers that table with QCommandLineParser and
 * answers help or version before anything else. It then reports the first refused word in its own
 * wording, takes the command, applies each option occurrence in typed order, and checks the name
 * path. isToolkitOption recognises the GUI toolkit's own options, and helpText builds the usage
 * text.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <iterator>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>

#include "cli/CheckCommand.h"
#include "cli/Choices.h"
#include "cli/NameEscape.h"
#include "cli/SyncCommand.h"

namespace cli {

namespace {

// Whether an option is followed by a value; firstRefusal uses it to refuse "--strict=x" and a bare
// "--indent" with nothing after it.
enum class Takes { Nothing, Value };

// One accepted option: forList and forPrint say which command may carry it, and parseArguments
// refuses it under any other command with "is no option of".
struct OptionRule {
    QLatin1String name; // as the parser knows it, without the hyphens
    Takes takes;
    bool forList;
    bool forPrint;
};

// Each entry is registered with the parser in this order and looked up by name, so the order does
// not change matching.
constexpr OptionRule kOptions[] = {
    {QLatin1String("library"), Takes::Value, true, true},
    {QLatin1String("no-separators"), Takes::Nothing, true, false},
    {QLatin1String("indent"), Takes::Value, false, true},
    {QLatin1String("prefix"), Takes::Value, false, true},
    {QLatin1String("eol"), Takes::Value, false, true},
    {QLatin1String("merge"), Takes::Value, false, true},
    {QLatin1String("strict"), Takes::Nothing, false, true},
};

// Linear search over the seven entries; returns a pointer into the static table, or nullptr when
// the name (given without hyphens) is none of them.
const OptionRule* optionRule(QStringView name) {
    for (const OptionRule& rule : kOptions)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

// Puts the name back in its typed form for messages, e.g. "indent" becomes "--indent".
QString spelled(QLatin1String name) {
    return QLatin1String("--") + name;
}

// Shows a user's text inside double quotes after passing it through escapedName, the same form the
// command line writes names in.
QString quoted(const QString& text) {
    return u'"' + escapedName(text) + u'"';
}

// Applies one option to the request; an error text when its value is not one it takes.
QString apply(const OptionRule& rule, const QString& value, Request& request) {
    // Dispatches on the rule's name; a name matching no branch changes nothing and yields no
    // error.
    const QLatin1String name = rule.name;
    if (name == QLatin1String("library")) {
        // An empty value such as "--library=" is refused rather than leaving the default folder in
        // place silently.
        if (value.isEmpty())
            return QStringLiteral("--library needs a folder");
        request.libraryRoot = value;
    } else if (name == QLatin1String("no-separators")) {
        request.noSeparators = true;
    } else if (name == QLatin1String("indent")) {
        // The level is taken only when indentLevelNamed accepts the text; otherwise the message
        // quotes the allowed range and the typed value.
        const std::optional<int> level = indentLevelNamed(value);
        if (!level)
            return QStringLiteral("--indent takes a level from 0 to %1, not ").arg(highestIndentLevel()) +
                   quoted(value);
        request.indentLevel = *level;
    } else if (name == QLatin1String("prefix")) {
        request.prefix = value;
    } else if (name == QLatin1String("eol")) {
        const std::optional<output::LineEnding> ending = output::lineEndingNamed(value);
        // The error lists every accepted ending name, joined with ", " and a final " or ".
        if (!ending)
            return QStringLiteral("--eol takes %1, not ")
                       .arg(output::lineEndingNames(QLatin1String(", "), QLatin1String(" or "))) +
                   quoted(value);
        request.lineEnding = *ending;
    } else if (name == QLatin1String("merge")) {
        request.mergeText = value;
    } else if (name == QLatin1String("strict")) {
        request.strict = true;
    }
    return {};
}

// CAT, CAT/LANG or CAT/LANG/OBJECT; one "/" at the end is allowed (a completed folder name). Each name
// may be written with the escapes the command line writes names with.
std::optional<QStringList> splitNames(QString path) {
    // Only one trailing slash is dropped: "a/b/" becomes "a/b", while "a//" becomes "a/" and then
    // fails on its empty last part; "" and "/" fail the same way.
    if (path.endsWith(u'/'))
        path.chop(1);
    QStringList names = path.split(u'/');
    for (QString& name : names) {
        if (name.isEmpty())
            return std::nullopt;
        // Unescaping happens after the split, on each part separately.
        name = unescapedName(name);
    }
    return names;
}

bool isHelpOrVersion(const QString& word) {
    return word == QLatin1String("--help") || word == QLatin1String("-h") ||
           word == QLatin1String("--version");
}

// The first word the parser refused, in the words of our own messages: QCommandLineParser says that the
// words hold a fault, not which comes first nor in which form it was typed.
QString firstRefusal(const QStringList& words) {
    // Walks the words as typed, so the fault reported is the earliest one, not the one the parser
    // happened to note.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // Words after "--" are positional and are not examined.
        if (word == QLatin1String("--"))
            break;
        // Positional words, the standard-input marker and the help or version words are not faults
        // here.
        if (!word.startsWith(u'-') || word == kStandardInput || isHelpOrVersion(word))
            continue;
        const qsizetype equals = word.indexOf(u'=');
        // For "--indent=3" the name examined is "--indent"; for "--indent" it is the whole word.
        const QString name = equals < 0 ? word : word.left(equals);
        // Any single-dash word other than the skipped ones (for example "-x" or "-hh") gets no
        // rule and is reported as an unknown option.
        const OptionRule* rule =
            name.startsWith(QLatin1String("--")) ? optionRule(QStringView(name).mid(2)) : nullptr;
        if (!rule)
            return QStringLiteral("unknown option ") + escapedName(name);
        if (rule->takes == Takes::Nothing && equals >= 0)
            return name + QStringLiteral(" takes no value");
        // The ++i consumes the following word as the value, whatever it looks like, so "--indent
        // 2" skips "2", and a value option that is the last word needs a value.
        if (rule->takes == Takes::Value && equals < 0 && ++i >= words.size())
            return name + QStringLiteral(" needs a value");
    }
    return {};
}

} // namespace

bool isToolkitOption(const QString& word) {
    // QGuiApplication's and QApplication's options, taken with one hyphen or two, "-name value" or
    // "-name=value" (X11's -display and -geometry included).
    static constexpr const char* kNames[] = {
        "platform",        "platformpluginpath",
        "platformtheme",   "plugin",
        "qwindowgeometry", "qwindowicon",
        "qwindowtitle",    "reverse",
        "session",         "display",
        "geometry",        "style",
        "stylesheet",      "widgetcount",
        "qmljsdebugger",   "nograb",
        "dograb",
    };
    // Strips two hyphens or one, so "-display=:0" and "--display" both give "display"; a word
    // without a leading hyphen is never a toolkit option.
    QStringView name(word);
    if (name.startsWith(QLatin1String("--")))
        name = name.mid(2);
    else if (name.startsWith(u'-'))
        name = name.mid(1);
    else
        return false;
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0)
        name = name.left(equals);
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](const char* known) { return name == QLatin1String(known); });
}

Parsed parseArguments(const QStringList& words) {
    Parsed parsed;
    Request& request = parsed.request;

    QCommandLineParser parser;
    // Joined short options such as "-hh" would be taken as "-h -h"; the help check below looks for
    // the exact words, so "-hh" falls through to firstRefusal instead.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options may follow the command and the name path, as in "print a/b/c --indent 1".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    for (const OptionRule& rule : kOptions) {
        QCommandLineOption option{QString(rule.name)};
        if (rule.takes == Takes::Value)
            option.setValueName(QStringLiteral("value"));
        parser.addOption(option);
    }
    // The parser treats its first element as the program name, so a placeholder is put in front of
    // the words.
    const bool understood = parser.parse(QStringList{QStringLiteral("quipstack")} + words);

    // --help or --version, written as a word of its own: answered whatever else the line holds.
    for (const QString& name : parser.optionNames()) {
        const bool isHelp = name == QLatin1String("h") || name == QLatin1String("help");
        if ((isHelp && (words.contains(QLatin1String("-h")) || words.contains(QLatin1String("--help")))) ||
            (name == QLatin1String("version") && words.contains(QLatin1String("--version")))) {
            request.command = isHelp ? Command::Help : Command::Version;
            return parsed;
        }
    }
    // Short options run together ("-hh"), which the parser would take, are refused as the words they are.
    parsed.error = firstRefusal(words);
    // The parser's own text is used only when firstRefusal found nothing to report.
    if (!understood && parsed.error.isEmpty())
        parsed.error = parser.errorText();
    if (!parsed.error.isEmpty())
        return parsed;

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        parsed.error = QStringLiteral("no command given (list, print, check or sync)");
        return parsed;
    }
    // What remains after the command is the optional name path.
    const QString command = positional.takeFirst();
    // The word "help" is treated like --help, with no further checks.
    if (command == QLatin1String("help")) {
        request.command = Command::Help;
        return parsed;
    }
    if (command == QLatin1String("list")) {
        request.command = Command::List;
    } else if (command == QLatin1String("print")) {
        request.command = Command::Print;
    } else {
        parsed.error = QStringLiteral("unknown command ") + quoted(command) +
                       QStringLiteral(" (list, print, check or sync)");
        return parsed;
    }
    const bool print = request.command == Command::Print;

    // In the order typed, each occurrence with its own value: the first fault is the one reported, and a
    // later value wins.
    QHash<QString, qsizetype> seen;
    // optionNames repeats a name once per occurrence, in typed order; seen counts the occurrences
    // so the n-th "--indent" is paired with the n-th indent value. With "--indent 1 --indent 2",
    // level 1 is applied first and then 2, so the later value wins. Options without a value get an
    // empty QString.
    for (const QString& name : parser.optionNames()) {
        const OptionRule* rule = optionRule(name);
        // Help and version have no rule and are skipped.
        if (!rule)
            continue;
        if (!(print ? rule->forPrint : rule->forList)) {
            parsed.error = spelled(rule->name) + QStringLiteral(" is no option of ") + command;
            return parsed;
        }
        const QStringList values = parser.values(name);
        const qsizetype index = seen[name]++;
        parsed.error = apply(*rule, index < values.size() ? values.at(index) : QString(), request);
        if (!parsed.error.isEmpty())
            return parsed;
    }

    // The path must be one word; "print a b" is refused with both words quoted.
    if (positional.size() > 1) {
        parsed.error = QStringLiteral("one name path only, not ") + quoted(positional.join(u' '));
        return parsed;
    }
    if (!positional.isEmpty()) {
        const std::optional<QStringList> names = splitNames(positional.first());
        // list accepts up to two names and print up to three, so "list a/b/c" is a bad path.
        if (!names || names->size() > (print ? 3 : 2)) {
            parsed.error = QStringLiteral("bad name path ") + quoted(positional.first()) +
                           (print ? QStringLiteral(" (CATEGORY/LANGUAGE/OBJECT)")
                                  : QStringLiteral(" (CATEGORY or CATEGORY/LANGUAGE)"));
            return parsed;
        }
        request.names = *names;
    }
    // print needs all three names, so "print a/b" is refused here even though its path split
    // cleanly.
    if (print && request.names.size() != 3) {
        parsed.error = QStringLiteral("print needs CATEGORY/LANGUAGE/OBJECT");
        return parsed;
    }
    return parsed;
}

// %1 is the default library folder, %2 the ending names joined by "|", %3 the indent step, %4 the
// highest indent level, and %5 and %6 the lines that describe check and sync.
QString helpText(const QString& defaultLibrary) {
    const QString endings = output::lineEndingNames(QLatin1String("|"), QLatin1String("|"));
    return QStringLiteral(
               "Usage: quipstack list [CATEGORY[/LANGUAGE]] [--no-separators] [--library DIR]\n"
               "       quipstack print CATEGORY/LANGUAGE/OBJECT [--indent N] [--prefix TEXT]\n"
               "                       [--eol %2] [--merge TEXT|-] [--strict] [--library DIR]\n"
               "       quipstack check [CATEGORY[/LANGUAGE]] [--library DIR] [--quiet]\n"
               "       quipstack sync [--library DIR]\n"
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
               "%5"
               "%6"
               "\n"
               "Names match without regard to letter case; OBJECT is the title as listed or the\n"
               "template's file name. Names are written with control characters and the backslash\n"
               "escaped (\\n \\r \\t \\\\ \\xHH \\uHHHH); list and print take them back in that form.\n"
               "\n"
               "Options:\n"
               "  --library DIR     the library folder (default: %1)\n"
               "  --no-separators   list: leave the separator rows out\n"
               "  --indent N        print: indent every line by %3 x N spaces, N from 0 to %4 (default 0)\n"
               "  --prefix TEXT     print: put TEXT in front of every line, before the indentation\n"
               "  --eol %2  print: the line ending (default lf here; the window starts on the\n"
               "                    platform's own ending, then on the last one chosen)\n"
               "  --merge TEXT      print: the \"Copier + pp\" mode: TEXT takes the place of every\n"
               "                    <Recup /> (without it, every <Recup /> is removed)\n"
               "  --merge -         the same with standard input, at most 32 MiB, decoded as a\n"
               "                    template is: UTF-8 when it is valid UTF-8 (a leading byte order\n"
               "                    mark dropped), otherwise Windows-1252, one character per byte;\n"
               "                    then put in as it is, line breaks included\n"
               "  --strict          print: in a COBOL category, refuse a text whose lines pass\n"
               "                    column 72 or whose indicators left column 7 (status 8);\n"
               "                    without it each such line is a warning on standard error\n"
               "  -h, --help        this help\n"
               "  --version         the version\n"
               "\n"
               "Exit status: 0 done, 1 output not written, 2 bad command or option,\n"
               "3 unknown category, language or object, 4 template not readable,\n"
               "5 library folder missing, 6 standard input over 32 MiB or unreadable (--merge -),\n"
               "7 no display for the window, 8 refused by --strict (COBOL columns),\n"
               "9 problems found (check), 10 the sync could not finish (sync).\n")
        .arg(defaultLibrary, endings, QString::number(output::kIndentStep),
             QString::number(highestIndentLevel()), checkHelpLines(), syncHelpLines());
}

} // namespace cli
