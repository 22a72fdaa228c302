/*
 * Dialogs behind the team's git commands, a three-column comparison of template versions, and the
 * conversions between a template's bytes and the text shown and edited. Each dialog asks its
 * `GitLibrary` for work with `later`, rebuilds its widgets in the result callback and emits a
 * signal (`loaded`, `compared`, `shown`, `recordEnded`, `ended`, `syncEnded`) once that step is
 * over. `SideBySide` marks the lines outside a longest common subsequence of two texts.
 * `SyncDialog` runs in rounds: `start` syncs with the answers gathered so far; `finish` then asks
 * the conflict questions one by one, the last answer starting a new round, or shows what would be
 * sent, the agreement starting a new round, or ends.
 */
#include "editor/TeamDialogs.h"

#include <algorithm>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <vector>

#include "library/ObjectNames.h"
#include "store/TemplateSource.h"

namespace editor {

namespace {

// CRLF is turned into LF before lone CRs, otherwise each CRLF would become two breaks: "a\r\nb\rc"
// gives "a", "b", "c". An empty text gives one empty line.
QStringList linesOf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

// The bytes are decoded by the template rules, already with LF endings, then split into lines.
QStringList displayLines(const QByteArray& bytes) {
    return linesOf(templateDisplayText(bytes));
}

// The lines of each side that are not in a longest common subsequence of the two. Past a few million
// cells (two very large versions) lines are compared by position.
void differingLines(const QStringList& a, const QStringList& b, QList<int>& onA, QList<int>& onB) {
    // Sizes as `size_t`, so the product of two large line counts does not overflow an `int`.
    const auto n = size_t(a.size());
    const auto m = size_t(b.size());
    // The table holds (n + 1) × (m + 1) ints: 2000 lines against 2000 still take the subsequence,
    // 2001 against 2000 are compared by position.
    if (n * m > 4'000'000) {
        // Every index up to the longer side is visited. `value` gives an empty string past the
        // end, so an empty line facing no line would compare equal: the size checks count it as
        // differing too.
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
            if (a.value(i) != b.value(i) || i >= a.size() || i >= b.size()) {
                if (i < a.size())
                    onA << int(i);
                if (i < b.size())
                    onB << int(i);
            }
        }
        return;
    }
    // `common[i][j]` is the length of a longest common subsequence of a's lines from i and b's
    // lines from j; the extra row and column are the empty suffixes, 0.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the last lines back to the first, each cell reading only cells below and to its
    // right, already computed.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[qsizetype(i)] == b[qsizetype(j)] ? common[i + 1][j + 1] + 1
                                                              : qMax(common[i + 1][j], common[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[qsizetype(i)] == b[qsizetype(j)]) {
            ++i;
            ++j;
        } else if (j >= m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            onA << int(i++);
        } else {
            onB << int(j++);
        }
    }
}

// The list replaces every earlier mark of the pane; each marked line is highlighted across the
// full width of the pane.
void markLines(QPlainTextEdit* view, const QList<int>& lines) {
    QList<QTextEdit::ExtraSelection> marks;
    for (const int line : lines) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(view->document()->findBlockByNumber(line));
        mark.format.setBackground(QColor(255, 228, 181));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
    }
    view->setExtraSelections(marks);
}

// Fixed font and no wrapping keep one text line per block, which is what `markLines` marks by
// number.
QPlainTextEdit* textPane(QWidget* parent, bool readOnly) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setReadOnly(readOnly);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return pane;
}

} // namespace

