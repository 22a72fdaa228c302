#include "cli/Commands.h"

#include <optional>

#include "cli/ExitStatus.h"
#include "cli/NameMatch.h"
#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "library/SelectorRows.h"
#include "library/ShapedTemplate.h"
#include "library/TemplateText.h"
#include "output/CobolColumns.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"
#include "platform/AppFolder.h"
#include "platform/FolderEntries.h"
#include "platform/StandardStreams.h"
#include "platform/TextFiles.h"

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
    QString root;
    QString category; // folder names, as the file system gives them
    QString language;
    QString languageFolder;
    int status = kDone;
    QString error;

    bool failed(int failure, const QString& message) {
        status = failure;
        error = message;
        return false;
    }

    // Finds `wanted` among the rows a popup would show, as a remembered choice is found.
    bool find(const QString& parent, library::SelectorLevel level, const QString& wanted, const QString& kind,
              const QString& where, QString& found) {
        const library::SelectorRows rows =
            library::selectorRows(platform::folderEntries(parent), level, wanted, true);
        if (rows.rememberedRow < 0)
            return failed(kUnknownName, unknownName(kind, wanted, where, rows.names));
        found = rows.names.at(rows.rememberedRow);
        return true;
    }

    bool to(const Request& request, qsizetype depth) {
        root = request.libraryRoot.isEmpty() ? defaultLibraryRoot() : request.libraryRoot;
        if (!platform::isFolder(root))
            return failed(kNoLibrary, QStringLiteral("no library folder at ") + root);
        if (depth >= 1 && !find(root, library::SelectorLevel::Category, request.names.at(0),
                                QStringLiteral("category"), root, category))
            return false;
        if (depth >= 2) {
            if (!find(platform::childPath(root, category), library::SelectorLevel::Language,
                      request.names.at(1), QStringLiteral("language"), category, language))
                return false;
            languageFolder = platform::childPath(platform::childPath(root, category), language);
        }
        return true;
    }

    QList<library::ObjectRow> objectRows() const {
        if (!library::listsObjects(language))
            return {};
        return library::objectRows(platform::folderEntryNames(languageFolder));
    }
};

bool isSeparator(const library::ObjectRow& row) {
    return library::isSeparatorRowName(row.fileName);
}

// The file name first, then the title as listed, each exactly before letter case is ignored. A
// separator's row text names none of them.
std::optional<library::ObjectRow> findObject(const QList<library::ObjectRow>& rows, const QString& wanted) {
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
    return platform::childPath(platform::applicationFolder(), library::kLibraryFolderName);
}

int runList(const Request& request) {
    Walk walk;
    if (!walk.to(request, request.names.size()))
        return fail(walk.status, walk.error);
    QStringList lines;
    if (request.names.isEmpty()) {
        lines = library::selectorRows(platform::folderEntries(walk.root), library::SelectorLevel::Category,
                                      {}, false)
                    .names;
    } else if (request.names.size() == 1) {
        lines = library::selectorRows(platform::folderEntries(platform::childPath(walk.root, walk.category)),
                                      library::SelectorLevel::Language, {}, false)
                    .names;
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
        QStringList titles;
        for (const library::ObjectRow& row : rows)
            if (!isSeparator(row))
                titles.append(row.text);
        return fail(kUnknownName, unknownName(QStringLiteral("object"), wanted,
                                              walk.category + u'/' + walk.language, titles));
    }
    // The window reads only these names; it copies nothing new for any other entry of the list.
    if (!library::isReadableTemplateName(object->fileName))
        return fail(kUnreadable, QStringLiteral("\"%1\" is no template: only names that begin with F and end "
                                                "in .txt are read")
                                     .arg(object->fileName));
    const QString path = platform::childPath(walk.languageFolder, object->fileName);
    const std::optional<QByteArray> bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
    if (!bytes)
        return fail(kUnreadable, QStringLiteral("cannot read the template ") + path);

    const bool merge = request.mergeText.has_value();
    QString former;
    if (merge)
        former = *request.mergeText == kStandardInput ? QString::fromUtf8(platform::readStandardInput())
                                                      : *request.mergeText;
    const QString head =
        output::lineHead(request.indentLevel, request.prefix.has_value(), request.prefix.value_or(QString()));
    const library::ShapedTemplate text = library::shapeTemplate(*bytes, head);
    // The window's COBOL guard, on the template's own lines: one warning each, or a refusal.
    if (library::wantsCobolRuler(walk.category)) {
        const QString plain = output::clipboardTextFor(text.toPaste, output::LineEnding::LF, false, {});
        const QList<output::CobolColumnFault> faults = output::cobolColumnFaults(plain, head.size());
        for (const output::CobolColumnFault& fault : faults)
            platform::writeErrorLine(QStringLiteral("quipstack: ") + output::cobolFaultLine(fault));
        if (request.strict && !faults.isEmpty())
            return fail(kColumnGuard, QStringLiteral("refused (--strict): %1 line(s) would compile otherwise "
                                                     "than written")
                                          .arg(faults.size()));
    }
    return writeOut(output::clipboardTextFor(text.toPaste, request.lineEnding, merge, former));
}

} // namespace cli
