#include "editor/PreviewRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "library/ShapedTemplate.h"
#include "output/Shaping.h"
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
    , endingShown_(new QLabel(this))
    , display_(new ui::TextDisplay(ui::TextDisplay::Lines::Unwrapped, this))
    , delay_(new QTimer(this)) {
    setObjectName(QStringLiteral("PreviewRow"));
    for (int level = 0; level < output::kLevelCount; ++level)
        indentation_->addItem(QString::number(level * output::kIndentStep), level);
    indentation_->setAccessibleName(QStringLiteral("Indentation"));
    prefix_->setMaximumWidth(80);
    prefix_->setAccessibleName(QStringLiteral("Caractères du préfixe"));
    ending_->addItem(QStringLiteral("CR"), int(output::LineEnding::CR));
    ending_->addItem(QStringLiteral("CR+LF"), int(output::LineEnding::CRLF));
    ending_->addItem(QStringLiteral("LF"), int(output::LineEnding::LF));
    ending_->setAccessibleName(QStringLiteral("Fin de ligne"));
    display_->setTextFont(ui::monospacedFont());
    display_->setEdgeColumn(72);
    display_->setAccessibleName(QStringLiteral("Aperçu de la copie"));

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(new QLabel(QStringLiteral("Aperçu de « Copier » — Indent. :"), this));
    controls->addWidget(indentation_);
    controls->addWidget(prefixOn_);
    controls->addWidget(prefix_);
    controls->addWidget(ending_);
    controls->addWidget(endingShown_, 1);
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
    endingShown_->setText(QStringLiteral("%1 lignes").arg(display_->lineCount()));
}

} // namespace editor
