/*
 * Qt Test cases that pin the rules of the template library: how folder entries become list rows
 * with titles, separators and refusals, how names sort, how the window title and the folder
 * holding an app bundle are derived, and how template bytes are decoded, line breaks unified and
 * placeholders filled. Most cases are data-driven: each X_data slot builds a table of named rows,
 * and X fetches its columns with QFETCH, so a case is added by adding a row. Several tests set a
 * fast function against a plain composition of simpler ones, such as objectNameLess and
 * sortObjectNames against QString::compare with case folding, or shapedTemplateText against
 * templateText followed by prependToEveryLine. In those tests the plain form is the specification
 * the fast form must match. The tests share no state; each builds its input and calls the library
 * functions directly.
 */
#include <QStringDecoder>
#include <QtTest>

#include "library/BundleFolder.h"
#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "library/Placeholders.h"
#include "library/SelectorRows.h"
#include "library/TemplateText.h"
#include "library/Windows1252.h"
#include "output/Shaping.h"

using library::ObjectRow;

// Qt Test runs each private slot in declaration order; a slot ending in _data supplies the rows
// for the slot of the same name without the suffix, which then runs once per row.
class LibraryRules : public QObject {
    Q_OBJECT
private slots:
    void objectRows_data();
    void objectRows();
    void rowKinds_data();
    void rowKinds();
    void sortIgnoresCaseAndBreaksTiesByCodePoint();
    void sortOrderIsQtsCaseFolding_data();
    void sortOrderIsQtsCaseFolding();
    void longListSortIsQtsCaseFolding();
    void titleAfterReading_data();
    void titleAfterReading();
    void readableNames_data();
    void readableNames();
    void libraryEntries();
    void bundleHolderFolder_data();
    void bundleHolderFolder();
    void selectorRows_data();
    void selectorRows();
    void decodesEveryByteAsCodePage1252();
    void templateEncodings_data();
    void templateEncodings();
    void templateTextIsTheSameWhateverTheLineBreaks();
    void placeholdersInAnyCaseEveryOccurrence();
    void tagsBackToBackStayWithinTheBound_data();
    void tagsBackToBackStayWithinTheBound();
    void fuzzDictionaryListsEveryTag();
    void onePassShapingEqualsShapingTheText_data();
    void onePassShapingEqualsShapingTheText();
};

// Each row gives directory entries in arbitrary order and the rows objectRows must return, in
// order.
void LibraryRules::objectRows_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<ObjectRow>>("rows");
    // Separator rows carry kSeparatorRowText as their text, not their own hyphens.
    const QString sep = library::kSeparatorRowText;
    // Text and file name; the kind of each row is rowKinds()'s table.
    const auto row = [](const QString& text, const QString& fileName) {
        return ObjectRow{text, fileName, {}, {}};
    };
    // Rows come out sorted by file name, so F100 precedes F200 although its title Zeta would sort
    // after Alpha.
    QTest::newRow("the key decides, not the title")
        << QStringList{"F200-Alpha.txt", "F100-Zeta.txt"}
        << QList<ObjectRow>{row("Zeta", "F100-Zeta.txt"), row("Alpha", "F200-Alpha.txt")};
    // The hyphen in fifth position counts among the eight: F050 plus eight hyphens and .txt is a
    // separator, while F060 with seven keeps an ordinary title, the six hyphens left once the
    // first five and last four characters are dropped.
    QTest::newRow("eight hyphens make a separator, seven do not")
        << QStringList{"F060-------.txt", "F050--------.txt"}
        << QList<ObjectRow>{row(sep, "F050--------.txt"), row("------", "F060-------.txt")};
    // The title is the name minus its first five and last four characters, whether or not those
    // four are an extension, so F030-Divers keeps Di.
    QTest::newRow("a folder named like a template loses its last four characters")
        << QStringList{"F030-Divers"} << QList<ObjectRow>{row("Di", "F030-Divers")};
    // Nine characters minus the five-character key and the four-character tail leave an empty
    // title.
    QTest::newRow("nine characters give an empty row")
        << QStringList{"F010-.txt"} << QList<ObjectRow>{row("", "F010-.txt")};
    // F010- and F010-a have five and six characters; the title length clamps at zero instead of
    // going negative, while F01- has no hyphen fifth and is dropped.
    QTest::newRow("shorter than nine gives an empty row, not a crash")
        << QStringList{"F01-", "F010-", "F010-a"} << QList<ObjectRow>{row("", "F010-"), row("", "F010-a")};
    // Listing needs only a hyphen as the fifth character, not a leading F, so 0010-Essai.txt is
    // listed while the empty name, README and the underscore name are not.
    QTest::newRow("no hyphen in fifth position is not listed")
        << QStringList{".DS_Store", "F010_Essai.txt", "README", "", "0010-Essai.txt"}
        << QList<ObjectRow>{row("Essai", "0010-Essai.txt")};
    QTest::newRow("any extension is dropped, accents kept")
        << QStringList{"F010-Lecture fichier.txt", "F020-Évaluer.cbl"}
        << QList<ObjectRow>{row("Lecture fichier", "F010-Lecture fichier.txt"),
                            row("Évaluer", "F020-Évaluer.cbl")};
    // A character outside the Basic Multilingual Plane is one character, though it takes two UTF-16 units.
    QTest::newRow("emoji in the key: hyphen still fifth")
        << QStringList{"F0\U0001F6001-Titre.txt"}
        << QList<ObjectRow>{row("Titre", "F0\U0001F6001-Titre.txt")};
    // Dropping the last four UTF-16 units would leave Titre. with its dot, since .tx plus the
    // emoji is four characters but five units.
    QTest::newRow("emoji in the extension: title still ends before it")
        << QStringList{"F010-Titre.tx\U0001F600"}
        << QList<ObjectRow>{row("Titre", "F010-Titre.tx\U0001F600")};
    QTest::newRow("emoji in the title kept whole")
        << QStringList{"F010-\U0001F4BE Sauver.txt"}
        << QList<ObjectRow>{row("\U0001F4BE Sauver", "F010-\U0001F4BE Sauver.txt")};
    // F, an emoji, 0 and 1 are four code points, so the hyphens start fifth and all eight of them
    // make a separator.
    QTest::newRow("emoji key before eight hyphens: separator")
        << QStringList{"F\U0001F60001--------.txt"}
        << QList<ObjectRow>{row(sep, "F\U0001F60001--------.txt")};
}

