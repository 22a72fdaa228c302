/*
 * Gives each of the window's controls the name and description that screen readers announce, in
 * French. describeControls goes through the controls once and hands each one to a small helper.
 * The helper always sets the description but sets the name only when one is given, so buttons
 * whose caption already says what they are keep it as their name. The indentation and line-ending
 * buttons take their wording from the output's own step and ending tables.
 */
#include "ui/ControlDescriptions.h"

#include <QButtonGroup>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/ColumnRuler.h"
#include "ui/Controls.h"
#include "ui/MainWindowLayout.h"
#include "ui/TextDisplay.h"

namespace ui {

namespace {
void describe(QWidget* control, const QString& name, const QString& description) {
    // An empty name leaves the accessible name untouched, so the control's own text is what gets
    // announced.
    if (!name.isEmpty())
        control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}
} // namespace

void describeControls(const WCollerControls& c) {
    describe(c.BtCategorie, QStringLiteral("Catégorie"), QStringLiteral("Catégorie de gabarits"));
    describe(c.BtLangage, QStringLiteral("Langage"), QStringLiteral("Langage de la catégorie choisie"));
    describe(c.LbObjet, QStringLiteral("Objets"), QStringLiteral("Gabarits du langage choisi"));
    describe(c.ChDisplay, QStringLiteral("Gabarit"),
             QStringLiteral("Texte du gabarit choisi, tel qu'il sera copié"));
    describe(c.tMargCobol, QStringLiteral("Règle des colonnes COBOL"),
             QStringLiteral("Numéros des colonnes au-dessus du texte"));
    describe(c.BtCopier, QString(), QStringLiteral("Copie le gabarit dans le presse-papier"));
    describe(c.GroupBox1, QStringLiteral("Indentation et préfixe"),
             QStringLiteral("Décalage et caractères ajoutés au début de chaque ligne"));
    for (int i = 0; i < int(c.BtTAB.size()); ++i) {
        // Button i shifts lines by kIndentStep × i spaces. Counts 0 and 1 take the singular
        // "espace", as French does below 2.
        const int spaces = output::kIndentStep * i;
        describe(c.BtTAB[i],
                 spaces < 2 ? QStringLiteral("Indentation : %1 espace").arg(spaces)
                            : QStringLiteral("Indentation : %1 espaces").arg(spaces),
                 QStringLiteral("Décale chaque ligne du gabarit vers la droite"));
    }
    describe(c.BtPrefCar, QStringLiteral("Préfixe"),
             QStringLiteral("Ajoute les caractères de préfixe au début de chaque ligne"));
    describe(c.ChPrefCar, QStringLiteral("Caractères de préfixe"),
             QStringLiteral("Caractères ajoutés au début de chaque ligne quand le préfixe est coché"));
    describe(c.GroupBox2, QStringLiteral("Fin de ligne"), QStringLiteral("Fin de ligne du texte copié"));
    // Each line-ending button is found in the group by its ending's value as id and described with
    // that ending's caption.
    for (const output::LineEndingChoice& ending : output::kLineEndings)
        describe(c.endingGroup->button(int(ending.value)), QString(),
                 QStringLiteral("Fin de ligne %1 à la copie").arg(ending.caption));
}

} // namespace ui
