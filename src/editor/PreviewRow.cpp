#include "editor/PreviewRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "library/ShapedTemplate.h"
#include "output/Choices.h"
#include "output/Shaping.h"
#include "platform/Clipboard.h"
#include "platform/ConfigFolder.h"
#include "platform/TextFiles.h"
#include "settings/WindowState.h"
#include "ui/MonoFont.h"
#include "ui/TextDisplay.h"

namespace editor {

namespace {
// Long enough to let a burst of typing pass, short enough to follow it.
constexpr int kDelayMs = 120;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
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
    , delay_(new QTimer(this)) {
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
    connect(delay_, &QTimer::timeout, this, &PreviewRow::refreshNow);
    const auto settingChanged = [this] {
        emit headChanged(head());
        refreshNow();
    };
    connect(indentation_, &QComboBox::currentIndexChanged, this, settingChanged);
    connect(prefixOn_, &QCheckBox::toggled, this, settingChanged);
    connect(prefix_, &QLineEdit::textChanged, this, settingChanged);
    connect(ending_, &QComboBox::currentIndexChanged, this, &PreviewRow::refreshNow);
    connect(copy_, &QPushButton::clicked, this, [this] {
        refreshNow();
        platform::setClipboardText(copied_);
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
    return lines < 2 ? QStringLiteral("%1 ligne").arg(lines) : QStringLiteral("%1 lignes").arg(lines);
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

void PreviewRow::setSource(const QByteArray& utf8) {
    source_ = utf8;
    delay_->start();
}

void PreviewRow::refreshNow() {
    delay_->stop();
    // The text goes through the same reading as a file on disk: marked UTF-8 reads as UTF-8 whatever the
    // template's own encoding, and gives the same characters.
    const library::ShapedTemplate shaped = library::shapeTemplate(kUtf8Mark + source_, head());
    copied_ = output::clipboardTextFor(shaped.toPaste, chosenEnding(), false, QString());
    display_->showText(copied_);
    lineCount_->setText(lineCountText(copied_));
}

} // namespace editor