void LibraryRules::objectRows() {
    QFETCH(QStringList, entries);
    QFETCH(QList<ObjectRow>, rows);
    const QList<ObjectRow> got = library::objectRows(entries);
    // Sizes are compared first so the index loop cannot read past the end of either list.
    QCOMPARE(got.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(got[i].text, rows[i].text);
        QCOMPARE(got[i].fileName, rows[i].fileName);
    }
}

void LibraryRules::rowKinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<library::RowKind>("kind");
    QTest::addColumn<QString>("refusal");
    using library::RowKind;
    QTest::newRow("template") << "F010-Lecture.txt" << RowKind::Template << "";
    // Lower-case f and upper-case TXT still pass: both checks ignore letter case.
    QTest::newRow("letter case ignored") << "f010-Lecture.TXT" << RowKind::Template << "";
    // A separator is recognised before the F and .txt checks, so G050 with no extension is a
    // separator and carries no refusal.
    QTest::newRow("separator, whatever its extension") << "G050--------" << RowKind::Separator << "";
    // The refusal names each failed condition; when both fail they are joined into one message.
    QTest::newRow("no F") << "G070-Pas F.txt" << RowKind::Refused << "Non lu : le nom ne commence pas par F";
    QTest::newRow("no extension") << "F080-Sans extension" << RowKind::Refused
                                  << "Non lu : le nom ne finit pas par .txt";
    QTest::newRow("another extension")
        << "F110-Texte.md" << RowKind::Refused << "Non lu : le nom ne finit pas par .txt";
    QTest::newRow("neither") << "0010-Essai.cbl" << RowKind::Refused
                             << "Non lu : le nom ne commence pas par F et ne finit pas par .txt";
}

// A row is a template exactly when the reader reads its name.
void LibraryRules::rowKinds() {
    QFETCH(QString, name);
    QFETCH(library::RowKind, kind);
    QFETCH(QString, refusal);
    const QList<ObjectRow> rows = library::objectRows({name});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, kind);
    QCOMPARE(rows[0].refusal, refusal);
    // Separators are left out because a separator row says nothing about whether its name would be
    // read; for every other row the list's verdict and isReadableTemplateName must agree.
    if (kind != library::RowKind::Separator)
        QCOMPARE(library::isReadableTemplateName(name), kind == library::RowKind::Template);
}

