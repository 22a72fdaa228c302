// The store's write side: names and sort keys of new entries, renumbering, titles refused, byte-exact
// round trips of template text, and the checked save.
#include <csignal>
#include <grp.h>
#include <QtTest>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "library/ObjectNames.h"
#include "platform/Trash.h"
#include "store/LibraryWrites.h"
#include "store/TemplateSource.h"

using Renames = QList<QPair<QString, QString>>;
// Registering the enums lets them be QTest data columns in roundTrip_data.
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
    void windows1252ThatReadsAsUtf8_data();
    void windows1252ThatReadsAsUtf8();
    void markedFileThatIsNotUtf8IsNotExact();
    void unencodableCharacterIsListed();
    void saveChecksTheFileFirst();
    void saveFailureLeavesFile_data();
    void saveFailureLeavesFile();
    void saveKeepsWhoseFileItIs_data();
    void saveKeepsWhoseFileItIs();
    void linkOutOfTheLibraryIsNotSaved();
    void trashAndBack();
    void homeTrashFollowsTheLayout_data();
    void homeTrashFollowsTheLayout();
    void trashOfAnotherVolume_data();
    void trashOfAnotherVolume();
};

// Columns: names already in the language, the row where a new entry must land, the key expected
// for it, and how many existing files must be renamed. Between 10 and 20 the expected key is 15,
// before 10 it is 5, after 30 it is 40, and between 10 and 12 it is 11. With no free key, or a
// name without a key, renaming is expected.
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
    // The new entry must land at row 2 with key 30, so both F998 and F999 must be renamed below
    // 30: two renames.
    QTest::newRow("the end is full") << QStringList{"F998-A.txt", "F999-B.txt"} << 2 << 30 << 2;
}

void StoreWrites::keyForRow() {
    QFETCH(QStringList, names);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, renamed);
    // KeyChoice carries the key for the new entry and the renames (old name, new name) that make
    // room for it.
    const store::KeyChoice choice = store::keyForRow(names, row);
    QCOMPARE(choice.key, key);
    QCOMPARE(choice.renames.size(), renamed);
    // Whatever the way, the new entry lands at `row` in the list's order.
    QStringList after = names;
    // Renames are applied to a copy as the store would apply them, replacing each old name in
    // place.
    for (const auto& rename : choice.renames)
        after[after.indexOf(rename.first)] = rename.second;
    const QString added = store::objectFileName(choice.key, QStringLiteral("Nouveau"));
    after.append(added);
    // The list is ordered by case-insensitive name, as the window orders rows.
    std::sort(after.begin(), after.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Whatever the key and renames, the new file must sort exactly at the requested row.
    QCOMPARE(after.indexOf(added), row);
}

void StoreWrites::separatorNamesListAsSeparators() {
    // The name for key 30 must be seen as a separator, have the fixed "F030--------.txt" form, and
    // give key 30 back.
    QVERIFY(library::isSeparatorRowName(store::separatorFileName(30)));
    QCOMPARE(store::separatorFileName(30), QStringLiteral("F030--------.txt"));
    QCOMPARE(store::sortKeyOf(store::separatorFileName(30)), 30);
}

void StoreWrites::renumberingLeavesNoClash() {
    // Done one by one in the order given, no rename may land on a name still in use.
    QStringList names;
    // Keys 1 to 20 are consecutive, so inserting at row 5 leaves no free key and forces
    // renumbering, with the separator at 30 among the names.
    for (int i = 0; i < 20; ++i)
        names.append(store::objectFileName(i + 1, QStringLiteral("T%1").arg(i)));
    names.append(store::separatorFileName(30));
    const store::KeyChoice choice = store::keyForRow(names, 5);
    QStringList present = names;
    // Each target is checked against the names present at that moment and then applied, so a
    // rename onto a name not yet moved away fails.
    for (const auto& rename : choice.renames) {
        QVERIFY2(!present.contains(rename.second), qPrintable(rename.second));
        present[present.indexOf(rename.first)] = rename.second;
    }
    QCOMPARE(present.size(), names.size());
}

