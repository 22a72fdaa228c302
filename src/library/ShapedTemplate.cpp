#include "library/ShapedTemplate.h"

#include "library/TemplateText.h"

namespace library {

ShapedTemplate shapeTemplate(const QByteArray& fileBytes, QStringView head) {
    ShapedTemplate result;
    result.shaped = shapedTemplateText(fileBytes, head);
    // Shares the shaped text's buffer unless the head holds a "<User>" to fill.
    result.toPaste = fillUserAfterShaping(result.shaped, head);
    return result;
}

} // namespace library