void LibraryRules::sortIgnoresCaseAndBreaksTiesByCodePoint() {
    const QStringList entries{"f200-b.txt", "F100-x.txt", "F200-B.txt", "F200-a.txt"};
    QStringList order;
    for (const ObjectRow& row : library::objectRows(entries))
        order << row.fileName;
    // F200-a precedes F200-B because a folds below b; F200-B precedes f200-b because, once folded
    // they are equal, and F has the lower code unit.
    QCOMPARE(order, (QStringList{"F100-x.txt", "F200-a.txt", "F200-B.txt", "f200-b.txt"}));
}

void LibraryRules::sortOrderIsQtsCaseFolding_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("letter case") << "F010-abc.txt"
                                 << "f010-ABD.txt";
    QTest::newRow("same but for case") << "F010-Abc.txt"
                                       << "F010-aBc.txt";
    // Underscore lies between Z and a in ASCII, so its place against A depends on which way case
    // folding maps letters; this row pins Qt's direction.
    QTest::newRow("punctuation between Z and a") << "F010-_x.txt"
                                                 << "F010-Ax.txt";
    QTest::newRow("bracket and backquote") << "F010-[.txt"
                                           << "F010-`.txt";
    // A name that is a prefix of the other must sort first once folded, so F1 precedes f10.
    QTest::newRow("a prefix") << "F1"
                              << "f10";
    QTest::newRow("digits") << "F009-x"
                            << "F010-x";
    QTest::newRow("accented capital") << "F010-École.txt"
                                      << "F010-ecole.txt";
    QTest::newRow("accent against the next letter") << "F010-é.txt"
                                                    << "F010-F.txt";
    // The Kelvin sign is a non-ASCII capital whose folded form is an ASCII letter, so a fold
    // limited to ASCII would misplace it against k and L.
    QTest::newRow("Kelvin sign") << "F010-K.txt"
                                 << "F010-k.txt";
    QTest::newRow("Kelvin sign against l") << "F010-K.txt"
                                           << "F010-L.txt";
    QTest::newRow("sharp s") << "F010-ß.txt"
                             << "F010-ss.txt";
    QTest::newRow("outside the BMP") << "F010-😀.txt"
                                     << "F010-a.txt";
    QTest::newRow("outside the BMP, both") << "F010-😀.txt"
                                           << "F010-😁.txt";
    // Folded, a precedes b, so this row fails any order that lets the raw case of B or the later é
    // decide.
    QTest::newRow("ASCII difference before an accent") << "F010-aé.txt"
                                                       << "F010-Bé.txt";
    // The empty name must compare below any non-empty one.
    QTest::newRow("empty") << ""
                           << "F";
}

