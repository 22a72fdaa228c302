// The store's write side: names and sort keys of new entries, renumbering, titles refused, byte-exact
// round trips of template text, and the checked save.
#include <csignal>
#include <QtTest>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library/ObjectNames.h"
#include "platform/Trash.h"
#include "store/LibraryWrites.h"
#include "store/TemplateSource.h"

using Renames = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(store::TextEncoding)
Q_DECLARE_METATYPE(store::LineBreak)

class StoreWrites : public QObject {
    Q_OBJECT
private slots:
    void keyForRow_data();
    void keyForRow();
    void separatorNamesListAsSeparators();
    void renumberingLeavesNoClash();
    void titleRefusal_data();
    void titleRefusal();
    void roundTrip_data();
    void roundTrip();
    void markedFileThatIsNotUtf8IsNotExact();
    void unencodableCharacterIsListed();
    void saveChecksTheFileFirst();
    void saveFailureLeavesFile_data();
    void saveFailureLeavesFile();
    void trashAndBack();
    void homeTrashFollowsTheLayout_data();
    void homeTrashFollowsTheLayout();
    void trashOfAnotherVolume_data();
    void trashOfAnotherVolume();
};

void StoreWrites::keyForRow_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("renamed");
    const QStringList three{"F010-A.txt", "F020-B.txt", "F030-C.txt"};
    QTest::newRow("first of an empty language") << QStringList() << 0 << 10 << 0;
    QTest::newRow("at the end") << three << 3 << 40 << 0;
    QTest::newRow("between two") << three << 1 << 15 << 0;
    QTest::newRow("before the first") << three << 0 << 5 << 0;
    QTest::newRow("one free key") << QStringList{"F010-A.txt", "F012-B.txt"} << 1 << 11 << 0;
    QTest::newRow("no free key: renumbered")
        << QStringList{"F010-A.txt", "F011-B.txt", "F012-C.txt"} << 1 << 20 << 2;
    QTest::newRow("a name without a key: renumbered")
        << QStringList{"Fabc-A.txt", "F020-B.txt"} << 1 << 20 << 2;
    QTest::newRow("the end is full") << QStringList{"F998-A.txt", "F999-B.txt"} << 2 << 30 << 2;
}

void StoreWrites::keyForRow() {
    QFETCH(QStringList, names);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, renamed);
    const store::KeyChoice choice = store::keyForRow(names, row);
    QCOMPARE(choice.key, key);
    QCOMPARE(choice.renames.size(), renamed);
    // Whatever the way, the new entry lands at `row` in the list's order.
    QStringList after = names;
    for (const auto& rename : choice.renames)
        after[after.indexOf(rename.first)] = rename.second;
    const QString added = store::objectFileName(choice.key, QStringLiteral("Nouveau"));
    after.append(added);
    std::sort(after.begin(), after.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(after.indexOf(added), row);
}

void StoreWrites::separatorNamesListAsSeparators() {
    QVERIFY(library::isSeparatorRowName(store::separatorFileName(30)));
    QCOMPARE(store::separatorFileName(30), QStringLiteral("F030--------.txt"));
    QCOMPARE(store::sortKeyOf(store::separatorFileName(30)), 30);
}

void StoreWrites::renumberingLeavesNoClash() {
    // Done one by one in the order given, no rename may land on a name still in use.
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names.append(store::objectFileName(i + 1, QStringLiteral("T%1").arg(i)));
    names.append(store::separatorFileName(30));
    const store::KeyChoice choice = store::keyForRow(names, 5);
    QStringList present = names;
    for (const auto& rename : choice.renames) {
        QVERIFY2(!present.contains(rename.second), qPrintable(rename.second));
        present[present.indexOf(rename.first)] = rename.second;
    }
    QCOMPARE(present.size(), names.size());
}

void StoreWrites::titleRefusal_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "Lecture séquentielle" << false;
    QTest::newRow("a slash") << "E/S" << true;
    QTest::newRow("empty") << "  " << true;
    QTest::newRow("a control character") << "a\tb" << true;
    QTest::newRow("taken, other letter case") << "paragraphe" << true;
    QTest::newRow("a separator's title") << "-------" << true;
    QTest::newRow("hyphens inside") << "a--------b" << false;
    QTest::newRow("too long for a file name") << QString(300, u'é') << true;
    QTest::newRow("spaces around") << " A" << true;
}

