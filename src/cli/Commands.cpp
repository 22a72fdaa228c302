/*
 * runList and runPrint share Walk, which opens the library and follows the request's names down to
 * a category and a language, recording a status and a message at the first failure. list prints
 * the category names, the language names or the object rows, depending on how many names were
 * typed. print finds one object by its file name or its title, refuses separators and unread
 * templates, and reads the template with the line head built from the indent and prefix options.
 * It then writes the clipboard text for the chosen line ending, merged with former text when the
 * merge mode is on.
 */
#include "cli/Commands.h"

#include <optional>

#include "cli/ExitStatus.h"
#include "cli/NameMatch.h"
#include "library/ObjectNames.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"
#include "platform/StandardStreams.h"
#include "store/Library.h"

namespace cli {

namespace {

int fail(int status, const QString& message) {
    platform::writeErrorLine(QStringLiteral("quipstack: ") + message);
    return status;
}

QString unknownName(const QString& kind, const QString& wanted, const QString& where,
                    const QStringList& names) {
    const QString line = QStringLiteral("no %1 \"%2\" in %3").arg(kind, wanted, where);
    if (names.isEmpty())
        return line + QStringLiteral(", which has none");
    return line + QStringLiteral("; closest: ") + closestNames(names, wanted).join(QLatin1String(", "));
}

// The library as the window's popups and list show it, walked down by the names of a request.
struct Walk {
    // The empty root is only a placeholder: to() replaces the library before it is used.
    store::Library library{QString()};
    QString category; // folder names, as the file system gives them
    QString language;
    int status = kDone;
    QString error;

    // Always returns false, so a caller can write "return failed(...)" in one step.
    bool failed(int failure, const QString& message) {
        status = failure;
        error = message;
        return false;
    }

    // Finds `wanted` among the rows a popup would show, as a remembered choice is found.
    bool find(const library::SelectorRows& rows, const QString& wanted, const QString& kind,
              const QString& where, QString& found) {
        if (rows.rememberedRow < 0)
            return failed(kUnknownName, unknownName(kind, wanted, where, rows.names));
        found = rows.names.at(rows.rememberedRow);
        return true;
    }

    // depth 0 checks only the root, 1 also resolves the category, and 2 or more also resolves the
    // language; the request must hold at least min(depth, 2) names. Each found name is the row's
    // spelling, and the language lookup uses that spelling of the category.
    bool to(const Request& request, qsizetype depth) {
        library = store::Library(request.libraryRoot.isEmpty() ? defaultLibraryRoot() : request.libraryRoot);
        const QString& root = library.root();
        if (!library.rootIsFolder())
            return failed(kNoLibrary, QStringLiteral("no library folder at ") + root);
        if (depth >= 1 && !find(library.categories(request.names.at(0), true), request.names.at(0),
                                QStringLiteral("category"), root, category))
            return false;
        if (depth >= 2 && !find(library.languages(category, request.names.at(1), true), request.names.at(1),
                                QStringLiteral("language"), category, language))
            return false;
        return true;
    }

    QList<library::ObjectRow> objectRows() const { return library.objects(category, language).rows; }
};

bool isSeparator(const library::ObjectRow& row) {
    return row.kind == library::RowKind::Separator;
}

// The file name first, then the title as listed, each exactly before letter case is ignored. A
// separator's row text names none of them.
std::optional<library::ObjectRow> findObject(const QList<library::ObjectRow>& rows, const QString& wanted) {
    // Exact matches in every row win over letter-case-free ones, and within each pass a file name
    // beats a title. Example: wanting "fa.txt", a row whose title is exactly "fa.txt" wins over a
    // row whose file is "Fa.txt".
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const library::ObjectRow& row : rows)
            if (row.fileName.compare(wanted, cs) == 0)
                return row;
        for (const library::ObjectRow& row : rows)
            if (!isSeparator(row) && row.text.compare(wanted, cs) == 0)
                return row;
    }
    return std::nullopt;
}

int writeOut(const QString& text) {
    if (!platform::writeStandardOutput(text.toUtf8()))
        return fail(kOutputFailed, QStringLiteral("cannot write to standard output"));
    return kDone;
}

} // namespace

QString defaultLibraryRoot() {
    return store::defaultLibraryRoot();
}

int runList(const Request& request) {
    Walk walk;
    if (!walk.to(request, request.names.size()))
        return fail(walk.status, walk.error);
    QStringList lines;
    // No name lists the categories, one lists that category's languages, and two or more list the
    // object rows. Separators are listed too, unless noSeparators is set.
    if (request.names.isEmpty()) {
        lines = walk.library.categories().names;
    } else if (request.names.size() == 1) {
        lines = walk.library.languages(walk.category).names;
    } else {
        for (const library::ObjectRow& row : walk.objectRows())
            if (!(request.noSeparators && isSeparator(row)))
                lines.append(row.text);
    }
    QString text;
    for (const QString& line : std::as_const(lines))
        text += line + u'\n';
    return writeOut(text);
}

int runPrint(const Request& request) {
    Walk walk;
    if (!walk.to(request, 2))
        return fail(walk.status, walk.error);
    const QList<library::ObjectRow> rows = walk.objectRows();
    const QString& wanted = request.names.at(2);
    const std::optional<library::ObjectRow> object = findObject(rows, wanted);
    if (!object) {
        // Only titles are offered as close names: a separator could never be printed.
        QStringList titles;
        for (const library::ObjectRow& row : rows)
            if (!isSeparator(row))
                titles.append(row.text);
        return fail(kUnknownName, unknownName(QStringLiteral("object"), wanted,
                                              walk.category + u'/' + walk.language, titles));
    }
    // A separator is no object: the window's list passes over it.
    if (isSeparator(*object))
        return fail(kUnreadable,
                    QStringLiteral("\"%1\" is a separator, not a template").arg(object->fileName));
    // The head is built before the read because the store's read takes it as an argument.
    const QString head =
        output::lineHead(request.indentLevel, request.prefix.has_value(), request.prefix.value_or(QString()));
    const store::TemplateRead read = walk.library.read(walk.category, walk.language, object->fileName, head);
    // The window reads only names that begin with F and end in .txt; it copies nothing for any other entry.
    if (read.failure == store::ReadFailure::RefusedName)
        return fail(kUnreadable, QStringLiteral("\"%1\" is no template: only names that begin with F and end "
                                                "in .txt are read")
                                     .arg(object->fileName));
    if (!read.ok())
        return fail(kUnreadable, QStringLiteral("cannot read the template ") +
                                     walk.library.languagePath(walk.category, walk.language) + u'/' +
                                     object->fileName);

    // In merge mode, the text kStandardInput ("-") means that the former text is read from
    // standard input; any other text is used as it stands.
    const bool merge = request.mergeText.has_value();
    QString former;
    if (merge)
        former = *request.mergeText == kStandardInput ? QString::fromUtf8(platform::readStandardInput())
                                                      : *request.mergeText;
    return writeOut(output::clipboardTextFor(read.text.toPaste, request.lineEnding, merge, former));
}

} // namespace cli
