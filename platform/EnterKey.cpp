#include "platform/EnterKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVariant>

namespace quillet::platform
{

EnterForDefaults::EnterForDefaults(QCoreApplication &app) : app_(app)
{
    app_.installEventFilter(this);
}

EnterForDefaults::~EnterForDefaults()
{
    app_.removeEventFilter(this);
}

bool EnterForDefaults::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // The layer knows no widgets: buttons are told by their class and properties.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !watched->inherits("QAbstractButton"))
        return false;
    if (watched->inherits("QPushButton") &&
        (watched->property("autoDefault").toBool() || watched->property("default").toBool()))
        return false;
    // Not accepted, so Qt hands the key on to the button's parents and its window.
    event->ignore();
    return true;
}

} // namespace quillet::platform