void StoreWrites::titleRefusal() {
    QFETCH(QString, title);
    QFETCH(bool, refused);
    const QStringList names{"F010-Paragraphe.txt", "F020--------.txt"};
    QCOMPARE(!store::titleRefusal(title, names).isEmpty(), refused);
    // Renaming an entry to its own title in another case is allowed.
    QVERIFY(store::titleRefusal(QStringLiteral("PARAGRAPHE"), names, QStringLiteral("F010-Paragraphe.txt"))
                .isEmpty());
}

void StoreWrites::roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<store::TextEncoding>("encoding");
    QTest::addColumn<store::LineBreak>("newLine");
    using E = store::TextEncoding;
    using L = store::LineBreak;
    const QByteArray cp1252("caf\xe9 \x80 \x92\x81\x9d");
    const QByteArray utf8("caf\xc3\xa9 \xe2\x82\xac");
    const struct {
        const char* name;
        QByteArray text;
        E encoding;
        QByteArray mark;
    } encodings[] = {{"1252", cp1252, E::Windows1252, {}},
                     {"UTF-8", utf8, E::Utf8, {}},
                     {"UTF-8 BOM", utf8, E::Utf8WithMark, "\xEF\xBB\xBF"}};
    const struct {
        const char* name;
        QByteArray bytes;
        L lineBreak;
    } breaks[] = {{"CRLF", "\r\n", L::CRLF}, {"CR", "\r", L::CR}, {"LF", "\n", L::LF}};
    for (const auto& e : encodings)
        for (const auto& b : breaks)
            QTest::addRow("%s %s", e.name, b.name)
                << e.mark + e.text + b.bytes + "ligne 2" + b.bytes << e.encoding << b.lineBreak;
    QTest::newRow("mixed, CR LF most") << QByteArray("a\r\nb\r\nc\rd\ne") << E::Windows1252 << L::CRLF;
    QTest::newRow("mixed, LF most") << QByteArray("a\nb\nc\r\nd") << E::Windows1252 << L::LF;
    QTest::newRow("no break: CR LF for new lines") << QByteArray("abc") << E::Windows1252 << L::CRLF;
    QTest::newRow("empty") << QByteArray() << E::Windows1252 << L::CRLF;
    QTest::newRow("a NUL byte") << QByteArray("a\0b\r\n", 5) << E::Windows1252 << L::CRLF;
}

void StoreWrites::roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(store::TextEncoding, encoding);
    QFETCH(store::LineBreak, newLine);
    const store::TemplateSource source = store::decodeTemplate(bytes);
    QCOMPARE(source.encoding, encoding);
    QCOMPARE(source.newLine, newLine);
    QVERIFY(source.exact);
    const store::EncodedText again = store::encodeTemplate(source.text, source.encoding);
    QVERIFY(again.ok());
    QCOMPARE(again.bytes, bytes);
}

// The window reads a file with the UTF-8 mark as UTF-8 whatever follows: bytes that are not UTF-8 cannot
// come back, and the source says so rather than letting a save change what the user never touched.
void StoreWrites::markedFileThatIsNotUtf8IsNotExact() {
    const QByteArray bytes("\xEF\xBB\xBF"
                           "caf\xe9\r\n");
    const store::TemplateSource source = store::decodeTemplate(bytes);
    QCOMPARE(source.encoding, store::TextEncoding::Utf8WithMark);
    QVERIFY(!source.exact);
    QVERIFY(store::encodeTemplate(source.text, source.encoding).bytes != bytes);
}

void StoreWrites::unencodableCharacterIsListed() {
    const QString text = QStringLiteral("a\r\nb ☃ c \U0001F600");
    const store::EncodedText cp1252 = store::encodeTemplate(text, store::TextEncoding::Windows1252);
    QVERIFY(!cp1252.ok());
    QVERIFY(cp1252.bytes.isEmpty()); // never a silent "?"
    QCOMPARE(cp1252.unencodable, (QList<qsizetype>{5, 9, 10}));
    QVERIFY(store::unencodableText(text, cp1252.unencodable).contains(QStringLiteral("U+2603) ligne 2")));
    const store::EncodedText utf8 = store::encodeTemplate(text, store::TextEncoding::Utf8);
    QVERIFY(utf8.ok());
    QCOMPARE(store::decodeTemplate(utf8.bytes).text, text);
}

