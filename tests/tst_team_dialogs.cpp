// The editor's rooms for a team, offscreen over real git: the sync dialog with its conflict choices, a
// template's history with restore, the check report opening its entries.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <QUndoStack>

#include "editor/EditorWindow.h"
#include "editor/LibraryHistory.h"
#include "editor/TeamCommands.h"
#include "editor/TeamDialogs.h"
#include "editor/TemplateEditor.h"
#include "platform/GitLibrary.h"

namespace {

QByteArray git(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QString kPath = QStringLiteral("Cobol/Batch/F010-Paragraphe.txt");

} // namespace

class TestTeamDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    int clones_ = 0;

    // Two users' libraries on one bare remote, both holding `kPath` as `start`.
    std::pair<QString, QString> team(const QByteArray& start) {
        const QString id = QString::number(++clones_);
        const QString remote = root_.path() + QStringLiteral("/remote") + id + QStringLiteral(".git");
        git(root_.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), remote});
        QStringList libraries;
        for (const QString& user : {QStringLiteral("Alice"), QStringLiteral("Bruno")}) {
            const QString work = root_.path() + u'/' + user + id;
            git(root_.path(), {QStringLiteral("clone"), QStringLiteral("-q"), remote, work});
            git(work, {QStringLiteral("config"), QStringLiteral("user.name"), user});
            git(work, {QStringLiteral("config"), QStringLiteral("user.email"),
                       user + QStringLiteral("@example.org")});
            libraries << work + QStringLiteral("/Gabarit");
            if (user == QStringLiteral("Alice")) {
                writeFile(libraries.constLast() + u'/' + kPath, start);
                platform::GitLibrary history(libraries.constLast());
                if (!history.commitPaths({kPath}, QStringLiteral("Ajoute")).ok() || !history.sync().ok())
                    qWarning("setting up the remote failed");
            }
        }
        return {libraries[0], libraries[1]};
    }

    // Both change the template; Alice syncs first.
    // Alice's text "<deleted>": she deletes the template.
    void bothChange(const QString& alice, const QString& bruno, const QByteArray& aliceText,
                    const QByteArray& brunoText) {
        platform::GitLibrary a(alice);
        platform::GitLibrary b(bruno);
        if (aliceText == "<deleted>")
            QVERIFY(QFile::remove(alice + u'/' + kPath));
        else
            writeFile(alice + u'/' + kPath, aliceText);
        QVERIFY(a.commitPaths({kPath}, QStringLiteral("Modifie")).ok());
        QVERIFY(a.sync().ok());
        writeFile(bruno + u'/' + kPath, brunoText);
        QVERIFY(b.commitPaths({kPath}, QStringLiteral("Modifie")).ok());
    }