void LibraryRules::sortOrderIsQtsCaseFolding() {
    // The order as Qt folds case, ties broken by code unit: the rule the sort must keep, however fast.
    QFETCH(QString, a);
    QFETCH(QString, b);
    const auto plainLess = [](const QString& x, const QString& y) {
        const int folded = QString::compare(x, y, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : x < y;
    };
    QCOMPARE(library::objectNameLess(a, b), plainLess(a, b));
    QCOMPARE(library::objectNameLess(b, a), plainLess(b, a));
    // A name is never less than itself, which std::sort requires of its comparator.
    QCOMPARE(library::objectNameLess(a, a), false);
    // The long lists' sort (folded keys for ASCII names) keeps the same order, whichever comes first.
    const QStringList inOrder = plainLess(b, a) ? QStringList{b, a} : QStringList{a, b};
    // names is taken by value so each starting order is sorted in its own copy.
    for (QStringList names : {QStringList{a, b}, QStringList{b, a}}) {
        library::sortObjectNames(names);
        QCOMPARE(names, inOrder);
    }
}

void LibraryRules::longListSortIsQtsCaseFolding() {
    // Every name of the table above together, ASCII and not, in several starting orders.
    QStringList names;
    const QStringList table{"F010-abc.txt",
                            "f010-ABD.txt",
                            "F010-Abc.txt",
                            "F010-aBc.txt",
                            "F010-_x.txt",
                            "F010-Ax.txt",
                            "F010-[.txt",
                            "F010-`.txt",
                            "F1",
                            "f10",
                            "F009-x",
                            "F010-x",
                            "F010-École.txt",
                            "F010-ecole.txt",
                            "F010-é.txt",
                            "F010-F.txt",
                            "F010-\u212A.txt",
                            "F010-k.txt",
                            "F010-L.txt",
                            "F010-ß.txt",
                            "F010-ss.txt",
                            "F010-😀.txt",
                            "F010-😁.txt",
                            "F010-a.txt",
                            "F010-aé.txt",
                            "F010-Bé.txt",
                            "",
                            "F",
                            "F010-ABC.txt",
                            "f010-abc.txt"};
    const auto plainLess = [](const QString& x, const QString& y) {
        const int folded = QString::compare(x, y, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : x < y;
    };
    // The expected order is the plain comparator's sort of the whole table, including names
    // objectRows would not list.
    QStringList expected = table;
    std::sort(expected.begin(), expected.end(), plainLess);
    QStringList listedInOrder;
    // Filtering after sorting keeps relative order, so listedInOrder is what objectRows should
    // yield from any starting order.
    std::copy_if(expected.cbegin(), expected.cend(), std::back_inserter(listedInOrder),
                 library::isListedName);
    // With 30 names and a step of 7 the table is rotated by 0, 7, 14, 21 and 28; each rotation is
    // sorted, then the sorted list is reversed and sorted again.
    for (qsizetype shift = 0; shift < table.size(); shift += 7) {
        names = table.mid(shift) + table.mid(0, shift);
        // The list's rows: the listed names only, in the same order.
        QStringList rowNames;
        for (const ObjectRow& row : library::objectRows(names))
            rowNames.append(row.fileName);
        QCOMPARE(rowNames, listedInOrder);
        library::sortObjectNames(names);
        QCOMPARE(names, expected);
        // Reversing the sorted list feeds the sort a strictly descending input.
        std::reverse(names.begin(), names.end());
        library::sortObjectNames(names);
        QCOMPARE(names, expected);
    }
}

void LibraryRules::titleAfterReading_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("object") << "F010-Lecture fichier.txt"
                            << "Q 1 : Lecture fichier";
    // Here nine hyphens in all make a separator, and the result is then the base title alone, with
    // no colon.
    QTest::newRow("nine hyphens: separator") << "F050---------.txt"
                                             << "Q 1";
    // objectRows_data lists this same name as a separator; this function needs one hyphen more
    // before it drops the title, so seven hyphens are shown.
    QTest::newRow("eight hyphens: seven shown") << "F050--------.txt"
                                                << "Q 1 : -------";
    // An empty title still gets the colon and space.
    QTest::newRow("nine characters") << "F010-.txt"
                                     << "Q 1 : ";
    // F.txt is shorter than nine characters; the title clamps to empty instead of failing.
    QTest::newRow("short name") << "F.txt"
                                << "Q 1 : ";
    // F and three emoji are four code points, so Titre starts after the hyphen in fifth position.
    QTest::newRow("emoji in the key") << "F\U0001F600\U0001F600\U0001F600-Titre.txt"
                                      << "Q 1 : Titre";
    QTest::newRow("emoji before nine hyphens: separator") << "F01\U0001F600---------.txt"
                                                          << "Q 1";
}

void LibraryRules::titleAfterReading() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    // The result is the given base title, followed by a colon and the row's title unless the name
    // is a separator.
    QCOMPARE(library::windowTitleAfterReading("Q 1", name), title);
}

void LibraryRules::readableNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::newRow("template") << "F010-A.txt" << true;
    QTest::newRow("letter case ignored") << "f010-A.TXT" << true;
    // Reading, unlike listing, requires a leading F and a .txt ending, so 0010-Essai.txt is
    // refused here though objectRows lists it.
    QTest::newRow("digit first") << "0010-Essai.txt" << false;
    QTest::newRow("other extension") << "F010-A.cbl" << false;
    QTest::newRow("empty") << "" << false;
}

void LibraryRules::readableNames() {
    QFETCH(QString, name);
    QFETCH(bool, readable);
    QCOMPARE(library::isReadableTemplateName(name), readable);
}

void LibraryRules::libraryEntries() {
    // Categories take folders not starting with a dot; languages also take dot folders; neither
    // takes a file.
    QVERIFY(library::isCategoryEntry("Cobol", true));
    QVERIFY(!library::isCategoryEntry(".svn", true));
    QVERIFY(!library::isCategoryEntry("notes.txt", false));
    QVERIFY(library::isLanguageEntry(".hidden", true));
    QVERIFY(!library::isLanguageEntry("IBM.txt", false));
    // Cobol is matched in any case anywhere in the name, as COBOL 85 and MicroCobol show, but not
    // when a space splits it.
    for (const char* ruler : {"Cobol", "COBOL 85", "MicroCobol"})
        QVERIFY2(library::wantsCobolRuler(ruler), ruler);
    for (const char* plain : {"Scripts", "Web", "Cob ol"})
        QVERIFY2(!library::wantsCobolRuler(plain), plain);
}

