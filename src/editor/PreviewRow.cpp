#include "editor/PreviewRow.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/TemplateEditor.h"
#include "library/ShapedTemplate.h"
#include "output/Choices.h"
#include "output/Shaping.h"
#include "platform/Clipboard.h"
#include "platform/ConfigFolder.h"
#include "platform/Memory.h"
#include "platform/TextFiles.h"
#include "settings/WindowState.h"
#include "ui/MonoFont.h"
#include "ui/TextDisplay.h"

namespace editor {

namespace {
// Lets the key repeat's bursts pass; an edit's lines cost little to shape again.
constexpr int kDelayMs = 50;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// The whole text is shaped this much at a time: the shaping's UTF-16 buffers stay small.
constexpr qsizetype kShapedAtOnceBytes = 1024 * 1024;
// A refresh in steps shapes this much of the text in each (a few milliseconds: a key typed meanwhile waits
// no longer than that), and at least the lines in sight in the first.
constexpr qsizetype kStepBytes = 256 * 1024;

// `utf8` (lines of the text, line breaks as in the file) as the copy gives it at `head` and `ending`.
QString copyOf(const QByteArray& utf8, QStringView head, output::LineEnding ending) {
    // The text goes through the same reading as a file on disk: marked UTF-8 reads as UTF-8 whatever the
    // template's own encoding, and gives the same characters.
    const library::ShapedTemplate shaped = library::shapeTemplate(kUtf8Mark + utf8, head);
    return output::clipboardTextFor(shaped.toPaste, ending, false, QString());
}

QString countText(qsizetype lines) {
    return lines < 2 ? QStringLiteral("%1 ligne").arg(lines) : QStringLiteral("%1 lignes").arg(lines);
}
} // namespace

PreviewRow::PreviewRow(QWidget* parent)
    : QWidget(parent)
    , indentation_(new QComboBox(this))
    , prefixOn_(new QCheckBox(QStringLiteral("Préfixe"), this))
    , prefix_(new QLineEdit(QStringLiteral(")"), this))
    , ending_(new QComboBox(this))
    , lineCount_(new QLabel(this))
    , copy_(new QPushButton(QStringLiteral("C&opier"), this))
    , display_(new ui::TextDisplay(ui::TextDisplay::Lines::Unwrapped, this))
    , delay_(new QTimer(this))
    , steps_(new QTimer(this)) {
    setObjectName(QStringLiteral("PreviewRow"));
    for (int level = 0; level < output::kLevelCount; ++level)
        indentation_->addItem(QString::number(level * output::kIndentStep), level);
    indentation_->setAccessibleName(QStringLiteral("Indentation"));
    prefix_->setMaximumWidth(80);
    prefix_->setAccessibleName(QStringLiteral("Caractères du préfixe"));
    for (const output::LineEndingChoice& choice : output::kLineEndings)
        ending_->addItem(choice.caption, int(choice.value));
    // The ending the window copies with now, as its state file keeps it.
    ending_->setCurrentIndex(ending_->findData(int(windowLineEnding())));
    ending_->setAccessibleName(QStringLiteral("Fin de ligne"));
    copy_->setObjectName(QStringLiteral("BtCopierApercu"));
    copy_->setToolTip(QStringLiteral("Copie le texte de l'aperçu, tel qu'il est affiché."));
    lineCount_->setObjectName(QStringLiteral("LbLignes"));
    // Room for the largest counts: the label is never cut.
    lineCount_->setMinimumWidth(
        lineCount_->fontMetrics().horizontalAdvance(QStringLiteral("9 999 999 lignes")));
    display_->setTextFont(ui::monospacedFont());
    display_->setEdgeColumn(72);
    display_->setAccessibleName(QStringLiteral("Aperçu de la copie"));

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Aperçu de « Copier » — Indent. :"), this);
    title->setMinimumWidth(title->sizeHint().width());
    controls->addWidget(title);
    controls->addWidget(indentation_);
    controls->addWidget(prefixOn_);
    controls->addWidget(prefix_);
    controls->addWidget(ending_);
    controls->addWidget(lineCount_, 1);
    controls->addWidget(copy_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(controls);
    column->addWidget(display_, 1);

    delay_->setSingleShot(true);
    delay_->setInterval(kDelayMs);
    connect(delay_, &QTimer::timeout, this, &PreviewRow::refreshInSight);
    steps_->setSingleShot(true);
    steps_->setInterval(0);
    connect(steps_, &QTimer::timeout, this, &PreviewRow::refreshInSight);
    const auto settingChanged = [this] {
        emit headChanged(head());
        reshapeAll();
    };
    connect(indentation_, &QComboBox::currentIndexChanged, this, settingChanged);
    connect(prefixOn_, &QCheckBox::toggled, this, settingChanged);
    connect(prefix_, &QLineEdit::textChanged, this, settingChanged);
    // The display shows every line ending as a line: the ending changes what is copied, not what is shown.
    connect(copy_, &QPushButton::clicked, this, [this] {
        refreshNow();
        platform::setClipboardText(copiedText());
    });
}

QString lineCountText(QStringView text) {
    // Lines as the paste makes them: a break ends a line, a last line without one counts too.
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n' || (text.at(i) == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n')))
            ++lines;
    }
    if (!text.isEmpty() && text.back() != u'\n' && text.back() != u'\r')
        ++lines;
    return countText(lines);
}

output::LineEnding windowLineEnding() {
    const QString path = platform::configFilePath(settings::kWindowStateFileName, false);
    const std::optional<QByteArray> content = path.isEmpty() ? std::nullopt : platform::readWholeFile(path);
    return settings::parseWindowState(content.value_or(QByteArray()))
        .lineEnding.value_or(settings::nativeLineEnding());
}