// The text is decoded by the template's own encoding, then given LF endings only, so a template
// written with CRLF or CR compares line for line with one written with LF.
QString templateDisplayText(const QByteArray& bytes) {
    QString text = store::decodeTemplate(bytes).text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The reverse of `templateDisplayText`: the text gets the model's line ending and encoding; an
// empty model takes those of a new template.
QByteArray templateBytesLike(const QString& text, const QByteArray& model) {
    const store::TemplateSource form =
        model.isEmpty() ? store::newTemplateSource() : store::decodeTemplate(model);
    QString lines = text;
    // Every ending is made LF first, so a mixed text takes the model's ending throughout: for a
    // CRLF model, "a\nb\r\nc" becomes "a\r\nb\r\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString ending = form.newLine == store::LineBreak::CRLF ? QStringLiteral("\r\n")
                           : form.newLine == store::LineBreak::CR ? QStringLiteral("\r")
                                                                  : QStringLiteral("\n");
    lines.replace(u'\n', ending);
    const store::EncodedText encoded = store::encodeTemplate(lines, form.encoding);
    if (encoded.ok())
        return encoded.bytes;
    // A character Windows-1252 cannot hold: UTF-8 with its mark, so that the window reads it back the same.
    return store::encodeTemplate(lines, store::TextEncoding::Utf8WithMark).bytes;
}

// Three read-only panes, each under its title; the base column stays hidden until `showWithBase`
// shows it.
SideBySide::SideBySide(QWidget* parent)
    : QWidget(parent)
    , baseTitle_(new QLabel(this))
    , leftTitle_(new QLabel(this))
    , rightTitle_(new QLabel(this))
    , base_(textPane(this, true))
    , left_(textPane(this, true))
    , right_(textPane(this, true)) {
    auto* grid = new QHBoxLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (auto [title, pane] :
         {std::pair{baseTitle_, base_}, std::pair{leftTitle_, left_}, std::pair{rightTitle_, right_}}) {
        title->setTextFormat(Qt::PlainText); // names and authors come from files and other users
        auto* column = new QVBoxLayout;
        column->addWidget(title);
        column->addWidget(pane);
        grid->addLayout(column);
    }
    baseTitle_->hide();
    base_->hide();
}

// Only the titles of columns not explicitly hidden, joined with " | "; `isHidden` does not depend
// on the dialog being on screen.
QString SideBySide::titles() const {
    QStringList shown;
    for (const QLabel* title : {baseTitle_, leftTitle_, rightTitle_})
        if (!title->isHidden())
            shown << title->text();
    return shown.join(QLatin1String(" | "));
}

void SideBySide::showWithBase(const QString& baseTitle, const QByteArray& base, const QString& leftTitle,
                              const QByteArray& left, const QString& rightTitle, const QByteArray& right) {
    // `show` runs first because it hides the base and clears its marks; the base is filled and
    // shown after.
    show(leftTitle, left, rightTitle, right);
    baseTitle_->setText(baseTitle);
    const QStringList b = displayLines(base);
    base_->setPlainText(b.join(u'\n'));
    QList<int> againstLeft;
    QList<int> againstRight;
    QList<int> unused;
    // Only the base's side of each comparison is kept; the other side's lines go to `unused`,
    // which is not read.
    differingLines(b, displayLines(left), againstLeft, unused);
    differingLines(b, displayLines(right), againstRight, unused);
    // The base's marks are its lines that differ from either side, once each, in order: left at 2
    // and 5, right at 5 and 1 give 1, 2, 5.
    markedBase_ = againstLeft;
    for (const int line : std::as_const(againstRight))
        if (!markedBase_.contains(line))
            markedBase_ << line;
    std::sort(markedBase_.begin(), markedBase_.end());
    markLines(base_, markedBase_);
    baseTitle_->show();
    base_->show();
}

void SideBySide::show(const QString& leftTitle, const QByteArray& left, const QString& rightTitle,
                      const QByteArray& right) {
    showTexts(leftTitle, templateDisplayText(left), rightTitle, templateDisplayText(right));
}

// Showing two texts always drops the base column and its marks; both sides are then marked against
// each other.
void SideBySide::showTexts(const QString& leftTitle, const QString& left, const QString& rightTitle,
                           const QString& right) {
    baseTitle_->hide();
    base_->hide();
    markedBase_.clear();
    leftTitle_->setText(leftTitle);
    rightTitle_->setText(rightTitle);
    const QStringList a = linesOf(left);
    const QStringList b = linesOf(right);
    left_->setPlainText(a.join(u'\n'));
    right_->setPlainText(b.join(u'\n'));
    markedLeft_.clear();
    markedRight_.clear();
    differingLines(a, b, markedLeft_, markedRight_);
    markLines(left_, markedLeft_);
    markLines(right_, markedRight_);
}

// A list of the check's lines under a count, with a close button; opening a row asks for its
// entry.
CheckReport::CheckReport(QWidget* parent)
    : QDialog(parent)
    , list_(new QListWidget(this))
    , summary_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Vérification de la bibliothèque"));
    summary_->setTextFormat(Qt::PlainText);
    list_->setObjectName(QStringLiteral("CheckLines"));
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* column = new QVBoxLayout(this);
    column->addWidget(summary_);
    column->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The entry is the row's text before its first ": "; without one, `left(-1)` gives the whole
    // text.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString line = item->text();
        emit openEntry(line.left(line.indexOf(QLatin1String(": "))));
    });
    resize(720, 420);
}

void CheckReport::setLines(const QStringList& lines) {
    list_->clear();
    list_->addItems(lines);
    summary_->setText(lines.isEmpty()
                          ? QStringLiteral("Aucun problème : la bibliothèque est saine.")
                          : QStringLiteral("%1 problème(s) : double-cliquez une ligne pour ouvrir "
                                           "l'entrée.")
                                .arg(lines.size()));
}

