/*
 * A press opens the menu that menuToShow() returns and waits inside its exec() until it closes,
 * with the button drawn down meanwhile.
 */
#include "controls/ActionButton.h"

#include <QMenu>
#include <QMouseEvent>

ActionButton::ActionButton(QWidget *parent)
    : QPushButton(parent)
{
}

QPoint ActionButton::menuPosition() const
{
    return mapToGlobal(QPoint(0, height() + 4));
}

void ActionButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    setDown(true);
    if (QMenu *menu = menuToShow()) {
        // Runs until the menu closes.
        QPointer<ActionButton> guard(this);
        menu->exec(menuPosition());
        // An action run from the menu may delete this button; setDown() would then touch freed
        // memory.
        if (!guard)
            return;
    }
    setDown(false);
}