void LibraryRules::bundleHolderFolder_data() {
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<QString>("applicationFolder");
    // When the path ends in a name.app/Contents/MacOS chain, the result is the folder holding the
    // .app; any other path comes back unchanged.
    QTest::newRow("inside a bundle") << "/Applications/Outils/Quipstack.app/Contents/MacOS"
                                     << "/Applications/Outils";
    QTest::newRow("a trailing slash") << "/Apps/Q.app/Contents/MacOS/"
                                      << "/Apps";
    // A bundle directly under the root gives / rather than an empty string.
    QTest::newRow("a bundle at the root") << "/Q.app/Contents/MacOS"
                                          << "/";
    QTest::newRow("a plain folder") << "/usr/lib/quipstack"
                                    << "/usr/lib/quipstack";
    QTest::newRow("MacOS outside a bundle") << "/Users/a/Contents/MacOS"
                                            << "/Users/a/Contents/MacOS";
    // A component that is only .app has no name before the extension and is not taken as a bundle.
    QTest::newRow("a folder named only .app") << "/x/.app/Contents/MacOS"
                                              << "/x/.app/Contents/MacOS";
    // Contents and MacOS must match exactly in case; a lower-case path is returned as given.
    QTest::newRow("letter case is the file system's") << "/Apps/Q.app/contents/macos"
                                                      << "/Apps/Q.app/contents/macos";
    QTest::newRow("accents and spaces") << "/Mes outils/Éditeur.app/Contents/MacOS"
                                        << "/Mes outils";
}

void LibraryRules::bundleHolderFolder() {
    QFETCH(QString, executableFolder);
    QFETCH(QString, applicationFolder);
    QCOMPARE(library::bundleHolderFolder(executableFolder), applicationFolder);
}

using library::FolderEntry;
using library::SelectorLevel;

void LibraryRules::selectorRows_data() {
    QTest::addColumn<QList<FolderEntry>>("entries");
    QTest::addColumn<SelectorLevel>("level");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<bool>("mayRestore");
    QTest::addColumn<QStringList>("names");
    // -1 means no row to restore: the name is gone, restoring is not allowed, the remembered entry
    // was filtered out as a file, the name is empty, or there are no entries.
    QTest::addColumn<int>("rememberedRow");
    // Builds folder entries; the bool in each entry is true for folders and false for files.
    const auto folders = [](const QStringList& names) {
        QList<FolderEntry> entries;
        for (const QString& name : names)
            entries.append({name, true});
        return entries;
    };
    // Sorting follows the object-name rule: ada, then COBOL before Cobol by code unit, then
    // scripts and Zos.
    QTest::newRow("sorted, case ignored, code point breaks ties")
        << folders({"scripts", "Cobol", "COBOL", "ada", "Zos"}) << SelectorLevel::Category << QString()
        << true << QStringList{"ada", "COBOL", "Cobol", "scripts", "Zos"} << -1;
    QTest::newRow("categories skip files and hidden folders")
        << QList<FolderEntry>{{"notes.txt", false}, {".svn", true}, {"Scripts", true}, {"Cobol", true}}
        << SelectorLevel::Category << QString() << true << QStringList{"Cobol", "Scripts"} << -1;
    QTest::newRow("languages keep hidden folders, skip files")
        << QList<FolderEntry>{{"IBM", true}, {"file.txt", false}, {".hidden", true}}
        << SelectorLevel::Language << QString() << true << QStringList{".hidden", "IBM"} << -1;
    // WEB matches Web without regard to case, and the row is its index after sorting, 2, not its
    // place in the input.
    QTest::newRow("remembered without case, row after sorting")
        << folders({"Scripts", "Cobol", "Web"}) << SelectorLevel::Category << "WEB" << true
        << QStringList{"Cobol", "Scripts", "Web"} << 2;
    // With several case-insensitive matches the exact spelling is chosen: cobol is row 2, after
    // COBOL and Cobol.
    QTest::newRow("exact spelling wins over a case-insensitive match")
        << folders({"cobol", "Cobol", "COBOL"}) << SelectorLevel::Category << "cobol" << true
        << QStringList{"COBOL", "Cobol", "cobol"} << 2;
    QTest::newRow("remembered in row 0") << folders({"Batch", "Autre"}) << SelectorLevel::Language << "autre"
                                         << true << QStringList{"Autre", "Batch"} << 0;
    QTest::newRow("remembered gone") << folders({"Batch"}) << SelectorLevel::Language << "Fichiers" << true
                                     << QStringList{"Batch"} << -1;
    QTest::newRow("remembered but not to be restored")
        << folders({"Batch"}) << SelectorLevel::Language << "Batch" << false << QStringList{"Batch"} << -1;
    QTest::newRow("a remembered file is not a category")
        << QList<FolderEntry>{{"notes", false}, {"Cobol", true}} << SelectorLevel::Category << "notes" << true
        << QStringList{"Cobol"} << -1;
    QTest::newRow("empty remembered name matches nothing")
        << folders({"A"}) << SelectorLevel::Category << QString() << true << QStringList{"A"} << -1;
    QTest::newRow("no entries") << QList<FolderEntry>{} << SelectorLevel::Category << "A" << true
                                << QStringList{} << -1;
}