void StoreWrites::saveChecksTheFileFirst() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F010-A.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("theirs");
    file.close();
    // Read as "mine" earlier: the file changed since, nothing is written.
    const store::WriteResult refused = store::saveTemplateFile(path, "new", QByteArray("mine"));
    QVERIFY(refused.changedOnDisk);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("theirs"));
    file.close();
    QVERIFY(store::saveTemplateFile(path, "new", QByteArray("theirs")).ok());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("F010-A.txt")});
}

void StoreWrites::saveFailureLeavesFile_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("no room (file size limit)") << false;
}

void StoreWrites::saveFailureLeavesFile() {
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F010-A.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    const QByteArray large(64 * 1024, 'x');
    store::WriteResult result;
    if (readOnlyFolder) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        result = store::saveTemplateFile(path, large, QByteArray("kept"));
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        // Writes past 8 bytes fail with EFBIG, as they fail with ENOSPC on a full disk.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        result = store::saveTemplateFile(path, large, QByteArray("kept"));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    QVERIFY(!result.ok());
    QVERIFY2(result.error.startsWith(QStringLiteral("Impossible d'enregistrer « F010-A.txt » : ")),
             qPrintable(result.error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("F010-A.txt")});
}

void StoreWrites::trashAndBack() {
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F010-A.txt"));
    QVERIFY(store::createTemplateFile(path, "x").ok());
    QVERIFY(!store::createTemplateFile(path, "y").ok()); // the name is taken
    QString trashed;
    QVERIFY(store::moveToTrash(path, &trashed).ok());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(trashed));
    QVERIFY(store::moveEntry(trashed, path).ok());
    QVERIFY(QFileInfo::exists(path));
}

namespace {
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QStringList entriesUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// Runs `body` with the working folder set to `folder`.
template <typename Body> void inFolder(const QString& folder, Body body) {
    const QString was = QDir::currentPath();
    QDir::setCurrent(folder);
    body();
    QDir::setCurrent(was);
}
} // namespace

// The home trash is "$XDG_DATA_HOME/Trash", else "$HOME/.local/share/Trash", made 0700 when missing; with
// neither, nothing is trashed and nothing is made in the working folder.
void StoreWrites::homeTrashFollowsTheLayout_data() {
    QTest::addColumn<QString>("dataHome"); // relative to the temporary home; "-": unset
    QTest::addColumn<QString>("home");     // "-": unset
    QTest::addColumn<QString>("trash");    // where the trash must be; empty: refused
    QTest::newRow("XDG_DATA_HOME missing on disk") << "data"
                                                   << "-"
                                                   << "data/Trash";
    QTest::newRow("no XDG_DATA_HOME, no ~/.local/share") << "-"
                                                         << "."
                                                         << ".local/share/Trash";
    QTest::newRow("a relative XDG_DATA_HOME is ignored") << "=rel"
                                                         << "."
                                                         << ".local/share/Trash";
    QTest::newRow("neither") << "-"
                             << "-"
                             << "";
}

void StoreWrites::homeTrashFollowsTheLayout() {
    QFETCH(QString, dataHome);
    QFETCH(QString, home);
    QFETCH(QString, trash);
    QTemporaryDir root;
    QTemporaryDir work;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    if (dataHome == QLatin1String("-"))
        qunsetenv("XDG_DATA_HOME");
    else if (dataHome.startsWith(u'='))
        qputenv("XDG_DATA_HOME", dataHome.mid(1).toUtf8());
    else
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(dataHome)));
    if (home == QLatin1String("-"))
        qunsetenv("HOME");
    else
        qputenv("HOME", QFile::encodeName(root.filePath(home)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F010-A.txt"));
    QVERIFY(store::createTemplateFile(path, "x").ok());
    QString trashed;
    store::WriteResult result;
    inFolder(work.path(), [&] { result = store::moveToTrash(path, &trashed); });
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("HOME", savedHome);
    QVERIFY(entriesUnder(work.path()).isEmpty()); // never a trash in the working folder
    if (trash.isEmpty()) {
        QVERIFY(!result.ok());
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(entriesUnder(root.path()).isEmpty());
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QString folder = QDir::cleanPath(root.filePath(trash));
    QCOMPARE(trashed, folder + QStringLiteral("/files/F010-A.txt"));
    QCOMPARE(modeOf(folder), 0700);
    QFile info(folder + QStringLiteral("/info/F010-A.txt.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") +
                                      "\nDeletionDate="));
    QVERIFY(store::restoreFromTrash(trashed, path).ok());
    QCOMPARE(fileBytes(path), QByteArray("x"));
    QVERIFY(!info.exists());
}

// On a volume other than home's, its own trash is used only when it is ours by the specification's rules;
// another user's, a link or a folder open to others is refused with the file left where it was.
void StoreWrites::trashOfAnotherVolume_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("trash"); // relative to the volume; empty: refused
    const QString uid = QString::number(::getuid());
    QTest::newRow("no trash yet: made, 0700") << ""
                                              << ".Trash-" + uid;
    QTest::newRow("another user's .Trash-uid") << "other"
                                               << "";
    QTest::newRow(".Trash-uid is a link") << "link"
                                          << "";
    QTest::newRow(".Trash-uid open to others") << "open"
                                               << "";
    QTest::newRow("sticky .Trash: our folder in it") << "sticky"
                                                     << ".Trash/" + uid;
    QTest::newRow(".Trash without the sticky bit is passed over") << "notSticky"
                                                                  << ".Trash-" + uid;
    QTest::newRow("sticky .Trash, our folder in it another user's") << "stickyOther"
                                                                    << ".Trash-" + uid;
}

