#pragma once

#include <functional>
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/GitLibrary.h"
#include "store/DeletedTemplates.h"
#include "store/LeftOutChanges.h"
#include "store/LibraryShare.h"
#include "store/LibrarySync.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The editor's rooms for a team's library: the check report, a template's history, the sync with its
// conflict view. Each works over platform::GitLibrary or the check's lines, with no knowledge of the tree.
namespace editor {

// A template's bytes as text for reading (the window's encoding rule, line breaks as "\n").
QString templateDisplayText(const QByteArray& bytes);

// Text in the form of `model`, by the store's rules: its encoding (UTF-8 with or without mark, else
// Windows-1252 when every character fits, UTF-8 with its mark when one does not) and its most common line
// ending.
QByteArray templateBytesLike(const QString& text, const QByteArray& model);

// Two texts side by side, the lines that differ between them marked on both sides; with a third, their
// common base on the left, its lines that either side changed marked.
class SideBySide : public QWidget {
    Q_OBJECT
public:
    explicit SideBySide(QWidget* parent = nullptr);
    void show(const QString& leftTitle, const QByteArray& left, const QString& rightTitle,
              const QByteArray& right);
    // Two texts already decoded (the editor's unsaved one beside the disk's), any line breaks.
    void showTexts(const QString& leftTitle, const QString& left, const QString& rightTitle,
                   const QString& right);
    void showWithBase(const QString& baseTitle, const QByteArray& base, const QString& leftTitle,
                      const QByteArray& left, const QString& rightTitle, const QByteArray& right);
    // 0-based lines marked as different, left and right (each against the other), base (against either).
    QList<int> markedLeft() const { return markedLeft_; }
    QList<int> markedRight() const { return markedRight_; }
    QList<int> markedBase() const { return markedBase_; }
    QString titles() const; // the column titles shown, separated by " | "

private:
    QLabel* baseTitle_;
    QLabel* leftTitle_;
    QLabel* rightTitle_;
    QPlainTextEdit* base_;
    QPlainTextEdit* left_;
    QPlainTextEdit* right_;
    QList<int> markedLeft_;
    QList<int> markedRight_;
    QList<int> markedBase_;
};

// "Vérifier la bibliothèque": one row per problem; activating a row asks to open its entry.
class CheckReport : public QDialog {
    Q_OBJECT
public:
    explicit CheckReport(QWidget* parent = nullptr);
    // Lines as `quipstack check` prints them: "<path inside the library>: <problem>".
    void setLines(const QStringList& lines);
    QListWidget* list() const { return list_; }

signals:
    void openEntry(const QString& pathInsideLibrary);

private:
    QListWidget* list_;
    QLabel* summary_;
};

// "Historique du gabarit": its versions (date, author, message), any two side by side, and "Restaurer
// cette version" as a new commit.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // `path` inside the library, `title` as the tree names it ("Cobol/Batch/Paragraphe").
    HistoryDialog(platform::GitLibrary& git, QString path, QString title, QWidget* parent = nullptr);

    QListWidget* versions() const { return versions_; }
    SideBySide* comparison() const { return comparison_; }
    QPushButton* restoreButton() const { return restore_; }
    QString lastMessage() const;
    // Asks git for the versions; the list fills when they come (git runs on its own thread).
    void reload();

signals:
    void restored(const QString& path);
    // The versions are listed, or a comparison is shown (for whoever waits on them).
    void loaded();
    void compared();

private:
    void compare();
    void restoreSelected();

    platform::GitLibrary& git_;
    QString path_;
    QString title_;
    QList<platform::GitRevision> revisions_;
    QListWidget* versions_;
    SideBySide* comparison_;
    QPushButton* restore_;
    QLabel* message_;
};

// "Gabarits supprimés": the templates the history holds and the library no longer does, newest deletion
// first, each with its last text; "Ramener" asks for one back (the window brings it back as a plan, which
// Edition's "Annuler" takes back).
class DeletedDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeletedDialog(platform::GitLibrary& git, QWidget* parent = nullptr);

    QListWidget* templates() const { return list_; }
    QPushButton* bringBackButton() const { return bringBack_; }
    QPlainTextEdit* lastText() const { return text_; }
    QString lastMessage() const;
    void setMessage(const QString& text);
    void reload();

signals:
    // `path` inside the library, with its last bytes.
    void bringBackAsked(const QString& path, const QByteArray& bytes);
    void loaded();
    void shown(); // the selected template's last text is in view

private:
    void showSelected();

    platform::GitLibrary& git_;
    QList<store::DeletedTemplate> found_;
    std::optional<QByteArray> bytes_; // the selected template's last text, once read
    QListWidget* list_;
    QPlainTextEdit* text_;
    QPushButton* bringBack_;
    QLabel* message_;
};

