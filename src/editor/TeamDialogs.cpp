#include "editor/TeamDialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QVBoxLayout>
#include <vector>

#include "library/TemplateEncoding.h"
#include "library/Windows1252.h"

namespace editor {

namespace {

QStringList displayLines(const QByteArray& bytes) {
    return templateDisplayText(bytes).split(u'\n');
}

// The lines of each side that are not in a longest common subsequence of the two. Past a few million
// cells (two very large versions) lines are compared by position.
void differingLines(const QStringList& a, const QStringList& b, QList<int>& onA, QList<int>& onB) {
    const auto n = size_t(a.size());
    const auto m = size_t(b.size());
    if (n * m > 4'000'000) {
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
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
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

QPlainTextEdit* textPane(QWidget* parent, bool readOnly) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setReadOnly(readOnly);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return pane;
}

} // namespace

QString templateDisplayText(const QByteArray& bytes) {
    const library::TemplateEncoding encoding = library::templateEncoding(bytes);
    const QByteArray body = bytes.mid(encoding.markLength);
    QString text = encoding.utf8 ? QString::fromUtf8(body) : library::decodeWindows1252(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray templateBytesLike(const QString& text, const QByteArray& model) {
    QByteArray ending = "\r\n";
    const qsizetype end = model.indexOf('\n');
    const qsizetype cr = model.indexOf('\r');
    if (cr >= 0 && (end < 0 || cr < end))
        ending = cr + 1 < model.size() && model[cr + 1] == '\n' ? "\r\n" : "\r";
    else if (end >= 0)
        ending = "\n";
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const library::TemplateEncoding encoding = library::templateEncoding(model);
    if (!encoding.utf8 && !model.isEmpty()) {
        QStringEncoder encoder("windows-1252");
        QByteArray bytes = encoder.encode(lines);
        if (encoder.isValid() && !encoder.hasError() && library::decodeWindows1252(bytes) == lines)
            return bytes.replace('\n', ending);
    }
    // A character Windows-1252 cannot hold: UTF-8 with its mark, so that the window reads it back the same.
    QByteArray bytes =
        (encoding.markLength > 0 || !encoding.utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
        lines.toUtf8();
    if (model.isEmpty())
        bytes = lines.toUtf8();
    return bytes.replace('\n', ending);
}

SideBySide::SideBySide(QWidget* parent)
    : QWidget(parent)
    , leftTitle_(new QLabel(this))
    , rightTitle_(new QLabel(this))
    , left_(textPane(this, true))
    , right_(textPane(this, true)) {
    // Titles, names and git's messages come from files and other users: shown as written, never as markup.
    for (QLabel* label : {leftTitle_, rightTitle_})
        label->setTextFormat(Qt::PlainText);
    auto* grid = new QHBoxLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (auto [title, pane] : {std::pair{leftTitle_, left_}, std::pair{rightTitle_, right_}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(title);
        column->addWidget(pane);
        grid->addLayout(column);
    }
}

void SideBySide::show(const QString& leftTitle, const QByteArray& left, const QString& rightTitle,
                      const QByteArray& right) {
    leftTitle_->setText(leftTitle);
    rightTitle_->setText(rightTitle);
    const QStringList a = displayLines(left);
    const QStringList b = displayLines(right);
    left_->setPlainText(a.join(u'\n'));
    right_->setPlainText(b.join(u'\n'));
    markedLeft_.clear();
    markedRight_.clear();
    differingLines(a, b, markedLeft_, markedRight_);
    markLines(left_, markedLeft_);
    markLines(right_, markedRight_);
}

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
    reload();
}

QString HistoryDialog::lastMessage() const {
    return message_->text();
}

void HistoryDialog::reload() {
    platform::GitOutcome outcome;
    revisions_ = git_.history(path_, &outcome);
    versions_->clear();
    const QLocale french(QLocale::French, QLocale::France);
    for (const platform::GitRevision& revision : std::as_const(revisions_))
        versions_->addItem(
            QStringLiteral("%1  %2  %3")
                .arg(french.toString(revision.date.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")),
                     revision.author, revision.message));
    message_->setText(outcome.ok() ? QString() : outcome.message());
    if (!revisions_.isEmpty())
        versions_->setCurrentRow(0);
    restore_->setEnabled(false);
}

void HistoryDialog::compare() {
    QList<int> rows;
    for (const QListWidgetItem* item : versions_->selectedItems())
        rows << versions_->row(item);
    std::sort(rows.begin(), rows.end());
    restore_->setEnabled(rows.size() == 1 && rows.constFirst() > 0);
    if (rows.isEmpty())
        return;
    // The older on the left.
    const platform::GitRevision& newer = revisions_.at(rows.constFirst());
    const platform::GitRevision& older = revisions_.at(
        rows.size() > 1 ? rows.constLast() : qMin(rows.constFirst() + 1, int(revisions_.size()) - 1));
    const auto label = [](const platform::GitRevision& r) {
        return QStringLiteral("%1 — %2").arg(r.author, r.message);
    };
    comparison_->show(label(older), git_.contentAt(older.id, older.path).value_or(QByteArray()), label(newer),
                      git_.contentAt(newer.id, newer.path).value_or(QByteArray()));
}

void HistoryDialog::restoreSelected() {
    const int row = versions_->currentRow();
    if (row <= 0 || row >= revisions_.size())
        return;
    const platform::GitOutcome outcome =
        git_.restore(path_, revisions_.at(row), QStringLiteral("Restaure %1").arg(title_));
    if (!outcome.ok()) {
        message_->setText(outcome.message());
        return;
    }
    emit restored(path_);
    reload();
    message_->setText(QStringLiteral("Version restaurée."));
}

SyncDialog::SyncDialog(platform::GitLibrary& git, QWidget* parent)
    : QDialog(parent)
    , git_(git)
    , pages_(new QStackedWidget(this))
    , step_(new QLabel(this))
    , progress_(new QProgressBar(this))
    , cancel_(new QPushButton(QStringLiteral("Annuler"), this))
    , conflictTitle_(new QLabel(this))
    , versions_(new SideBySide(this))
    , result_(textPane(this, false)) {
    setWindowTitle(QStringLiteral("Synchroniser"));
    for (QLabel* label : {step_, conflictTitle_})
        label->setTextFormat(Qt::PlainText);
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
    choices->addWidget(mine);
    choices->addWidget(theirs);
    choices->addStretch();
    choices->addWidget(accept);
    conflictColumn->addLayout(choices);
    pages_->addWidget(conflictPage);

    auto* column = new QVBoxLayout(this);
    column->addWidget(pages_);
    connect(cancel_, &QPushButton::clicked, &git_, &platform::GitLibrary::cancel);
    connect(&git_, &platform::GitLibrary::progress, this, [this](const QString& step, int percent) {
        step_->setText(step);
        progress_->setRange(0, percent < 0 ? 0 : 100);
        if (percent >= 0)
            progress_->setValue(percent);
    });
    connect(mine, &QPushButton::clicked, this, &SyncDialog::keepMine);
    connect(theirs, &QPushButton::clicked, this, &SyncDialog::keepTheirs);
    connect(accept, &QPushButton::clicked, this, &SyncDialog::acceptResult);
    connect(result_, &QPlainTextEdit::textChanged, this, [this] { chosen_.reset(); });
    resize(900, 600);
}

platform::SyncOutcome SyncDialog::synchronize() {
    pages_->setCurrentIndex(0);
    cancel_->setEnabled(true);
    platform::SyncOutcome outcome = git_.sync(resolutions_);
    cancel_->setEnabled(false);
    message_ = outcome.ok() ? QStringLiteral("Bibliothèque synchronisée.") : outcome.message();
    step_->setText(message_);
    if (outcome.failure == platform::GitFailure::Conflict) {
        conflicts_ = outcome.conflicts;
        current_ = 0;
        showConflict();
    } else if (outcome.ok()) {
        resolutions_.clear();
        emit synchronized();
    }
    return outcome;
}

void SyncDialog::showConflict() {
    const platform::SyncConflict& conflict = conflicts_.at(current_);
    conflictTitle_->setText(QStringLiteral("%1 — modifié des deux côtés (%2 sur %3)")
                                .arg(conflict.path)
                                .arg(current_ + 1)
                                .arg(conflicts_.size()));
    versions_->show(conflict.mine ? QStringLiteral("Ma version") : QStringLiteral("Ma version : supprimé"),
                    conflict.mine.value_or(QByteArray()),
                    conflict.theirs ? QStringLiteral("Version de l'équipe")
                                    : QStringLiteral("Version de l'équipe : supprimé"),
                    conflict.theirs.value_or(QByteArray()));
    keepMine();
    pages_->setCurrentIndex(1);
}

void SyncDialog::keepMine() {
    const std::optional<QByteArray> version = conflicts_.value(current_).mine;
    result_->setPlainText(templateDisplayText(version.value_or(QByteArray())));
    chosen_.emplace(version); // after setPlainText, which clears it
}

void SyncDialog::keepTheirs() {
    const std::optional<QByteArray> version = conflicts_.value(current_).theirs;
    result_->setPlainText(templateDisplayText(version.value_or(QByteArray())));
    chosen_.emplace(version);
}

void SyncDialog::acceptResult() {
    if (current_ >= conflicts_.size())
        return;
    const platform::SyncConflict& conflict = conflicts_.at(current_);
    // A version kept as it is keeps its bytes; an edited result takes the form of the user's version.
    const QByteArray model = conflict.mine.value_or(conflict.theirs.value_or(QByteArray()));
    resolutions_.insert(conflict.path, chosen_ ? *chosen_ : templateBytesLike(result_->toPlainText(), model));
    if (++current_ < conflicts_.size())
        showConflict();
    else
        synchronize();
}

} // namespace editor
