#include "output/CopyTransform.h"

#include "library/TemplateText.h"

namespace output {

bool isMergeCaption(const QString& caption) {
    return caption.compare(kPlainCaption, Qt::CaseInsensitive) != 0;
}

QString clipboardTextFor(const QString& shapedText, LineEnding ending, bool merge,
                         const QString& formerText) {
    QString text = library::toCrLineBreaks(shapedText);
    switch (ending) {
    case LineEnding::CR:
        break;
    case LineEnding::CRLF:
        text.replace(u'\r', QLatin1String("\r\n"));
        break;
    case LineEnding::LF:
        text.replace(u'\r', u'\n');
        break;
    }
    return text.replace(kMergePlaceholder, merge ? formerText : QString(), Qt::CaseInsensitive);
}

} // namespace output
