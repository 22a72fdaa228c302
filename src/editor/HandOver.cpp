#include "editor/HandOver.h"

#include "editor/EditorWindow.h"
#include "editor/PlaceLookup.h"
#include "editor/SingleInstance.h"
#include "platform/MessageBox.h"

namespace editor {

namespace {
// Why the start `given` (library, place) cannot be done here; empty when it can.
QString refusalOf(const EditorWindow& window, const QStringList& given) {
    const QString place = given.value(1);
    if (place.isEmpty() || given.value(0) != window.library())
        return {};
    const auto wanted = parsePlace(place);
    if (!wanted || !findPlace(*window.model(), *wanted))
        return QStringLiteral("Gabarit non trouvé : %1").arg(place);
    return {};
}
} // namespace

void followHandOvers(SingleInstance& instance, EditorWindow& window) {
    instance.setJudge([&window](const QStringList& given) { return refusalOf(window, given); });
    QObject::connect(&instance, &SingleInstance::arrived, &window,
                     [&window](const QStringList& given, const QString& refusal) {
                         window.bringToFront();
                         if (!refusal.isEmpty()) {
                             platform::showMessage(&window, refusal);
                             return;
                         }
                         const auto wanted = parsePlace(given.value(1));
                         if (!wanted || given.value(0) != window.library() || window.openPlace(*wanted))
                             return;
                         // Not opened: the user kept the edits of the open template, or the place went
                         // while the user was asked.
                         const QString gone = refusalOf(window, given);
                         if (!gone.isEmpty())
                             platform::showMessage(&window, gone);
                     });
}

} // namespace editor
