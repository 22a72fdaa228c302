#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace ui {

// What a screen reader is given for the object list (`ObjectListBox`): a list whose rows are heard by their
// accessible text (a separator as "séparateur"), with their description (why a refused row is not read),
// and as disabled when they cannot be chosen. Qt's own interface for item views reports every row as
// enabled, whatever its flags. An accessibility factory (`QAccessible::installFactory`).
QAccessibleInterface* objectListAccessible(const QString& className, QObject* object);

} // namespace ui
