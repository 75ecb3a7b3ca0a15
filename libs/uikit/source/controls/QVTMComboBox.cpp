/*
 * Watches the list's key presses from an event filter and turns four of them into a choice, using
 * a flag that showPopup and hidePopup keep.
 */
#include "controls/QVTMComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>

QVTMComboBox::QVTMComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The filter sits on the view, which gets the keys while the list is open.
    view()->installEventFilter(this);
}

void QVTMComboBox::showPopup()
{
    m_popupVisible = true;
    QComboBox::showPopup();
}

void QVTMComboBox::hidePopup()
{
    m_popupVisible = false;
    QComboBox::hidePopup();
}

bool QVTMComboBox::takeHighlightedEntry()
{
    const QModelIndex highlighted = view()->currentIndex();
    // An empty list, or one with nothing highlighted, has no valid index.
    if (!m_popupVisible || !highlighted.isValid())
        return false;
    setCurrentIndex(highlighted.row());
    if (isEditable())
        setEditText(itemText(highlighted.row()));
    hidePopup();
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool QVTMComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Returning true swallows the key, so Tab does not also move the focus on.
            if (takeHighlightedEntry())
                return true;
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