// "Modifications hors historique": the saved changes the history does not hold yet (git could not record
// them: no identity, a hook that refused, git missing), and "Enregistrer dans l'historique", which commits
// them as the sync does before it starts. Why git refused is said at each attempt, git's words as written.
class LeftOutDialog : public QDialog {
    Q_OBJECT
public:
    explicit LeftOutDialog(platform::GitLibrary& git, QWidget* parent = nullptr);

    QListWidget* changes() const { return changes_; }
    QPushButton* recordButton() const { return record_; }
    QString lastMessage() const;
    // Asks git for the list again (on its own thread).
    void reload();
    void record();

signals:
    // The list is filled, or a recording ended (for whoever waits on them).
    void loaded();
    void recordEnded(bool recorded);

private:
    void fill(const store::LeftOutChanges& found);

    platform::GitLibrary& git_;
    QList<store::LeftOutChange> found_;
    QListWidget* changes_;
    QPushButton* record_;
    QLabel* message_;
};

// "Partager…": a team's repository (a URL or a path) cloned as the user's library when it has no history,
// or added as the remote of the history it has. Git runs on its own thread, "Annuler" ends it at once, the
// progress bar stops at every end, and a failure says its cause in French (git's words as written).
class ShareDialog : public QDialog {
    Q_OBJECT
public:
    // Puts a finished clone in the library's place (the window lets go of the library's files first).
    using Placer = std::function<store::ShareOutcome(const QString& clone)>;
    // `tracked`: the library has a history, and the address becomes its remote.
    ShareDialog(platform::GitLibrary& git, bool tracked, Placer place, QWidget* parent = nullptr);

    QLineEdit* address() const { return address_; }
    QPushButton* shareButton() const { return share_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return progress_; }
    QString message() const;
    bool running() const { return running_; }
    void start();

signals:
    // The library is now shared (cloned in place, or its remote added).
    void shared();
    void ended(bool ok);

private:
    void finish(const store::ShareOutcome& outcome);

    platform::GitLibrary& git_;
    bool tracked_;
    Placer place_;
    QLineEdit* address_;
    QLabel* step_;
    QProgressBar* progress_;
    QPushButton* share_;
    QPushButton* cancel_;
    bool running_ = false;
};

// "Synchroniser": the steps with a progress bar and "Annuler" (git runs on its own thread and the window
// stays usable; "Annuler" ends git and its children at once). Each template both sides changed is asked
// about once: base, mine and the team's side by side with the differing lines marked, and a result to
// keep; then the sync starts again with the answers. Before anything is sent, what goes is listed (the
// commits by author, the objects they touch) and sent only on "Envoyer".
class SyncDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncDialog(platform::GitLibrary& git, QWidget* parent = nullptr);

    // Starts one sync with the answers given so far; syncEnded() tells its outcome.
    void start();
    bool running() const { return running_; }

    QLabel* stepLabel() const { return step_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* keepBothButton() const { return keepBoth_; }
    QLabel* conflictTitle() const { return conflictTitle_; }
    // The question shown now, and the choices for it.
    SideBySide* conflictView() const { return versions_; }
    QPlainTextEdit* resultEdit() const { return result_; }
    // What would go, shown before it goes, one row per author (then the sync's own commits).
    QListWidget* sendingList() const { return sending_; }
    QPushButton* sendButton() const { return send_; }
    // Sends what the list shows (the sync runs again, agreed on it); nothing is sent otherwise.
    void send();
    void keepMine();
    void keepTheirs();
    // Keeps the team's text under the name and mine beside it, and moves on.
    void keepBothVersions();
    // Records the result shown for the question in view and moves to the next, or syncs again after the
    // last.
    void acceptResult();
    QString message() const { return message_; }
    // What the last sync did, one line per object (as `quipstack sync` prints them).
    QStringList lines() const { return lines_; }

signals:
    void synchronized();
    void syncEnded(const store::SyncReport& report);

private:
    void finish(const store::SyncReport& report);
    void showQuestion();
    void answer(const store::SyncAnswer& answer);

    platform::GitLibrary& git_;
    QStackedWidget* pages_;
    QLabel* step_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* conflictTitle_;
    SideBySide* versions_;
    QPlainTextEdit* result_;
    QPushButton* keepBoth_;
    QListWidget* sending_;
    QPushButton* send_;
    QString shownSending_; // the sendingKey of the list shown
    QString agreedSending_;
    QList<store::SyncQuestion> questions_;
    int current_ = 0;
    // The version kept as it is; none once the result was edited.
    std::optional<store::SyncChoice> chosen_;
    store::SyncAnswers answers_;
    QString message_;
    QStringList lines_;
    bool running_ = false;
};

} // namespace editor