// Each title is checked against an existing "Paragraphe" entry and a separator. "  " counts as
// empty, "paragraphe" clashes in another letter case, and an all-hyphen title is a separator's.
// 300 × é is 600 bytes in UTF-8, which is too long for a file name.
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
    // A non-empty result is the refusal's reason; empty means accepted.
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
    // The lone high bytes make this text invalid as UTF-8, so it must be detected as Windows-1252;
    // the next one is valid UTF-8.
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
    // Three encodings by three line breaks give nine rows, each with two breaks of the same kind.
    for (const auto& e : encodings)
        for (const auto& b : breaks)
            QTest::addRow("%s %s", e.name, b.name)
                << e.mark + e.text + b.bytes + "ligne 2" + b.bytes << e.encoding << b.lineBreak;
    // Two CR LF, one CR and one LF: the most frequent, CR LF, is the line break.
    QTest::newRow("mixed, CR LF most") << QByteArray("a\r\nb\r\nc\rd\ne") << E::Windows1252 << L::CRLF;
    // Two LF against one CR LF: LF.
    QTest::newRow("mixed, LF most") << QByteArray("a\nb\nc\r\nd") << E::Windows1252 << L::LF;
    // With no break, and also for the empty file, CR LF is expected, along with Windows-1252.
    QTest::newRow("no break: CR LF for new lines") << QByteArray("abc") << E::Windows1252 << L::CRLF;
    QTest::newRow("empty") << QByteArray() << E::Windows1252 << L::CRLF;
    // The explicit length keeps the NUL byte and what follows it in the data.
    QTest::newRow("a NUL byte") << QByteArray("a\0b\r\n", 5) << E::Windows1252 << L::CRLF;
    // Only the first mark counts as the mark; the second is text and must come back as it was.
    QTest::newRow("a second mark after the mark")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n") << E::Utf8WithMark << L::CRLF;
}

// Windows-1252 bytes that happen to be valid UTF-8 would read back as another text: the encoding says so.
void StoreWrites::windows1252ThatReadsAsUtf8_data() {
    // Columns: the text, whether its Windows-1252 bytes read back as other text, and the start
    // expected of misreadingText.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("misread");
    QTest::addColumn<QString>("said");
    // In Windows-1252, É and the no-break space are bytes 0xC9 0xA0, which form one two-byte UTF-8
    // sequence, so the pair reads back as one other character.
    QTest::newRow("É and a no-break space") << QStringLiteral("CRÉ\u00A0:\r\nfin") << true
                                            << QStringLiteral("« CRÉ\u00A0: » serait relu « CRɠ: »");
    // Ã© is 0xC3 0xA9 in Windows-1252, the UTF-8 form of é.
    QTest::newRow("Ã and ©") << QStringLiteral("x\r\nÃ©t") << true
                             << QStringLiteral("« Ã©t » serait relu « ét »");
    // These three characters encode to 0xEF 0xBB 0xBF, the UTF-8 mark, so on reading they vanish
    // as a mark.
    QTest::newRow("the mark's own three characters")
        << QStringLiteral("ï»¿x") << true << QStringLiteral("« ï»¿x » serait relu « x »");
    // É is followed by a space and é ends the text, so no byte after a high byte is a UTF-8
    // continuation and the bytes are not valid UTF-8.
    QTest::newRow("French text") << QStringLiteral("CRÉ : café") << false << QString();
    QTest::newRow("ASCII") << QStringLiteral("MOVE A TO B.") << false << QString();
}

void StoreWrites::windows1252ThatReadsAsUtf8() {
    QFETCH(QString, text);
    QFETCH(bool, misread);
    QFETCH(QString, said);
    // Every character here exists in Windows-1252, so encoding succeeds; the point is only how the
    // bytes read back.
    const store::EncodedText encoded = store::encodeTemplate(text, store::TextEncoding::Windows1252);
    QVERIFY(encoded.ok());
    QCOMPARE(encoded.readsBackAsOther, misread);
    // decodeTemplate guesses the encoding from the bytes alone, so a misread text differs from the
    // original.
    QCOMPARE(store::decodeTemplate(encoded.bytes).text == text, !misread);
    QVERIFY2(store::misreadingText(text, encoded.bytes).startsWith(said),
             qPrintable(store::misreadingText(text, encoded.bytes)));
    // With the mark the encoding is fixed by the file itself, so nothing can read back as other
    // text.
    QVERIFY(!store::encodeTemplate(text, store::TextEncoding::Utf8WithMark).readsBackAsOther);
}