QString PreviewRow::head() const {
    return output::lineHead(indentation_->currentData().toInt(), prefixOn_->isChecked(), prefix_->text());
}

output::LineEnding PreviewRow::chosenEnding() const {
    return output::LineEnding(ending_->currentData().toInt());
}

void PreviewRow::follow(const TemplateEditor* editor) {
    editor_ = editor;
    connect(editor, &TemplateEditor::linesEdited, this, &PreviewRow::noteEdit);
    stale_ = true;
    sameHead_ = sameTail_ = 0;
}

void PreviewRow::noteEdit(int line, int linesAdded) {
    // The lines after the last one the edit touched are the former last lines, moved: counted from the
    // end, they stay the same. One more line on each side is shaped again, for a line break whose two
    // halves (CR, LF) an edit joined or parted.
    const int lines = editor_->lineCount();
    const int touchedTo = line + std::max(linesAdded, 0);
    sameHead_ = stale_ ? std::min(sameHead_, line - 1) : line - 1;
    sameTail_ = stale_ ? std::min(sameTail_, lines - 2 - touchedTo) : lines - 2 - touchedTo;
    stale_ = true;
    if (isVisible())
        delay_->start();
}

void PreviewRow::reshapeAll() {
    stale_ = true;
    sameHead_ = sameTail_ = 0;
    keepView_ = true;
    refreshNow();
}

void PreviewRow::release() {
    delay_->stop();
    steps_->stop();
    stale_ = true;
    sameHead_ = sameTail_ = 0;
    keepView_ = false;
    const long length = display_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length == 0)
        return;
    display_->releaseText();
    if (length >= platform::kGiveBackAfterBytes)
        platform::returnFreedMemory();
}

QByteArray PreviewRow::shownLines(int first, int last) const {
    const QString lineHead = head();
    QByteArray shown;
    for (int from = first; from < last;) {
        const int to =
            std::clamp(editor_->lineAt(editor_->lineStart(from) + kShapedAtOnceBytes), from + 1, last);
        if (from != first)
            shown += '\n';
        shown += copyOf(editor_->linesUtf8(from, to), lineHead, output::LineEnding::LF).toUtf8();
        from = to;
    }
    return shown;
}

QString PreviewRow::copiedText() const {
    return editor_ ? copyOf(editor_->linesUtf8(0, editor_->lineCount()), head(), chosenEnding()) : QString();
}

void PreviewRow::refreshNow() {
    delay_->stop();
    steps_->stop();
    if (!editor_)
        return;
    refreshStep(-1, 0);
    showCount();
}

void PreviewRow::refreshInSight() {
    delay_->stop();
    if (!editor_)
        return;
    refreshStep(kStepBytes, int(display_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) + 1);
    showCount();
    if (stale_ && !isHidden())
        steps_->start();
}

void PreviewRow::refreshStep(qsizetype budget, int atLeast) {
    if (!stale_)
        return;
    const int lines = editor_->lineCount();
    const int shown = display_->lineCount();
    // Nothing of the display is the text's (another template, a setting changed): it is shown anew. Else the
    // middle is shaped again, from one line above when the display holds no line of it yet.
    const bool whole = sameHead_ <= 0 && sameTail_ <= 0;
    const int first = whole ? 0 : std::clamp(sameHead_, 0, std::min(lines, shown) - 1);
    const int tail = whole ? 0 : std::clamp(sameTail_, 0, std::min(lines, shown) - 1 - first);
    int to = lines - tail;
    const qsizetype until = budget < 0 ? -1 : editor_->lineStart(first) + budget;
    // The lines that end before the budget is spent (the one it ends in is left for the next step).
    if (until >= 0 && until < editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
        to = std::min(to, std::max(editor_->lineAt(until), first + std::max(1, atLeast)));
    if (whole) {
        // The former text's memory is given back when it was large.
        const bool large =
            display_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) >= platform::kGiveBackAfterBytes;
        if (large)
            display_->releaseText();
        QByteArray part = shownLines(0, to);
        const bool nowLarge = part.size() >= platform::kGiveBackAfterBytes;
        const ui::TextDisplay::ViewPlace place = display_->viewPlace();
        display_->showUtf8(std::move(part), keepView_ ? &place : nullptr);
        // The steps to come add the rest at the end: its room is made once, not by growing in turn.
        if (to < lines)
            display_->SendScintilla(QsciScintillaBase::SCI_ALLOCATE,
                                    editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) +
                                        long(lines) * long(head().toUtf8().size()) + 1);
        if (large || nowLarge)
            platform::returnFreedMemory();
    } else {
        // The display's lines between the head and the tail are the former ones: those up to the last line
        // shaped now go (all of them in the last step).
        const int replaced = to == lines - tail ? shown - tail : std::min(to, shown - tail);
        display_->replaceLines(first, replaced, shownLines(first, to));
    }
    stale_ = to < lines - tail;
    sameHead_ = stale_ ? to : 0;
    sameTail_ = stale_ ? tail : 0;
    if (!stale_)
        keepView_ = false;
}

void PreviewRow::showCount() {
    // The lines the paste makes: a last line left empty by a final break makes none. Each line of the text
    // is one line of the display: while steps remain, its last line is the text's last line shaped.
    const int lines = stale_ ? editor_->lineCount() : display_->lineCount();
    const bool emptyLast = stale_
                               ? shownLines(lines - 1, lines).isEmpty()
                               : display_->SendScintilla(QsciScintillaBase::SCI_LINELENGTH, lines - 1) == 0;
    lineCount_->setText(countText(lines - (emptyLast ? 1 : 0)));
}

} // namespace editor