void LibraryRules::selectorRows() {
    QFETCH(QList<FolderEntry>, entries);
    QFETCH(SelectorLevel, level);
    QFETCH(QString, remembered);
    QFETCH(bool, mayRestore);
    QFETCH(QStringList, names);
    QFETCH(int, rememberedRow);
    const library::SelectorRows rows = library::selectorRows(entries, level, remembered, mayRestore);
    QCOMPARE(rows.names, names);
    QCOMPARE(rows.rememberedRow, rememberedRow);
}

void LibraryRules::decodesEveryByteAsCodePage1252() {
    // All 256 byte values in order, so each index of the decoded string equals its byte.
    QByteArray all(256, 0);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = library::decodeWindows1252(all);
    // One character per byte: no byte is dropped or merged.
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x92), QChar(0x2019));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    // The five bytes that code page 1252 leaves undefined map to the code point of the same value.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text.at(undefined), QChar(undefined));
    QCOMPARE(text.at(0xE9), QChar(0xE9));

    // Qt's own decoder, when built in, is the reference for the whole table; without it the test
    // skips only after the explicit checks above have passed.
    QStringDecoder reference("windows-1252");
    if (!reference.isValid())
        QSKIP("this Qt has no code page 1252 decoder to compare with");
    QCOMPARE(text, QString(reference.decode(all)));
}

void LibraryRules::templateEncodings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    // A mark, then valid UTF-8; the same bytes without the mark; bytes that are no valid UTF-8; ASCII.
    QTest::newRow("mark, UTF-8") << QByteArray("\xEF\xBB\xBF"
                                               "Cr\xC3\xA9\xC3\xA9 \xE2\x82\xAC\r\n")
                                 << QStringLiteral("Cr\u00E9\u00E9 \u20AC\r");
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << QString();
    // Placeholders are filled after decoding, so <User> becomes U19xxx.
    QTest::newRow("mark, ASCII") << QByteArray("\xEF\xBB\xBF<User>") << QStringLiteral("U19xxx");
    // Only the first mark is stripped; a second one stays as U+FEFF.
    QTest::newRow("mark, a second mark is a character")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx");
    // With a mark the file stays UTF-8, and an invalid byte becomes U+FFFD instead of switching
    // the encoding.
    QTest::newRow("mark, then an invalid byte") << QByteArray("\xEF\xBB\xBF"
                                                              "a\xE9"
                                                              "b")
                                                << QStringLiteral("a\uFFFDb");
    // Without a mark, text that is valid UTF-8 throughout, emoji included, is read as UTF-8, and a
    // lone LF becomes CR.
    QTest::newRow("valid UTF-8 without mark")
        << QByteArray("Cr\xC3\xA9\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n<User>")
        << QStringLiteral("Cr\u00E9\u00E9 \u20AC \U0001F600\rU19xxx");
    // Tag matching folds case the Unicode way, under which the long s matches s, so <Uſer> is
    // filled too.
    QTest::newRow("UTF-8 long s folds to s") << QByteArray("<U\xC5\xBF"
                                                           "er> \xC3\xA9")
                                             << QStringLiteral("U19xxx \u00E9");
    // Without a mark, a single invalid byte switches the whole file to code page 1252, so each
    // earlier valid pair decodes as two characters.
    QTest::newRow("one invalid byte makes it all code page 1252")
        << QByteArray("Cr\xC3\xA9\xC3\xA9 \xE9") << QStringLiteral("Cr\u00C3\u00A9\u00C3\u00A9 \u00E9");
    // A lead byte whose continuation is cut off at the end also counts as invalid.
    QTest::newRow("a cut sequence at the end") << QByteArray("abc\xC3") << QStringLiteral("abc\u00C3");
    // An overlong two-byte form is rejected as UTF-8, so both bytes are read as code page 1252
    // characters.
    QTest::newRow("an overlong form is no UTF-8") << QByteArray("\xC0\xAF") << QStringLiteral("\u00C0\u00AF");
    // ASCII decodes the same either way; only the line break changes.
    QTest::newRow("pure ASCII") << QByteArray("MOVE A TO B.\r\n") << QStringLiteral("MOVE A TO B.\r");
    QByteArray high;
    QString highText;
    // The expected text for 0x80 to 0x9F is built from windows1252Char itself, so this row checks
    // that the file-level decoding agrees with the per-byte table.
    for (int b = 0x80; b <= 0x9F; ++b) {
        high += char(b);
        highText += library::windows1252Char(b);
    }
    QTest::newRow("Windows-1252 bytes 0x80 to 0x9F") << high << highText;
    QTest::newRow("euro and right quote in code page 1252")
        << QByteArray("'\x80 \x92'") << QStringLiteral("'\u20AC \u2019'");
}

