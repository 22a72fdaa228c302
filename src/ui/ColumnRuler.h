#pragma once

#include <QWidget>

#include "ui/TextDisplay.h"

namespace ui {

// A one-line column ruler drawn in the text's own face and size, its first character over column 1 of the
// text below, wherever sideways scrolling and zoom have put that column.
class ColumnRuler : public QWidget {
    Q_OBJECT
public:
    ColumnRuler(const QString& text, QWidget* parent);

    QString text() const { return text_; }
    // Where the ruler's column (0-based) stands, in the ruler's own coordinates.
    int columnX(int column) const;
    // Column 1 of the text stands at `firstColumnX` (ruler coordinates); nothing is drawn past `right`.
    void follow(int firstColumnX, int right, const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int firstColumnX_ = 0;
    int right_ = 0;
};

} // namespace ui