void StoreWrites::trashOfAnotherVolume() {
    QFETCH(QString, setUp);
    QFETCH(QString, trash);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QTemporaryDir mountPoint;
    const QByteArray top = QFile::encodeName(mountPoint.path());
    if (::mount("none", top.constData(), "tmpfs", 0, "size=4m") != 0)
        QSKIP("another volume needs a tmpfs mounted, which this user may not do");
    const auto unmount = qScopeGuard([&] { ::umount(top.constData()); });
    const QString volume = mountPoint.path();
    const QString uid = QString::number(::getuid());
    const QString own = volume + QStringLiteral("/.Trash-") + uid;
    const QString shared = volume + QStringLiteral("/.Trash");
    constexpr uid_t kOther = 12345;
    if (setUp == QLatin1String("other")) {
        QVERIFY(::mkdir(QFile::encodeName(own).constData(), 0700) == 0);
        QVERIFY(::chown(QFile::encodeName(own).constData(), kOther, kOther) == 0);
    } else if (setUp == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(volume + QStringLiteral("/elsewhere")));
        ::chmod(QFile::encodeName(volume + QStringLiteral("/elsewhere")).constData(), 0700);
        QVERIFY(QFile::link(volume + QStringLiteral("/elsewhere"), own));
    } else if (setUp == QLatin1String("open")) {
        QVERIFY(::mkdir(QFile::encodeName(own).constData(), 0700) == 0);
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
    } else if (setUp.startsWith(QLatin1String("sticky")) || setUp == QLatin1String("notSticky")) {
        QVERIFY(::mkdir(QFile::encodeName(shared).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(),
                        setUp == QLatin1String("notSticky") ? 0777 : 01777) == 0);
        if (setUp == QLatin1String("stickyOther")) {
            const QByteArray theirs = QFile::encodeName(shared + u'/' + uid);
            QVERIFY(::mkdir(theirs.constData(), 0700) == 0);
            QVERIFY(::chown(theirs.constData(), kOther, kOther) == 0);
        }
    }
    const QString path = volume + QStringLiteral("/F010-A.txt");
    QVERIFY(store::createTemplateFile(path, "x").ok());
    QString trashed;
    const store::WriteResult result = store::moveToTrash(path, &trashed);
    if (trash.isEmpty()) {
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QStringLiteral("n'est pas à vous")), qPrintable(result.error));
        QCOMPARE(fileBytes(path), QByteArray("x"));
        QVERIFY(!entriesUnder(volume).contains(QStringLiteral(".Trash-%1/files/F010-A.txt").arg(uid)));
        QVERIFY(!QFileInfo::exists(volume + QStringLiteral("/elsewhere/files")));
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(trashed, volume + u'/' + trash + QStringLiteral("/files/F010-A.txt"));
    QCOMPARE(modeOf(volume + u'/' + trash), 0700);
    QVERIFY(QFileInfo::exists(volume + u'/' + trash + QStringLiteral("/info/F010-A.txt.trashinfo")));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/Trash/files/F010-A.txt"))));
    QVERIFY(store::restoreFromTrash(trashed, path).ok());
    QCOMPARE(fileBytes(path), QByteArray("x"));
}

QTEST_GUILESS_MAIN(StoreWrites)
#include "tst_store_writes.moc"