// Each case through both entries of the pipeline, with and without a head.
void LibraryRules::templateEncodings() {
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QCOMPARE(library::templateText(file), text);
    // The one-pass shapedTemplateText must equal decoding the whole file first and then putting
    // the head before every line.
    QCOMPARE(library::shapedTemplateText(file, QStringLiteral(") ")), output::prependToEveryLine(text, ") "));
}

void LibraryRules::templateTextIsTheSameWhateverTheLineBreaks() {
    const QString expected = QStringLiteral("A\r\rB\r");
    // CR LF, LF and CR, alone or mixed in one file, each count as one break and become CR, so
    // every file here gives the same text.
    for (const QByteArray& file : {QByteArray("A\r\n\r\nB\r\n"), QByteArray("A\n\nB\n"),
                                   QByteArray("A\r\rB\r"), QByteArray("A\r\n\nB\r")})
        QCOMPARE(library::templateText(file), expected);
    // No break is added at the end.
    QCOMPARE(library::templateText("no final break"), QStringLiteral("no final break"));
    // An empty file gives an empty string.
    QCOMPARE(library::templateText(""), QString());
}

void LibraryRules::placeholdersInAnyCaseEveryOccurrence() {
    // Every <User> is filled whatever its letter case, including tags with nothing between them.
    QCOMPARE(library::templateText("<user> <USER> <User><uSeR>"),
             QStringLiteral("U19xxx U19xxx U19xxxU19xxx"));
    // <Recup /> with its space is shown as four question marks in any case; <Recup/> without the
    // space is not that tag and stays.
    QCOMPARE(library::withRecupShown("a<Recup />b<RECUP />c<Recup/>"), QStringLiteral("a????b????c<Recup/>"));
    // The display's form from the UTF-8 text to copy: the same tags; without any, the same bytes, not a copy.
    QCOMPARE(library::withRecupShownUtf8("\xc3\xa9<Recup />b<rEcUp />c<Recup/><Recup /"),
             QByteArray("\xc3\xa9????b????c<Recup/><Recup /"));
    // Adjacent tags are each replaced, and no character between them is lost.
    QCOMPARE(library::withRecupShownUtf8("<Recup /><Recup />"), QByteArray("????????"));
    const QByteArray plain = QByteArray("A\rB <User> <Recup/>");
    // plain holds only <User> and a <Recup/> without the space, neither of which this function
    // replaces, so the returned array must point at the input's own data.
    QCOMPARE(library::withRecupShownUtf8(plain).constData(), plain.constData());
}

void LibraryRules::tagsBackToBackStayWithinTheBound_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("head");
    // Four rows for each placeholder: the tag 4000 times with no head; in upper case with a break
    // after each and a three-character head; in the long-s spelling; and a run ending in a tag cut
    // one byte short.
    for (const library::Placeholder& p : library::kPlaceholders) {
        const QByteArray tag(p.tag.data(), qsizetype(p.tag.size()));
        QByteArray upper = tag.toUpper();
        QByteArray longS = tag; // UTF-8: the long s folds to s
        // Each s or S becomes the two-byte UTF-8 long s, which keeps the tag matchable while
        // changing the byte length the bound is computed from.
        longS.replace('s', "\xC5\xBF").replace('S', "\xC5\xBF");
        QTest::addRow("%s, nothing else", tag.constData()) << tag.repeated(4000) << QString();
        QTest::addRow("%s, in capitals, between breaks", tag.constData())
            << (upper + "\n").repeated(3000) << QStringLiteral("*> ");
        QTest::addRow("%s, UTF-8 with the long s", tag.constData()) << longS.repeated(3000) << QString();
        QTest::addRow("%s, cut at the end", tag.constData())
            << tag.repeated(100) + tag.left(tag.size() - 1) << QStringLiteral(")");
    }
}

