/*
 * Reads the Alt/Option modifier from the keyboard's current state, not from the last event.
 */
#include "platform/OptionKey.h"

#include <QGuiApplication>

namespace platform {

bool optionKeyDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace platform