// `path` is the file's path in git; `title` only names the window and the restore's commit
// message.
HistoryDialog::HistoryDialog(platform::GitLibrary& git, QString path, QString title, QWidget* parent)
    : QDialog(parent)
    , git_(git)
    , path_(std::move(path))
    , title_(std::move(title))
    , versions_(new QListWidget(this))
    , comparison_(new SideBySide(this))
    , restore_(new QPushButton(QStringLiteral("Restaurer cette version"), this))
    , message_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Historique de %1").arg(title_));
    message_->setTextFormat(Qt::PlainText);
    versions_->setObjectName(QStringLiteral("Versions"));
    // One selected version is compared with the current one; two with each other.
    versions_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* column = new QVBoxLayout(this);
    column->addWidget(versions_, 1);
    column->addWidget(comparison_, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(message_, 1);
    row->addWidget(restore_);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    row->addWidget(close);
    column->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(versions_, &QListWidget::itemSelectionChanged, this, &HistoryDialog::compare);
    connect(restore_, &QPushButton::clicked, this, &HistoryDialog::restoreSelected);
    resize(900, 600);
    // The list fills when git answers, not here.
    reload();
}

QString HistoryDialog::lastMessage() const {
    return message_->text();
}

void HistoryDialog::reload() {
    using Versions = std::pair<QList<platform::GitRevision>, platform::GitOutcome>;
    // The revisions and git's outcome are read together, so an error can be shown next to what was
    // found.
    git_.later<Versions>(
        this,
        [path = path_](platform::GitLibrary& git) {
            platform::GitOutcome outcome;
            QList<platform::GitRevision> revisions = git.history(path, &outcome);
            return Versions{revisions, outcome};
        },
        [this](const Versions& found) {
            // Row i is `revisions_[i]`; the comparison treats row 0 as the newest version.
            revisions_ = found.first;
            versions_->clear();
            const QLocale french(QLocale::French, QLocale::France);
            for (const platform::GitRevision& revision : std::as_const(revisions_))
                versions_->addItem(
                    QStringLiteral("%1  %2  %3")
                        .arg(french.toString(revision.date.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")),
                             revision.author, revision.message));
            // The message is set only on failure; the revisions read are listed either way.
            if (!found.second.ok())
                message_->setText(found.second.message());
            // Selecting row 0 fires `itemSelectionChanged`, so the newest version is compared with
            // the one before it at once.
            if (!revisions_.isEmpty())
                versions_->setCurrentRow(0);
            // Restore stays off after a reload: row 0 is the current version.
            restore_->setEnabled(false);
            emit loaded();
        });
}

void HistoryDialog::compare() {
    QList<int> rows;
    for (const QListWidgetItem* item : versions_->selectedItems())
        rows << versions_->row(item);
    std::sort(rows.begin(), rows.end());
    // Restore needs exactly one selected row, and not row 0.
    restore_->setEnabled(rows.size() == 1 && rows.constFirst() > 0);
    if (rows.isEmpty())
        return;
    // The older on the left.
    const platform::GitRevision newer = revisions_.at(rows.constFirst());
    // With one row the older is the row after it, or the same revision when it is the last: with 3
    // revisions and row 2, min(3, 2) = 2. With two or more, the first and last selected rows.
    const platform::GitRevision older = revisions_.at(
        rows.size() > 1 ? rows.constLast() : qMin(rows.constFirst() + 1, int(revisions_.size()) - 1));
    using Texts = std::pair<QByteArray, QByteArray>;
    git_.later<Texts>(
        this,
        [older, newer](platform::GitLibrary& git) {
            // A version git cannot give is shown as an empty text.
            return Texts{git.contentAt(older.id, older.path).value_or(QByteArray()),
                         git.contentAt(newer.id, newer.path).value_or(QByteArray())};
        },
        [this, older, newer](const Texts& texts) {
            const auto label = [](const platform::GitRevision& r) {
                return QStringLiteral("%1 — %2").arg(r.author, r.message);
            };
            comparison_->show(label(older), texts.first, label(newer), texts.second);
            emit compared();
        });
}

void HistoryDialog::restoreSelected() {
    const int row = versions_->currentRow();
    // Row 0 (the current version) and rows outside the list are not restored.
    if (row <= 0 || row >= revisions_.size())
        return;
    // Off while git works; on failure it stays off until the selection changes.
    restore_->setEnabled(false);
    git_.later<platform::GitOutcome>(
        this,
        [path = path_, revision = revisions_.at(row), title = title_](platform::GitLibrary& git) {
            return git.restore(path, revision, QStringLiteral("Restaure %1").arg(title));
        },
        [this](const platform::GitOutcome& outcome) {
            if (!outcome.ok()) {
                message_->setText(outcome.message());
                return;
            }
            // Emitted before the reload, so the window reads the restored file while the list is
            // being read again.
            emit restored(path_);
            message_->setText(QStringLiteral("Version restaurée."));
            reload();
        });
}

// Bringing back stays off until a deleted template's last bytes have been read.
DeletedDialog::DeletedDialog(platform::GitLibrary& git, QWidget* parent)
    : QDialog(parent)
    , git_(git)
    , list_(new QListWidget(this))
    , text_(textPane(this, true))
    , bringBack_(new QPushButton(QStringLiteral("Ramener"), this))
    , message_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Gabarits supprimés"));
    list_->setObjectName(QStringLiteral("GabaritsSupprimes"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(list_, 1);
    column->addWidget(text_, 2);
    column->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(bringBack_);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    row->addWidget(close);
    column->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QListWidget::currentRowChanged, this, &DeletedDialog::showSelected);
    // Emits the bytes read for the current row; `showSelected` empties `bytes_` on each change of
    // row, so they are never a previous row's.
    connect(bringBack_, &QPushButton::clicked, this, [this] {
        const int chosen = list_->currentRow();
        if (chosen >= 0 && chosen < found_.size() && bytes_)
            emit bringBackAsked(found_.at(chosen).path, *bytes_);
    });
    bringBack_->setEnabled(false);
    resize(720, 520);
    reload();
}

QString DeletedDialog::lastMessage() const {
    return message_->text();
}

void DeletedDialog::setMessage(const QString& text) {
    message_->setText(text);
}

void DeletedDialog::reload() {
    git_.later<store::DeletedTemplates>(
        this, [](platform::GitLibrary& git) { return store::deletedTemplates(git); },
        [this](const store::DeletedTemplates& found) {
            // A reload forgets the bytes read and the choice, since rows may have moved.
            found_ = found.templates;
            bytes_.reset();
            bringBack_->setEnabled(false);
            text_->clear();
            // Signals are blocked while the list is rebuilt, so `showSelected` does not run for
            // each change; no row is current after it.
            const QSignalBlocker quiet(list_);
            list_->clear();
            const QLocale french(QLocale::French, QLocale::France);
            // Each row shows category/language, the title of the file's last section, then the
            // date, author and message of its deletion.
            for (const store::DeletedTemplate& gone : std::as_const(found_))
                list_->addItem(
                    QStringLiteral("%1  %2  %3  (%4)")
                        .arg(gone.path.section(u'/', 0, 1) + u'/' +
                                 library::objectTitle(gone.path.section(u'/', -1)),
                             french.toString(gone.date.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")),
                             gone.author, gone.message));
            if (!found.ok())
                message_->setText(found.message());
            else if (found_.isEmpty())
                message_->setText(QStringLiteral("L'historique ne contient aucun gabarit supprimé."));
            emit loaded();
        });
}

// The bytes are dropped before the read starts, so the button cannot send a previous row's
// template while this one is read.
void DeletedDialog::showSelected() {
    const int row = list_->currentRow();
    bytes_.reset();
    bringBack_->setEnabled(false);
    if (row < 0 || row >= found_.size())
        return;
    const store::DeletedTemplate gone = found_.at(row);
    using Text = std::pair<std::optional<QByteArray>, platform::GitOutcome>;
    git_.later<Text>(
        this,
        [gone](platform::GitLibrary& git) {
            platform::GitOutcome outcome;
            // Read at the parent of the deleting commit (`^`): the template's last content before
            // it was deleted.
            std::optional<QByteArray> bytes = git.contentAt(gone.deletedIn + u'^', gone.path, &outcome);
            return Text{bytes, outcome};
        },
        [this, row](const Text& read) {
            if (list_->currentRow() != row)
                return; // another chosen meanwhile
            // Failure leaves the text pane and the button as they were emptied above, with git's
            // message.
            if (!read.first) {
                message_->setText(read.second.message());
                return;
            }
            bytes_ = read.first;
            text_->setPlainText(templateDisplayText(*bytes_));
            bringBack_->setEnabled(true);
            emit shown();
        });
}

LeftOutDialog::LeftOutDialog(platform::GitLibrary& git, QWidget* parent)
    : QDialog(parent)
    , git_(git)
    , changes_(new QListWidget(this))
    , record_(new QPushButton(QStringLiteral("Enregistrer dans l'historique"), this))
    , message_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Modifications hors historique"));
    changes_->setObjectName(QStringLiteral("ModificationsHorsHistorique"));
    message_->setTextFormat(Qt::PlainText); // a hook's own words among them
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Modifications enregistrées que l'historique ne contient pas "
                                                "encore :"),
                                 this));
    column->addWidget(changes_, 1);
    column->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(record_);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    row->addWidget(close);
    column->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(record_, &QPushButton::clicked, this, &LeftOutDialog::record);
    record_->setEnabled(false);
    resize(640, 400);
    reload();
}