// The one-pass reader writes into a buffer sized from the placeholder table (library::filledSizeBound):
// a file that is nothing but tags is the largest growth there can be. Under the sanitizers a bound short
// of the table's values is a heap overflow here.
void LibraryRules::tagsBackToBackStayWithinTheBound() {
    QFETCH(QByteArray, file);
    QFETCH(QString, head);
    const QString shaped = library::shapedTemplateText(file, head);
    // The expected text is built from the separate steps: decode, fillUser, then one head per
    // line.
    QCOMPARE(shaped, output::prependToEveryLine(library::fillUser(library::templateText(file)), head));
    // CR LF counts as two breaks here, so the head allowance can exceed the lines actually
    // prefixed but never falls short of them.
    const qsizetype breaks = file.count('\n') + file.count('\r');
    // For 3000 upper-case tags each followed by LF there are 3000 breaks, so 3001 heads of three
    // characters are allowed on top of the filled bound.
    QVERIFY(shaped.size() <= library::filledSizeBound(file.size()) + (breaks + 1) * head.size());
}

// libFuzzer's dictionary for the template pipeline holds every tag of the table.
void LibraryRules::fuzzDictionaryListsEveryTag() {
    // The folder comes from a build-time macro; the file is read whole and split on LF, so each
    // entry must be a whole line with nothing after the closing quote.
    QFile dict(QStringLiteral(QUIPSTACK_FUZZ_DICT_DIR "/template_pipeline.dict"));
    QVERIFY(dict.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = dict.readAll().split('\n');
    for (const library::Placeholder& p : library::kPlaceholders) {
        // Each entry is the tag's bytes in double quotes, the form libFuzzer dictionaries use for
        // a plain string.
        const QByteArray entry = '"' + QByteArray(p.tag.data(), qsizetype(p.tag.size())) + '"';
        QVERIFY2(lines.contains(entry), entry.constData());
    }
}

void LibraryRules::onePassShapingEqualsShapingTheText_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("head");
    // The files cover empty input, each break form, tags in several cases, a tag cut by a break, a
    // Recup tag beside code page 1252 bytes, nested angle brackets, a mark with a long-s tag, and
    // long ASCII runs around a non-ASCII character.
    const QList<QByteArray> files = {
        "",
        "A",
        "A\r\n",
        "A\r\n\r\nB",
        "\n\r\r\n",
        "<User><user><USER",
        "<Us\r\ner>",
        "x<Recup />y\x80\x92\xe9",
        "plain ascii text long enough for the eight-byte path, twice over\r\n<user>",
        "<<User>User>",
        "\xEF\xBB\xBF<U\xC5\xBF"
        "er>\r\n\xC3\xA9",
        "caf\xC3\xA9 plain ascii long enough for the eight-byte path\n\xE2\x82\xAC<user>",
    };
    // The heads include empty, spaces, a tag prefix, a whole tag and a non-ASCII character; 12
    // files by 7 heads give 84 rows.
    const QStringList heads = {"", "   ", ")", ")      ", "<Us", "<User>", "\u20ac "};
    for (const QByteArray& file : files)
        for (const QString& head : heads)
            QTest::addRow("%s | %s", file.toPercentEncoding().constData(), qPrintable(head)) << file << head;
}

void LibraryRules::onePassShapingEqualsShapingTheText() {
    QFETCH(QByteArray, file);
    QFETCH(QString, head);
    // composed is the reference: decode the whole file, then put the head before every line.
    const QString composed = output::prependToEveryLine(library::templateText(file), head);
    const QString shaped = library::shapedTemplateText(file, head);
    QCOMPARE(shaped, composed);
    // A head such as <Us in front of a line er> forms a tag that exists only after shaping;
    // filling after shaping must treat it as fillUser treats the composed text.
    QCOMPARE(library::fillUserAfterShaping(shaped, head), library::fillUser(composed));
}

// Runs the tests under a QCoreApplication with no GUI; the moc include supplies the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(LibraryRules)
#include "tst_library_rules.moc"
