#include "QVTMSheetTakesTheKeys.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QWindow>

void QVTMSheetTakesTheKeys::watch(QDialog *sheet)
{
    if (!sheet || sheet->findChild<QVTMSheetTakesTheKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new QVTMSheetTakesTheKeys(*sheet);
}

QVTMSheetTakesTheKeys::QVTMSheetTakesTheKeys(QDialog &sheet) : QObject(&sheet), m_sheet(&sheet)
{
    sheet.installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &QVTMSheetTakesTheKeys::focusWindowChanged);
    if (sheet.isVisible())
        takeTheKeys();
}

bool QVTMSheetTakesTheKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && event->type() == QEvent::Show)
        takeTheKeys();
    return false;
}

void QVTMSheetTakesTheKeys::focusWindowChanged(QWindow *window)
{
    // Only the window under the sheet taking the keys back: another window
    // of the application (a sheet of this sheet) or another application
    // may have them.
    if (!m_sheet || !m_sheet->isVisible() || !window)
        return;
    const QWidget *under = m_sheet->parentWidget() ? m_sheet->parentWidget()->window() : nullptr;
    if (under && under->windowHandle() == window)
        takeTheKeys();
}

void QVTMSheetTakesTheKeys::takeTheKeys()
{
    // Once the show (or the focus change) has been handled to its end.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_queued = false;
        if (!m_sheet || !m_sheet->isVisible())
            return;
        m_sheet->raise();
        m_sheet->activateWindow();
        // Return presses the sheet's default button.
        if (!m_sheet->focusWidget() || !m_sheet->isAncestorOf(m_sheet->focusWidget())) {
            for (QPushButton *button : m_sheet->findChildren<QPushButton *>())
                if (button->isDefault() && button->isVisible()) {
                    button->setFocus(Qt::ActiveWindowFocusReason);
                    break;
                }
        }
    }, Qt::QueuedConnection);
}