QString LeftOutDialog::lastMessage() const {
    return message_->text();
}

// Recording is offered only when the list was read without error and holds something.
void LeftOutDialog::fill(const store::LeftOutChanges& found) {
    found_ = found.changes;
    changes_->clear();
    for (const store::LeftOutChange& change : std::as_const(found_))
        changes_->addItem(QStringLiteral("%1 — %2").arg(change.kind, change.path));
    record_->setEnabled(found.ok() && !found_.isEmpty());
}

void LeftOutDialog::reload() {
    git_.later<store::LeftOutChanges>(
        this, [](platform::GitLibrary& git) { return store::leftOutChanges(git); },
        [this](const store::LeftOutChanges& found) {
            fill(found);
            if (!found.ok())
                message_->setText(found.message());
            else if (found_.isEmpty())
                message_->setText(
                    QStringLiteral("L'historique contient toutes les modifications enregistrées."));
            emit loaded();
        });
}

// Every listed change is recorded, whatever row is selected.
void LeftOutDialog::record() {
    QStringList paths;
    for (const store::LeftOutChange& change : std::as_const(found_))
        paths << change.path;
    if (paths.isEmpty())
        return;
    record_->setEnabled(false);
    message_->setText(QStringLiteral("Enregistrement…"));
    git_.later<platform::GitOutcome>(
        this, [paths](platform::GitLibrary& git) { return store::recordLeftOut(git, paths); },
        [this](const platform::GitOutcome& outcome) {
            // Said at each attempt: the cause may have changed since (an identity given, a hook fixed).
            message_->setText(outcome.ok() ? QStringLiteral("Modifications enregistrées dans l'historique.")
                                           : outcome.message());
            if (outcome.ok()) {
                // After a success the list is read again, showing what git still lacks;
                // `recordEnded(true)` waits for that refill.
                git_.later<store::LeftOutChanges>(
                    this, [](platform::GitLibrary& git) { return store::leftOutChanges(git); },
                    [this](const store::LeftOutChanges& found) {
                        fill(found);
                        emit recordEnded(true);
                    });
            } else {
                // Offered again after a failure, so the user can retry once the cause is dealt
                // with.
                record_->setEnabled(true);
                emit recordEnded(false);
            }
        });
}

