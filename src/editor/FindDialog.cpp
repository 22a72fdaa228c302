/*
 * Searches every template listed in the library tree for a piece of text and lists each matching
 * line. `search` runs `find` on the field's text and the case box. `find` walks the tree model
 * three levels deep (category, language, object), reads each template file from disk and decodes
 * it, then splits it into lines and records the first match in each line. Each result item keeps
 * its place as a string list under `kPlaceRole`. When an item is activated, that list is unpacked
 * into the `chosen` signal.
 */
#include "editor/FindDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "library/TemplateText.h"
#include "platform/TextFiles.h"
#include "store/Library.h"
#include "store/TemplateSource.h"

namespace editor {

namespace {
// Holds a hit's place as five strings: category, language, file name, 0-based line, column.
constexpr int kPlaceRole = Qt::UserRole + 1;
}

FindDialog::FindDialog(const store::Library* library, const LibraryTree* tree, QWidget* parent)
    : QDialog(parent)
    , library_(library)
    , tree_(tree)
    , field_(new QLineEdit(this))
    , matchCase_(new QCheckBox(QStringLiteral("Respecter la casse"), this))
    , results_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Chercher dans la bibliothèque"));
    field_->setAccessibleName(QStringLiteral("Texte cherché"));
    results_->setHeaderLabels({QStringLiteral("Objet"), QStringLiteral("Ligne"), QStringLiteral("Texte")});
    auto* go = new QPushButton(QStringLiteral("Chercher"), this);
    go->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(field_, 1);
    row->addWidget(matchCase_);
    row->addWidget(go);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(results_, 1);
    resize(700, 450);
    connect(go, &QPushButton::clicked, this, &FindDialog::search);
    connect(field_, &QLineEdit::returnPressed, this, &FindDialog::search);
    connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QStringList place = item->data(0, kPlaceRole).toStringList();
        // An item whose data is not exactly those five strings emits nothing.
        if (place.size() == 5)
            emit chosen(LibraryTree::Place{place[0], place[1], place[2]}, place[3].toInt(), place[4].toInt());
    });
}

QList<FindDialog::Hit> FindDialog::find(const QString& text, bool matchCase) const {
    QList<Hit> hits;
    // Empty text yields no hits; otherwise every line would match.
    if (text.isEmpty())
        return hits;
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int c = 0; c < tree_->rowCount(); ++c) {
        const QModelIndex category = tree_->index(c, 0);
        for (int l = 0; l < tree_->rowCount(category); ++l) {
            const QModelIndex language = tree_->index(l, 0, category);
            for (int o = 0; o < tree_->rowCount(language); ++o) {
                const QModelIndex object = tree_->index(o, 0, language);
                // Only template rows are searched; rows of any other kind are skipped.
                if (LibraryTree::kindOf(object) != LibraryTree::Kind::Template)
                    continue;
                const LibraryTree::Place place = LibraryTree::placeOf(object);
                const QString path =
                    QDir(library_->languagePath(place.category, place.language)).filePath(place.fileName);
                // A file that cannot be read within the size limit is skipped silently, with no
                // hit and no message.
                const auto bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
                if (!bytes)
                    continue;
                const QString content = store::decodeTemplate(*bytes).text;
                // The whole text is checked first, so files without a match are never split into
                // lines.
                if (!content.contains(text, sensitivity))
                    continue;
                int line = 0;
                qsizetype start = 0;
                for (qsizetype i = 0; i <= content.size(); ++i) {
                    const bool end =
                        i == content.size() || content.at(i) == u'\n' ||
                        (content.at(i) == u'\r' && (i + 1 == content.size() || content.at(i + 1) != u'\n'));
                    if (!end)
                        continue;
                    QString lineText = content.mid(start, i - start);
                    // In a `\r\n` pair only the `\n` ends the line, so the `\r` is left on the
                    // text and removed here.
                    if (lineText.endsWith(u'\r'))
                        lineText.chop(1);
                    // Only the first match in a line is kept. Its column counts UTF-16 units of
                    // the line without its break.
                    if (const qsizetype at = lineText.indexOf(text, 0, sensitivity); at >= 0)
                        hits.append(Hit{place, object.data().toString(), line, int(at), lineText});
                    ++line;
                    // Skips the break; for `\r\n` the `\r` was already inside the previous line's
                    // text.
                    start = i + 1;
                }
            }
        }
    }
    return hits;
}

void FindDialog::search() {
    results_->clear();
    for (const Hit& hit : find(field_->text(), matchCase_->isChecked())) {
        auto* item = new QTreeWidgetItem(results_);
        item->setText(0, hit.place.category + QStringLiteral(" › ") + hit.place.language +
                             QStringLiteral(" › ") + hit.title);
        // Shown 1-based; the place data below keeps it 0-based.
        item->setText(1, QString::number(hit.line + 1));
        // Trimmed only for display; the stored column still counts from the untrimmed line.
        item->setText(2, hit.text.trimmed());
        item->setData(0, kPlaceRole,
                      QStringList{hit.place.category, hit.place.language, hit.place.fileName,
                                  QString::number(hit.line), QString::number(hit.column)});
    }
    results_->resizeColumnToContents(0);
}

} // namespace editor