void StoreWrites::roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(store::TextEncoding, encoding);
    QFETCH(store::LineBreak, newLine);
    // The encoding and line break are detected from the bytes, and exact says re-encoding gives
    // the same bytes.
    const store::TemplateSource source = store::decodeTemplate(bytes);
    QCOMPARE(source.encoding, encoding);
    QCOMPARE(source.newLine, newLine);
    QVERIFY(source.exact);
    const store::EncodedText again = store::encodeTemplate(source.text, source.encoding);
    QVERIFY(again.ok());
    QCOMPARE(again.bytes, bytes);
    // Read straight to UTF-8 (the editor's view), the same text and the same form.
    const store::TemplateUtf8 direct = store::decodeTemplateUtf8(bytes);
    QCOMPARE(direct.utf8, source.text.toUtf8());
    QCOMPARE(direct.form.encoding, encoding);
    QCOMPARE(direct.form.newLine, newLine);
    QCOMPARE(direct.form.mixedBreaks, source.mixedBreaks);
    QVERIFY(direct.form.exact);
}

// The window reads a file with the UTF-8 mark as UTF-8 whatever follows: bytes that are not UTF-8 cannot
// come back, and the source says so rather than letting a save change what the user never touched.
void StoreWrites::markedFileThatIsNotUtf8IsNotExact() {
    // The mark followed by a lone high byte that is not valid UTF-8.
    const QByteArray bytes("\xEF\xBB\xBF"
                           "caf\xe9\r\n");
    const store::TemplateSource source = store::decodeTemplate(bytes);
    QCOMPARE(source.encoding, store::TextEncoding::Utf8WithMark);
    QVERIFY(!source.exact);
    // Re-encoding writes the replacement character as UTF-8, so the bytes differ; this is why
    // exact is false.
    QVERIFY(store::encodeTemplate(source.text, source.encoding).bytes != bytes);
    const store::TemplateUtf8 direct = store::decodeTemplateUtf8(bytes);
    QVERIFY(!direct.form.exact);
    QCOMPARE(direct.utf8, source.text.toUtf8()); // the bad byte as U+FFFD, as the window shows it
}

void StoreWrites::unencodableCharacterIsListed() {
    // Indices are UTF-16 positions: a, CR, LF, b and a space take 0 to 4, so the snowman is at 5.
    // The emoji after "c " is a surrogate pair at 9 and 10.
    const QString text = QStringLiteral("a\r\nb ☃ c \U0001F600");
    const store::EncodedText cp1252 = store::encodeTemplate(text, store::TextEncoding::Windows1252);
    QVERIFY(!cp1252.ok());
    QVERIFY(cp1252.bytes.isEmpty()); // never a silent "?"
    QCOMPARE(cp1252.unencodable, (QList<qsizetype>{5, 9, 10}));
    QVERIFY(store::unencodableText(text, cp1252.unencodable).contains(QStringLiteral("U+2603) ligne 2")));
    const store::EncodedText utf8 = store::encodeTemplate(text, store::TextEncoding::Utf8);
    QVERIFY(utf8.ok());
    // UTF-8 encodes everything, and decoding it gives the same text back.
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
    // With the bytes that are really on disk, the same save goes through.
    QVERIFY(store::saveTemplateFile(path, "new", QByteArray("theirs")).ok());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    // No temporary file is left beside the template after a successful save.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("F010-A.txt")});
}

void StoreWrites::saveFailureLeavesFile_data() {
    // Two ways to make the write fail: a folder where no file can be created, or a file size
    // limit.
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("no room (file size limit)") << false;
}

