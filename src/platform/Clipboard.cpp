#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#ifdef QUIPSTACK_X11_KEEPER
#include "platform/ClipboardX11.h"
#endif

namespace platform {

std::optional<QString> clipboardText() {
    // mimeData() is null on a clipboard nobody has written to yet.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

BoundedClipboardText clipboardTextWithin(int timeoutMs) {
#ifdef QUIPSTACK_X11_KEEPER
    // Another program's clipboard on X11: read here, in UTF8_STRING, and only as long as it answers.
    using Outcome = x11::OthersClipboard::Outcome;
    const x11::OthersClipboard others = x11::othersClipboardUtf8(timeoutMs);
    switch (others.outcome) {
    case Outcome::Text:
        return {ClipboardReading::Text, QString::fromUtf8(others.bytes)};
    case Outcome::NoText:
        return {ClipboardReading::NoText, QString()};
    case Outcome::NoAnswer:
        return {ClipboardReading::NoAnswer, QString()};
    case Outcome::NotOffered:    // an owner that answers: Qt's own reading, in what it does offer
    case Outcome::NotApplicable: // our own text, or not X11
        break;
    }
#else
    (void)timeoutMs;
#endif
    if (std::optional<QString> text = clipboardText())
        return {ClipboardReading::Text, *text};
    return {ClipboardReading::NoText, QString()};
}

void setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace platform