// `tracked` chooses the mode, fixed for the dialog's life: add the team's remote to this history,
// or clone the team's library in place of this one through `place`.
ShareDialog::ShareDialog(platform::GitLibrary& git, bool tracked, Placer place, QWidget* parent)
    : QDialog(parent)
    , git_(git)
    , tracked_(tracked)
    , place_(std::move(place))
    , address_(new QLineEdit(this))
    , step_(new QLabel(this))
    , progress_(new QProgressBar(this))
    , share_(new QPushButton(tracked ? QStringLiteral("Ajouter le dépôt distant")
                                     : QStringLiteral("Cloner comme ma bibliothèque"),
                             this))
    , cancel_(new QPushButton(QStringLiteral("Annuler"), this)) {
    setWindowTitle(QStringLiteral("Partager la bibliothèque"));
    auto* explanation = new QLabel(
        tracked
            ? QStringLiteral("La bibliothèque a un historique : le dépôt de l'équipe devient son dépôt "
                             "distant, et « Synchroniser » y enverra vos modifications.")
            : QStringLiteral("La bibliothèque de l'équipe est copiée à la place de la vôtre ; si la vôtre "
                             "contient quelque chose, elle est gardée à côté, renommée « … (avant "
                             "partage) »."),
        this);
    explanation->setWordWrap(true);
    step_->setTextFormat(Qt::PlainText); // git's words and the address as written
    step_->setWordWrap(true);
    step_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* label = new QLabel(QStringLiteral("&Adresse du dépôt de l'équipe (URL ou chemin) :"), this);
    label->setBuddy(address_);
    address_->setObjectName(QStringLiteral("AdresseDepot"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    auto* column = new QVBoxLayout(this);
    column->addWidget(explanation);
    column->addWidget(label);
    column->addWidget(address_);
    column->addWidget(progress_);
    column->addWidget(step_);
    column->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(share_);
    row->addWidget(cancel_);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    row->addWidget(close);
    column->addLayout(row);
    cancel_->setEnabled(false);
    share_->setDefault(true);
    connect(share_, &QPushButton::clicked, this, &ShareDialog::start);
    // Straight to git's stopper: the click is handled while git runs on its own thread.
    connect(cancel_, &QPushButton::clicked, &git_, &platform::GitLibrary::cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Progress is shown only while this dialog runs a share; a negative percent makes the bar a
    // busy indicator (range 0 to 0).
    connect(&git_, &platform::GitLibrary::progress, this, [this](const QString& step, int percent) {
        if (!running_)
            return;
        step_->setText(step);
        progress_->setRange(0, percent < 0 ? 0 : 100);
        if (percent >= 0)
            progress_->setValue(percent);
    });
    resize(560, 240);
}

QString ShareDialog::message() const {
    return step_->text();
}

void ShareDialog::start() {
    // A second click while running does nothing; an empty address ends with `ended(false)` without
    // starting git.
    if (running_)
        return;
    const QString address = address_->text().trimmed();
    if (address.isEmpty()) {
        step_->setText(QStringLiteral("Indiquez l'adresse du dépôt de l'équipe : une URL ou un chemin."));
        emit ended(false);
        return;
    }
    running_ = true;
    share_->setEnabled(false);
    address_->setEnabled(false);
    cancel_->setEnabled(true);
    // Busy indicator until git reports a first percentage.
    progress_->setRange(0, 0);
    step_->setText(QStringLiteral("Connexion au dépôt de l'équipe…"));
    // Copied so the worker lambda takes only values and not this dialog.
    const bool tracked = tracked_;
    git_.later<store::ShareOutcome>(
        this,
        [address, tracked](platform::GitLibrary& git) {
            // Untracked: a clone is made beside the library. Tracked: the remote is added, and its
            // git outcome is copied into a `ShareOutcome` whose clone stays empty.
            if (!tracked)
                return store::cloneBesideLibrary(git, address);
            store::ShareOutcome outcome;
            static_cast<platform::GitOutcome&>(outcome) = store::addTeamRemote(git, address);
            return outcome;
        },
        [this](const store::ShareOutcome& outcome) {
            // A clone made is put in place through the placer, whose outcome is the one shown; a
            // remote added (no clone) or a failure is shown as is.
            if (outcome.ok() && !outcome.clone.isEmpty())
                finish(place_(outcome.clone));
            else
                finish(outcome);
        });
}

void ShareDialog::finish(const store::ShareOutcome& outcome) {
    running_ = false;
    cancel_->setEnabled(false);
    // The bar stops whatever the end: full when done, empty after a failure.
    progress_->setRange(0, 100);
    progress_->setValue(outcome.ok() ? 100 : 0);
    // After a failure the address can be changed and the share tried again.
    if (!outcome.ok()) {
        share_->setEnabled(true);
        address_->setEnabled(true);
        step_->setText(outcome.message());
        emit ended(false);
        return;
    }
    QString said = tracked_
                       ? QStringLiteral("Dépôt distant ajouté : « Synchroniser » y enverra la bibliothèque.")
                       : QStringLiteral("La bibliothèque de l'équipe est maintenant la vôtre.");
    // `setAside` is where the former library was kept, when there was one to keep.
    if (!outcome.setAside.isEmpty())
        said += QStringLiteral(" Votre ancienne bibliothèque est gardée dans %1.").arg(outcome.setAside);
    step_->setText(said);
    // `shared` comes before `ended(true)`, so the window is up to date when the end is reported.
    emit shared();
    emit ended(true);
}

// Three pages: 0 shows progress, 1 one conflict at a time, 2 what would be sent to the team.
SyncDialog::SyncDialog(platform::GitLibrary& git, QWidget* parent)
    : QDialog(parent)
    , git_(git)
    , pages_(new QStackedWidget(this))
    , step_(new QLabel(this))
    , progress_(new QProgressBar(this))
    , cancel_(new QPushButton(QStringLiteral("Annuler"), this))
    , conflictTitle_(new QLabel(this))
    , versions_(new SideBySide(this))
    , result_(textPane(this, false))
    , keepBoth_(new QPushButton(QStringLiteral("Garder les deux"), this))
    , sending_(new QListWidget(this))
    , send_(new QPushButton(QStringLiteral("Envoyer"), this)) {
    setWindowTitle(QStringLiteral("Synchroniser"));
    step_->setTextFormat(Qt::PlainText);
    step_->setWordWrap(true);
    conflictTitle_->setTextFormat(Qt::PlainText);
    auto* progressPage = new QWidget(pages_);
    auto* progressColumn = new QVBoxLayout(progressPage);
    progressColumn->addWidget(step_);
    progressColumn->addWidget(progress_);
    progressColumn->addWidget(cancel_, 0, Qt::AlignRight);
    progressColumn->addStretch();
    pages_->addWidget(progressPage);

    auto* conflictPage = new QWidget(pages_);
    auto* conflictColumn = new QVBoxLayout(conflictPage);
    conflictColumn->addWidget(conflictTitle_);
    conflictColumn->addWidget(versions_, 2);
    conflictColumn->addWidget(new QLabel(QStringLiteral("Résultat gardé :"), conflictPage));
    conflictColumn->addWidget(result_, 1);
    auto* choices = new QHBoxLayout;
    auto* mine = new QPushButton(QStringLiteral("Garder ma version"), conflictPage);
    auto* theirs = new QPushButton(QStringLiteral("Garder la version de l'équipe"), conflictPage);
    auto* accept = new QPushButton(QStringLiteral("Garder le résultat"), conflictPage);
    // These widgets were built with the dialog as parent; here they move to the page they belong
    // to.
    keepBoth_->setParent(conflictPage);
    choices->addWidget(mine);
    choices->addWidget(theirs);
    choices->addWidget(keepBoth_);
    choices->addStretch();
    choices->addWidget(accept);
    conflictColumn->addLayout(choices);
    pages_->addWidget(conflictPage);

    auto* sendingPage = new QWidget(pages_);
    auto* sendingColumn = new QVBoxLayout(sendingPage);
    auto* sendingTitle = new QLabel(QStringLiteral("Ce qui partira vers l'équipe :"), sendingPage);
    sendingTitle->setBuddy(sending_);
    sending_->setParent(sendingPage);
    sending_->setAccessibleName(QStringLiteral("Ce qui partira vers l'équipe"));
    sendingColumn->addWidget(sendingTitle);
    sendingColumn->addWidget(sending_, 1);
    auto* sendingChoices = new QHBoxLayout;
    auto* dontSend = new QPushButton(QStringLiteral("Ne rien envoyer"), sendingPage);
    send_->setParent(sendingPage);
    send_->setDefault(true);
    sendingChoices->addStretch();
    sendingChoices->addWidget(dontSend);
    sendingChoices->addWidget(send_);
    sendingColumn->addLayout(sendingChoices);
    pages_->addWidget(sendingPage);

    auto* column = new QVBoxLayout(this);
    column->addWidget(pages_);
    // Straight to git's stopper: the click is handled while git runs on its own thread.
    connect(cancel_, &QPushButton::clicked, &git_, &platform::GitLibrary::cancel);
    connect(&git_, &platform::GitLibrary::progress, this, [this](const QString& step, int percent) {
        if (!running_)
            return;
        step_->setText(step);
        progress_->setRange(0, percent < 0 ? 0 : 100);
        if (percent >= 0)
            progress_->setValue(percent);
    });
    connect(mine, &QPushButton::clicked, this, &SyncDialog::keepMine);
    connect(theirs, &QPushButton::clicked, this, &SyncDialog::keepTheirs);
    connect(keepBoth_, &QPushButton::clicked, this, &SyncDialog::keepBothVersions);
    connect(accept, &QPushButton::clicked, this, &SyncDialog::acceptResult);
    connect(send_, &QPushButton::clicked, this, &SyncDialog::send);
    // Declining to send goes back to the progress page with a message; nothing runs, and the
    // answers and agreement given stay.
    connect(dontSend, &QPushButton::clicked, this, [this] {
        message_ = QStringLiteral("Rien n'a été envoyé : la bibliothèque est restée comme avant.");
        step_->setText(message_);
        pages_->setCurrentIndex(0);
    });
    // Any change to the result forgets the side chosen, so "Garder le résultat" then sends the
    // edited text as edited.
    connect(result_, &QPlainTextEdit::textChanged, this, [this] { chosen_.reset(); });
    resize(1100, 640);
}

void SyncDialog::start() {
    if (running_)
        return;
    running_ = true;
    pages_->setCurrentIndex(0);
    cancel_->setEnabled(true);
    progress_->setRange(0, 0);
    step_->setText(QStringLiteral("Synchronisation…"));
    // With `askBeforeSending`, a sync that would send something stops with `NotYetSent` and lists
    // it, unless `agreedSending` matches what would be sent.
    store::SyncOptions options;
    options.askBeforeSending = true;
    options.agreedSending = agreedSending_;
    git_.later<store::SyncReport>(
        this,
        [answers = answers_, options](platform::GitLibrary& git) {
            return store::syncLibrary(git, answers, options);
        },
        [this](const store::SyncReport& report) { finish(report); });
}

void SyncDialog::finish(const store::SyncReport& report) {
    running_ = false;
    cancel_->setEnabled(false);
    // The bar stops whatever the end: full when done, empty after a failure.
    progress_->setRange(0, 100);
    progress_->setValue(report.ok() ? 100 : 0);
    // The left-out changes that were recorded come first, then the report's own lines.
    lines_ = report.recorded.isEmpty()
                 ? QStringList()
                 : QStringList{QStringLiteral("Modifications hors historique enregistrées : %1")
                                   .arg(report.recorded.join(QLatin1String(", ")))};
    lines_ += report.lines;
    message_ = report.ok() ? QStringLiteral("Bibliothèque synchronisée.") : report.message();
    // At most the first 10 paths outside the library are listed after the message.
    if (report.failure == platform::GitFailure::OutsideLibrary)
        message_ += u'\n' + report.outside.mid(0, 10).join(u'\n');
    // The lines are shown only after a success; a failure shows its message alone.
    step_->setText(report.ok() && !lines_.isEmpty() ? message_ + u'\n' + lines_.join(u'\n') : message_);
    // Conflicts are asked from the first; the answers given go with the next `start`.
    if (report.failure == platform::GitFailure::Conflict && !report.questions.isEmpty()) {
        questions_ = report.questions;
        current_ = 0;
        showQuestion();
    } else if (report.failure == platform::GitFailure::NotYetSent) {
        sending_->clear();
        sending_->addItems(report.sending); // items are plain text: names and authors shown as written
        sending_->setCurrentRow(0);
        shownSending_ = report.sendingKey;
        pages_->setCurrentIndex(2);
        send_->setFocus();
    } else if (report.ok()) {
        // After a success the answers and agreement are forgotten, so the next sync starts with
        // none.
        answers_.clear();
        agreedSending_.clear();
        emit synchronized();
    }
    emit syncEnded(report);
}

void SyncDialog::send() {
    // Nothing to agree to, or a sync already running: the click is ignored.
    if (running_ || shownSending_.isEmpty())
        return;
    agreedSending_ = shownSending_;
    start();
}

void SyncDialog::showQuestion() {
    // Shows the question at `current_`, counted from 1 in the title.
    const store::SyncQuestion& question = questions_.at(current_);
    const QLocale french(QLocale::French, QLocale::France);
    conflictTitle_->setText(QStringLiteral("%1 — modifié des deux côtés (%2 sur %3)")
                                .arg(question.place)
                                .arg(current_ + 1)
                                .arg(questions_.size()));
    const QString theirTitle =
        QStringLiteral("Version de l'équipe (%1, %2)")
            .arg(question.theirAuthor,
                 french.toString(question.theirDate.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
    // A side that does not exist (no common version, or deleted) is titled so and shown as an
    // empty text.
    versions_->showWithBase(
        question.base ? QStringLiteral("Version commune") : QStringLiteral("Version commune : aucune"),
        question.base.value_or(QByteArray()),
        question.mine ? QStringLiteral("Ma version") : QStringLiteral("Ma version : supprimé"),
        question.mine.value_or(QByteArray()),
        question.theirs ? theirTitle : theirTitle + QStringLiteral(" : supprimé"),
        question.theirs.value_or(QByteArray()));
    // Nothing lost by default: my text, or the team's when I deleted it.
    if (question.mine)
        keepMine();
    else
        keepTheirs();
    pages_->setCurrentIndex(1);
}

void SyncDialog::keepMine() {
    // `value` gives an empty question past the end, so the result becomes an empty text instead of
    // failing.
    result_->setPlainText(templateDisplayText(questions_.value(current_).mine.value_or(QByteArray())));
    chosen_ = store::SyncChoice::KeepMine; // after setPlainText, which clears it
}

void SyncDialog::keepTheirs() {
    result_->setPlainText(templateDisplayText(questions_.value(current_).theirs.value_or(QByteArray())));
    chosen_ = store::SyncChoice::KeepTheirs;
}

void SyncDialog::keepBothVersions() {
    answer({store::SyncChoice::KeepBoth, {}});
}

// Nothing to answer past the last question.
void SyncDialog::acceptResult() {
    if (current_ >= questions_.size())
        return;
    const store::SyncQuestion& question = questions_.at(current_);
    if (chosen_) {
        answer({*chosen_, {}});
        return;
    }
    // An edited result takes the form of my version (else the team's), by the store's rules; it is a
    // template even when a side had deleted it.
    const QByteArray model =
        question.mine.value_or(question.theirs.value_or(question.base.value_or(QByteArray())));
    answer({store::SyncChoice::Edited, templateBytesLike(result_->toPlainText(), model)});
}

// Each answer is stored under its question's id; the last one starts a new sync with every answer
// given.
void SyncDialog::answer(const store::SyncAnswer& given) {
    if (current_ >= questions_.size())
        return;
    answers_.insert(questions_.at(current_).id, given);
    if (++current_ < questions_.size())
        showQuestion();
    else
        start();
}

} // namespace editor