void StoreWrites::saveFailureLeavesFile() {
    QFETCH(bool, readOnlyFolder);
    // root ignores folder permission bits, so the read-only case cannot fail for it.
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F010-A.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    // 64 KiB, well past the 8-byte limit set below.
    const QByteArray large(64 * 1024, 'x');
    store::WriteResult result;
    if (readOnlyFolder) {
        // Owner read and search only, so no new file can be created in the folder; write
        // permission is restored right after, so QTemporaryDir can clean up.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        result = store::saveTemplateFile(path, large, QByteArray("kept"));
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        // Writes past 8 bytes fail with EFBIG, as they fail with ENOSPC on a full disk.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Ignoring SIGXFSZ makes a write past the limit return EFBIG instead of killing the test
        // process.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        result = store::saveTemplateFile(path, large, QByteArray("kept"));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    QVERIFY(!result.ok());
    // The message names the file before the reason, which varies with the error.
    QVERIFY2(result.error.startsWith(QStringLiteral("Impossible d'enregistrer « F010-A.txt » : ")),
             qPrintable(result.error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    // Hidden entries are included, so a leftover temporary file of any name would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("F010-A.txt")});
}

namespace {
// The uid used as the colleague in saveKeepsWhoseFileItIs.
constexpr uid_t kNobody = 65534;

// The save as another user would make it: in a child process under that uid, its message handed back.
store::WriteResult saveAs(uid_t user, const QString& path, const QByteArray& bytes, const QByteArray& read) {
    // As the current user, the save is done directly, with no child process.
    if (user == ::geteuid())
        return store::saveTemplateFile(path, bytes, read);
    // The pipe carries the child's result back, since the save runs in another process.
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("pipe"), false};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Groups are dropped and the gid set before the uid: once the uid is no longer root, the
        // gid could not be changed. Exit status 2 means the switch failed.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0)
            ::_exit(2);
        const store::WriteResult result = store::saveTemplateFile(path, bytes, read);
        // A "changed:" prefix carries the changedOnDisk flag; the rest is the error text, empty on
        // success.
        const QByteArray said = (result.changedOnDisk ? "changed:" : "") + result.error.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(channel[1], said.constData(), std::size_t(said.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any exit other than status 0 means the child did not become the user, so no save result was
    // received.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("the child could not become uid %1").arg(user), false};
    const bool changed = said.startsWith("changed:");
    // "changed:" is eight characters, hence mid(8).
    return {QString::fromUtf8(changed ? said.mid(8) : said), changed};
}

// An access list granting nobody read and write: user::rw- user:nobody:rw- group::r-- mask::rw- other::r--.
QByteArray accessList() {
    // Raw attribute layout: a 32-bit header value, then five 8-byte entries in the order listed
    // above. Each entry has a 16-bit tag, a 16-bit permission field and a 32-bit id, all least
    // significant byte first.
    QByteArray list;
    const auto add32 = [&list](quint32 v) {
        for (int i = 0; i < 4; ++i)
            list.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        list.append(char(tag & 0xFF)).append(char(tag >> 8)).append(char(perm)).append('\0');
        add32(id);
    };
    add32(2);
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 6, kNobody);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 6, 0xFFFFFFFF);
    entry(0x20, 4, 0xFFFFFFFF);
    return list;
}
} // namespace

// A save gives the file back as it found it: the owner and group (a colleague's file stays theirs), the
// mode, the access list and its other hard links; where that cannot be, the file is written in place, or the
// save is refused with who can change that. The colleague is a second uid (the tests run as root).
void StoreWrites::saveKeepsWhoseFileItIs_data() {
    // Columns: the folder's mode, the file's owner (also its group), the file's mode, the uid that
    // saves, whether a second hard link exists, whether an access list is set, and the expected
    // refusal reason.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileOwner");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("saver");
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("withAccessList");
    QTest::addColumn<QString>("refusal"); // empty: saved
    const int root = 0;
    const int nobody = int(kNobody);
    // nobody owns the file and root saves it; root can give the ownership back.
    QTest::newRow("a colleague's file saved by one who may give it back")
        << 0755 << nobody << 0644 << root << false << false << QString();
    // nobody saves root's world-writable file in a world-writable folder and is expected to
    // succeed.
    QTest::newRow("a colleague's shared file in a shared folder")
        << 0777 << root << 0666 << nobody << false << false << QString();
    QTest::newRow("a colleague's shared file in a sticky folder")
        << 01777 << root << 0666 << nobody << false << false << QString();
    // nobody cannot write root's 0644 file, and the reason names the owner.
    QTest::newRow("a colleague's file the saver may not write")
        << 0777 << root << 0644 << nobody << false << false
        << QStringLiteral("le fichier appartient à root, qui ne vous a pas donné le droit de le modifier");
    // nobody owns the file but cannot write in root's 0755 folder, and the reason names the
    // folder's owner.
    QTest::newRow("one's own file in a colleague's folder")
        << 0755 << nobody << 0644 << nobody << false << false
        << QStringLiteral("vous n'avez pas le droit d'écrire dans son dossier, qui appartient à root");
    QTest::newRow("a narrowed mode") << 0755 << root << 0600 << root << false << false << QString();
    QTest::newRow("a file with a second hard link")
        << 0755 << root << 0644 << root << true << false << QString();
    QTest::newRow("a file with an access list") << 0755 << root << 0644 << root << false << true << QString();
}

void StoreWrites::saveKeepsWhoseFileItIs() {
    QFETCH(int, folderMode);
    QFETCH(int, fileOwner);
    QFETCH(int, fileMode);
    QFETCH(int, saver);
    QFETCH(bool, hardLink);
    QFETCH(bool, withAccessList);
    QFETCH(QString, refusal);
    if (::geteuid() != 0)
        QSKIP("a colleague's file needs a second uid: run as root");
    QTemporaryDir top;
    // The top folder is opened to 0755 so a saver running as nobody can reach the folder below it.
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath(QStringLiteral("Batch"));
    QVERIFY(QDir().mkdir(folder));
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/F010-A.txt"));
    {
        QFile file(QFile::decodeName(path));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
    }
    const auto owner = uid_t(fileOwner);
    // chown gives the owner's uid as the group as well, then the mode is set.
    QVERIFY(::chown(path.constData(), owner, owner) == 0 && ::chmod(path.constData(), mode_t(fileMode)) == 0);
    // The second link sits in the top folder, not in Batch, so the final listing of Batch stays
    // one file.
    if (hardLink)
        QVERIFY(::link(path.constData(),
                       QFile::encodeName(top.filePath(QStringLiteral("other"))).constData()) == 0);
    if (withAccessList) {
        const QByteArray list = accessList();
        // The access list is written as a raw extended attribute; a file system that refuses it
        // skips the row.
        if (::setxattr(path.constData(), "system.posix_acl_access", list.constData(),
                       std::size_t(list.size()), 0) != 0)
            QSKIP("this file system keeps no access list");
    }
    // The folder's mode is set only after the file and its attributes are in place.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    struct stat before = {};
    QVERIFY(::stat(path.constData(), &before) == 0);
    char listBefore[256] = {};
    // listSize is -1 when the file has no access list, and the comparison below expects the same
    // afterwards.
    const ssize_t listSize =
        ::getxattr(path.constData(), "system.posix_acl_access", listBefore, sizeof listBefore);

    // "old" is what is on disk, so the save is never refused for a change on disk.
    const store::WriteResult result = saveAs(uid_t(saver), QFile::decodeName(path), "new", "old");

    QVERIFY(!result.changedOnDisk);
    struct stat after = {};
    QVERIFY(::stat(path.constData(), &after) == 0);
    // Owner, group and mode must match whether the save went through or was refused.
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (!refusal.isEmpty()) {
        QCOMPARE(result.error, QStringLiteral("Impossible d'enregistrer « F010-A.txt » : ") + refusal);
        QCOMPARE(file.readAll(), QByteArray("old"));
    } else {
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(file.readAll(), QByteArray("new"));
    }
    if (hardLink) {
        // The same inode with two links shows the content was written into the existing file;
        // replacing it by a new file would give a new inode and leave the other link on the old
        // one.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
    }
    char listAfter[256] = {};
    QCOMPARE(::getxattr(path.constData(), "system.posix_acl_access", listAfter, sizeof listAfter), listSize);
    // Clamping -1 to 0 compares empty buffers when there is no access list.
    QCOMPARE(QByteArray(listAfter, int(std::max<ssize_t>(listSize, 0))),
             QByteArray(listBefore, int(std::max<ssize_t>(listSize, 0))));
    // No temporary file may remain in the folder, whatever the outcome.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("F010-A.txt")});
}

// A template that is a link to a file outside the library is read-only: a save would write the file
// outside, and its temporary file beside it.
void StoreWrites::linkOutOfTheLibraryIsNotSaved() {
    QTemporaryDir top;
    const QString root = top.filePath(QStringLiteral("Gabarit"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/Cobol/Batch")));
    QFile outside(top.filePath(QStringLiteral("ailleurs.txt")));
    QVERIFY(outside.open(QIODevice::WriteOnly) && outside.write("x") == 1);
    outside.close();
    QFile inside(root + QStringLiteral("/Cobol/F010-Dedans.txt"));
    QVERIFY(inside.open(QIODevice::WriteOnly) && inside.write("x") == 1);
    inside.close();
    const QString out = root + QStringLiteral("/Cobol/Batch/F010-Lien.txt");
    const QString in = root + QStringLiteral("/Cobol/Batch/F020-Lien.txt");
    QVERIFY(QFile::link(outside.fileName(), out));
    // The relative target is resolved from Batch, so "../F010-Dedans.txt" is
    // Cobol/F010-Dedans.txt, inside the library.
    QVERIFY(QFile::link(QStringLiteral("../F010-Dedans.txt"), in));
    // saveRefusal gives a reason naming the link's target outside the root, and an empty string
    // for the inside link and the plain file.
    QCOMPARE(store::saveRefusal(root, out),
             QStringLiteral("lien vers un fichier hors de la bibliothèque (%1)").arg(outside.fileName()));
    QCOMPARE(store::saveRefusal(root, in), QString());
    QCOMPARE(store::saveRefusal(root, inside.fileName()), QString());
}

void StoreWrites::trashAndBack() {
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    // XDG_DATA_HOME points into a temporary folder, so the user's real trash is untouched.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F010-A.txt"));
    QVERIFY(store::createTemplateFile(path, "x").ok());
    QVERIFY(!store::createTemplateFile(path, "y").ok()); // the name is taken
    QString trashed;
    // moveToTrash reports where the file went, and moveEntry brings it back from there.
    QVERIFY(store::moveToTrash(path, &trashed).ok());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(trashed));
    QVERIFY(store::moveEntry(trashed, path).ok());
    QVERIFY(QFileInfo::exists(path));
}

namespace {
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // "<missing>" makes a comparison with real content fail visibly instead of matching an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int modeOf(const QString& path) {
    struct stat info {};
    // lstat gives a link's own mode; the mask keeps permission and special bits, and -1 means the
    // path is missing.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QStringList entriesUnder(const QString& folder) {
    QStringList entries;
    // Every entry below the folder, hidden ones included, relative to it and sorted.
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
    // "-" unsets the variable, "=rel" sets the literal relative value "rel", and any other value
    // is a path under the temporary root; "." for home is the root itself.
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
    // Both variables are saved, to be restored before any check can end the test early.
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
    // Running from an empty working folder makes any trash built from a relative path visible
    // there.
    inFolder(work.path(), [&] { result = store::moveToTrash(path, &trashed); });
    // The environment is restored before the first check, since a failing QVERIFY returns at once
    // and later tests would inherit the change.
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("HOME", savedHome);
    QVERIFY(entriesUnder(work.path()).isEmpty()); // never a trash in the working folder
    if (trash.isEmpty()) {
        QVERIFY(!result.ok());
        QVERIFY(QFileInfo::exists(path));
        // A refused trash must not create anything under the temporary root either.
        QVERIFY(entriesUnder(root.path()).isEmpty());
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QString folder = QDir::cleanPath(root.filePath(trash));
    QCOMPARE(trashed, folder + QStringLiteral("/files/F010-A.txt"));
    // A trash folder made by the move is 0700.
    QCOMPARE(modeOf(folder), 0700);
    QFile info(folder + QStringLiteral("/info/F010-A.txt.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    // The info file starts with the trash header and the original path, percent-encoded with
    // slashes kept, then the deletion date.
    QVERIFY(info.readAll().startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") +
                                      "\nDeletionDate="));
    QVERIFY(store::restoreFromTrash(trashed, path).ok());
    QCOMPARE(fileBytes(path), QByteArray("x"));
    // Restoring removes the info file as well as moving the file back.
    QVERIFY(!info.exists());
}

// On a volume other than home's, its own trash is used only when it is ours by the freedesktop.org rules;
// another user's, a link or a folder open to others is refused with the file left where it was.
void StoreWrites::trashOfAnotherVolume_data() {
    // setUp chooses what is prepared on the volume before trashing: nothing, .Trash-uid owned by
    // another uid, a link, or open to all. It can also be a shared .Trash that is sticky, not
    // sticky, or sticky holding another uid's folder.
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
    // The uid folder in the sticky .Trash belongs to another user, so the private .Trash-uid is
    // expected instead.
    QTest::newRow("sticky .Trash, our folder in it another user's") << "stickyOther"
                                                                    << ".Trash-" + uid;
}

void StoreWrites::trashOfAnotherVolume() {
    QFETCH(QString, setUp);
    QFETCH(QString, trash);
    QTemporaryDir home;
    // The home trash goes to a temporary folder, so the check below can tell that the volume's
    // trash was used.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QTemporaryDir mountPoint;
    const QByteArray top = QFile::encodeName(mountPoint.path());
    // A tmpfs mounted on the temporary folder is a volume other than home's; mounting needs
    // privileges, so otherwise the test is skipped.
    if (::mount("none", top.constData(), "tmpfs", 0, "size=4m") != 0)
        QSKIP("another volume needs a tmpfs mounted, which this user may not do");
    // The guard unmounts on every way out of the test, including failed checks.
    const auto unmount = qScopeGuard([&] { ::umount(top.constData()); });
    const QString volume = mountPoint.path();
    const QString uid = QString::number(::getuid());
    const QString own = volume + QStringLiteral("/.Trash-") + uid;
    const QString shared = volume + QStringLiteral("/.Trash");
    // A uid other than the test's, used as the other user.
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
        // mkdir's mode is reduced by the umask, so chmod then sets the exact mode, with or without
        // the sticky bit.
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
        // The refusal says the trash is not the user's, and the file stays where it was.
        QVERIFY2(result.error.contains(QStringLiteral("n'est pas à vous")), qPrintable(result.error));
        QCOMPARE(fileBytes(path), QByteArray("x"));
        // No copy may land in the private trash, and nothing may be created through the link's
        // target.
        QVERIFY(!entriesUnder(volume).contains(QStringLiteral(".Trash-%1/files/F010-A.txt").arg(uid)));
        QVERIFY(!QFileInfo::exists(volume + QStringLiteral("/elsewhere/files")));
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(trashed, volume + u'/' + trash + QStringLiteral("/files/F010-A.txt"));
    // The trash actually used must be 0700, whether made by the move or found.
    QCOMPARE(modeOf(volume + u'/' + trash), 0700);
    QVERIFY(QFileInfo::exists(volume + u'/' + trash + QStringLiteral("/info/F010-A.txt.trashinfo")));
    // The file must not have gone to the home trash instead of the volume's.
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/Trash/files/F010-A.txt"))));
    QVERIFY(store::restoreFromTrash(trashed, path).ok());
    QCOMPARE(fileBytes(path), QByteArray("x"));
}

QTEST_GUILESS_MAIN(StoreWrites)
#include "tst_store_writes.moc"