private slots:
    void initTestCase() {
        const QString home = root_.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // The users are the clones' own: nothing from the environment running the tests.
        for (const char* variable : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                                     "GIT_COMMITTER_EMAIL", "GIT_DIR", "GIT_WORK_TREE", "EMAIL"})
            qunsetenv(variable);
        git(home, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("init.defaultBranch"),
                   QStringLiteral("main")});
    }

    // Keeping the team's version: its bytes exactly; editing the result: the user's encoding and endings.
    void syncConflictChoices_data() {
        QTest::addColumn<QByteArray>("aliceText");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray alice("A\r\nALICE \x80\r\n");
        QTest::newRow("keep the team's version") << alice << QStringLiteral("theirs") << alice;
        QTest::newRow("keep mine") << alice << QStringLiteral("mine") << QByteArray("A\r\nBRUNO \xE9\r\n");
        QTest::newRow("edit the result")
            << alice << QStringLiteral("edit") << QByteArray("A\r\nALICE \x80 BRUNO \xE9\r\n");
        QTest::newRow("the team deleted it: keep the deletion")
            << QByteArray("<deleted>") << QStringLiteral("theirs") << QByteArray("<missing>");
        QTest::newRow("the team deleted it: keep mine")
            << QByteArray("<deleted>") << QStringLiteral("mine") << QByteArray("A\r\nBRUNO \xE9\r\n");
    }
    void syncConflictChoices() {
        QFETCH(QByteArray, aliceText);
        QFETCH(QString, choice);
        QFETCH(QByteArray, expected);
        const auto [alice, bruno] = team("A\r\n");
        bothChange(alice, bruno, aliceText, "A\r\nBRUNO \xE9\r\n");
        platform::GitLibrary history(bruno);
        editor::SyncDialog dialog(history);
        QCOMPARE(dialog.synchronize().failure, platform::GitFailure::Conflict);
        QVERIFY(!readFile(bruno + u'/' + kPath).contains("<<<<<<<"));
        // Both versions side by side, the differing line marked on each side; the result starts as mine.
        if (aliceText != "<deleted>") {
            QCOMPARE(dialog.conflictView()->markedLeft(), QList<int>{1});
            QCOMPARE(dialog.conflictView()->markedRight(), QList<int>{1});
        }
        QCOMPARE(dialog.resultEdit()->toPlainText(), QStringLiteral("A\nBRUNO \u00e9\n"));
        if (choice == QStringLiteral("theirs"))
            dialog.keepTheirs();
        else if (choice == QStringLiteral("mine"))
            dialog.keepMine();
        else
            dialog.resultEdit()->setPlainText(QStringLiteral("A\nALICE \u20ac BRUNO \u00e9\n"));
        dialog.acceptResult();
        QCOMPARE(dialog.message(), QStringLiteral("Bibliothèque synchronisée."));
        QCOMPARE(readFile(bruno + u'/' + kPath), expected);
        QCOMPARE(git(bruno, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QByteArray());
        platform::GitLibrary aliceHistory(alice);
        QVERIFY(aliceHistory.sync().ok());
        QCOMPARE(readFile(alice + u'/' + kPath), expected);
    }

    void cancelLeavesTheLibrary() {
        const auto [alice, bruno] = team("A\r\n");
        Q_UNUSED(alice)
        // A remote that accepts and never answers: the cancel button ends the wait.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        git(bruno + QStringLiteral("/.."),
            {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
             QStringLiteral("http://127.0.0.1:%1/lib.git").arg(silent.serverPort())});
        platform::GitLibrary history(bruno);
        editor::SyncDialog dialog(history);
        QTimer::singleShot(300, dialog.cancelButton(), &QPushButton::click);
        const platform::SyncOutcome outcome = dialog.synchronize();
        QCOMPARE(outcome.failure, platform::GitFailure::Canceled);
        QCOMPARE(dialog.stepLabel()->text(), outcome.message());
        QCOMPARE(readFile(bruno + u'/' + kPath), QByteArray("A\r\n"));
    }

    void historyComparesAndRestores() {
        const auto [alice, bruno] = team("un\r\n");
        Q_UNUSED(bruno)
        platform::GitLibrary history(alice);
        writeFile(alice + u'/' + kPath, "un\r\ndeux\r\n");
        QVERIFY(history.commitPaths({kPath}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        writeFile(alice + u'/' + kPath, "trois\r\n");
        QVERIFY(history.commitPaths({kPath}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        editor::HistoryDialog dialog(history, kPath, QStringLiteral("Cobol/Batch/Paragraphe"));
        QCOMPARE(dialog.versions()->count(), 3);
        QVERIFY(dialog.versions()->item(2)->text().contains(QStringLiteral("Alice  Ajoute")));
        // Newest and oldest: "un" kept, "trois" in place of nothing.
        dialog.versions()->clearSelection();
        dialog.versions()->item(0)->setSelected(true);
        dialog.versions()->item(2)->setSelected(true);
        QCOMPARE(dialog.comparison()->markedLeft(), QList<int>{0});
        QCOMPARE(dialog.comparison()->markedRight(), QList<int>{0});
        dialog.versions()->clearSelection();
        dialog.versions()->setCurrentRow(1);
        QVERIFY(dialog.restoreButton()->isEnabled());
        QSignalSpy restored(&dialog, &editor::HistoryDialog::restored);
        dialog.restoreButton()->click();
        QCOMPARE(restored.count(), 1);
        QCOMPARE(readFile(alice + u'/' + kPath), QByteArray("un\r\ndeux\r\n"));
        QCOMPARE(dialog.versions()->count(), 4);
        QVERIFY(
            dialog.versions()->item(0)->text().endsWith(QStringLiteral("Restaure Cobol/Batch/Paragraphe")));
        QVERIFY(!dialog.restoreButton()->isEnabled()); // the newest is what is there
    }

    void checkReportOpensEntries() {
        editor::CheckReport report;
        report.setLines(
            {QStringLiteral("Cobol/Batch/F020Section.txt: not listed: character 5 is not a hyphen"),
             QStringLiteral("Cobol/Batch/F050-Large.txt: line 12: passes column 72 (ends at column 75)")});
        QSignalSpy open(&report, &editor::CheckReport::openEntry);
        emit report.list()->itemActivated(report.list()->item(1));
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(0).toString(), QStringLiteral("Cobol/Batch/F050-Large.txt"));
    }

    // The commands in the editor's "Bibliothèque" menu: greyed out with the reason, history created, the
    // report's row opening its template.
    void editorMenuCommands() {
        const QString library = root_.path() + QStringLiteral("/menu/Gabarit");
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n");
        writeFile(library + QStringLiteral("/Cobol/Batch/F020Section.txt"), "x\r\n");
        editor::EditorWindow window(library);
        editor::TeamCommands commands(window);
        QAction* sync = window.action(QStringLiteral("MnSynchroniser"));
        QAction* create = window.action(QStringLiteral("MnCreerHistorique"));
        QVERIFY(sync && create && window.action(QStringLiteral("MnVerifier")) &&
                window.action(QStringLiteral("MnHistorique")));
        QVERIFY(!sync->isEnabled());
        QCOMPARE(sync->toolTip(), platform::gitFailureMessage(platform::GitFailure::NotAWorkTree));
        QVERIFY(create->isEnabled());
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name"),
                           QStringLiteral("Chef")});
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.email"),
                           QStringLiteral("chef@example.org")});
        create->trigger();
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                           QStringLiteral("user.name")});
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                           QStringLiteral("user.email")});
        QCOMPARE(git(library, {QStringLiteral("log"), QStringLiteral("--format=%an %s")}),
                 QByteArray("Chef Crée l'historique de la bibliothèque\n"));
        QVERIFY(!create->isEnabled());
        QCOMPARE(sync->toolTip(), platform::gitFailureMessage(platform::GitFailure::NoRemote));

        commands.showCheckReport();
        auto* report = window.findChild<editor::CheckReport*>();
        QVERIFY(report);
        QCOMPARE(report->list()->count(), 1);
        QCOMPARE(report->list()->item(0)->text(),
                 QStringLiteral("Cobol/Batch/F020Section.txt: not listed: character 5 is not a hyphen"));
        report->setLines({kPath + QStringLiteral(": line 1: passes column 72 (ends at column 75)")});
        emit report->list()->itemActivated(report->list()->item(0));
        QVERIFY(window.hasTemplate());
        QCOMPARE(window.openPlace().fileName, QStringLiteral("F010-Paragraphe.txt"));
    }

    // Each change the editor makes is one commit of just its paths, in the user's name, with a French
    // message naming it; a teammate's unsaved work elsewhere in the folder stays out of it. Undo is a new
    // commit, never a rewrite.
    void editorChangesAreCommits() {
        const auto [alice, bruno] = team("       PARAGRAPHE.\r\n");
        Q_UNUSED(bruno)
        const QString batch = alice + QStringLiteral("/Cobol/Batch/");
        writeFile(batch + QStringLiteral("F050-Fin.txt"), "STOP RUN.\r\n");
        writeFile(batch + QStringLiteral("F090-Brouillon.txt"), "ne pas enregistrer\r\n");
        QVERIFY(platform::GitLibrary(alice)
                    .commitPaths({QStringLiteral("Cobol/Batch/F050-Fin.txt")}, QStringLiteral("Ajoute Fin"))
                    .ok());
        writeFile(batch + QStringLiteral("F050-Fin.txt"), "STOP RUN. *> pas fini\r\n"); // edited outside
        const auto lastCommit = [&] {
            return QString::fromUtf8(
                       git(alice,
                           {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an|%s"),
                            QStringLiteral("--name-status"), QStringLiteral("--no-renames")}))
                .trimmed()
                .replace(u'\t', u' ')
                .split(u'\n', Qt::SkipEmptyParts);
        };
        const auto outside = [&] {
            return QString::fromUtf8(git(alice, {QStringLiteral("status"), QStringLiteral("--porcelain")}))
                .split(u'\n', Qt::SkipEmptyParts);
        };
        const QStringList untouched{QStringLiteral(" M Gabarit/Cobol/Batch/F050-Fin.txt"),
                                    QStringLiteral("?? Gabarit/Cobol/Batch/F090-Brouillon.txt")};

        editor::EditorWindow window(alice);
        QVERIFY(window.history()->tracked());
        QVERIFY(window.openTemplate(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")}));
        window.editor()->insertAtCursor(QStringLiteral("X"));
        QVERIFY(window.save());
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Modifie Cobol/Batch/Paragraphe"),
                                            QStringLiteral("M Gabarit/Cobol/Batch/F010-Paragraphe.txt")}));
        QCOMPARE(outside(), untouched);

        QVERIFY(window.newObject(QStringLiteral("Lecture")));
        const QStringList added = lastCommit();
        QCOMPARE(added.value(0), QStringLiteral("Alice|Ajoute Cobol/Batch/Lecture"));
        QCOMPARE(added.size(), 2);
        QVERIFY2(added.value(1).startsWith(QStringLiteral("A Gabarit/Cobol/Batch/F")) &&
                     added.value(1).endsWith(QStringLiteral("-Lecture.txt")),
                 qPrintable(added.join(u';')));
        QCOMPARE(outside(), untouched);

        window.choose(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")});
        QVERIFY(window.renameChosen(QStringLiteral("Ouverture")));
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Renomme Cobol/Batch/Paragraphe en "
                                                           "Cobol/Batch/Ouverture"),
                                            QStringLiteral("A Gabarit/Cobol/Batch/F010-Ouverture.txt"),
                                            QStringLiteral("D Gabarit/Cobol/Batch/F010-Paragraphe.txt")}));

        QVERIFY(window.deleteChosen());
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Supprime Cobol/Batch/Ouverture"),
                                            QStringLiteral("D Gabarit/Cobol/Batch/F010-Ouverture.txt")}));
        window.undoStack()->undo();
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Annule « Supprime Cobol/Batch/Ouverture »"),
                                            QStringLiteral("A Gabarit/Cobol/Batch/F010-Ouverture.txt")}));
        QCOMPARE(outside(), untouched);
        QCOMPARE(git(alice, {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}),
                 QByteArray("7\n")); // the team's first, Fin, then one a change
    }

    // No identity: the change is made, the user is told once that it is not in the history.
    void changeWithoutIdentityIsSaidOnce() {
        const QString library = root_.path() + QStringLiteral("/anonyme/Gabarit");
        writeFile(library + u'/' + kPath, "A\r\n");
        git(library, {QStringLiteral("init"), QStringLiteral("-q")});
        editor::EditorWindow window(library);
        QVERIFY(window.history()->tracked());
        QStringList said;
        connect(window.history(), &editor::LibraryHistory::failed, this,
                [&said](const QString& message) { said.append(message); });
        window.choose(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")});
        QVERIFY(window.newObject(QStringLiteral("Un")));
        QVERIFY(window.newObject(QStringLiteral("Deux")));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(platform::gitFailureMessage(platform::GitFailure::NoIdentity)),
                 qPrintable(said[0]));
        const QDir batch(library + QStringLiteral("/Cobol/Batch"));
        QCOMPARE(batch.entryList({QStringLiteral("*-Un.txt"), QStringLiteral("*-Deux.txt")}).size(), 2);
        QCOMPARE(git(library, {QStringLiteral("rev-list"), QStringLiteral("--all")}), QByteArray());
    }

    void bytesInTheUsersForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Windows-1252, CR+LF") << QStringLiteral("caf\u00e9 \u20ac\nfin")
                                             << QByteArray("x\xE9\r\n") << QByteArray("caf\xE9 \x80\r\nfin");
        QTest::newRow("a character Windows-1252 lacks: UTF-8 with its mark")
            << QStringLiteral("\u2713\n") << QByteArray("x\r\n")
            << QByteArray("\xEF\xBB\xBF\xE2\x9C\x93\r\n");
        QTest::newRow("UTF-8 without mark, LF")
            << QStringLiteral("\u00e9\n") << QByteArray("\xC3\xA9\n") << QByteArray("\xC3\xA9\n");
        QTest::newRow("CR") << QStringLiteral("a\nb") << QByteArray("a\rb") << QByteArray("a\rb");
    }
    void bytesInTheUsersForm() {
        QFETCH(QString, text);
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, expected);
        QCOMPARE(editor::templateBytesLike(text, model), expected);
    }
};

QTEST_MAIN(TestTeamDialogs)
#include "tst_team_dialogs.moc"
