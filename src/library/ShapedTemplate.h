#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace library {

// What one read of a template gives, for the window and the command line alike.
struct ShapedTemplate {
    QString shaped;  // decoded, "<User>" filled, `head` in front of every line; "<Recup />" still in place
    QString toPaste; // what the copy command starts from: also a "<User>" that the head brought in is filled
};

// `head` is what the shaping puts in front of every line (output::lineHead).
ShapedTemplate shapeTemplate(const QByteArray& fileBytes, QStringView head);

} // namespace library
