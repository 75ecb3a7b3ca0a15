/*
 * Runs the life of one document window: it is made on first request, shown, and closed by one of
 * two routes. performClose() asks first, either the document or windowShouldClose(), while
 * closeWindow() asks nobody.
 */
#include "QVTWindowController.h"

#include "AccountsDocument.h"

QVTWindowController::QVTWindowController(QObject *parent) : QObject(parent) { }

QVTWindowController::~QVTWindowController()
{
    if (m_window) {
        // closingWindow() already answers true while the widget is being destroyed.
        m_closingWindow = true;
        delete m_window.data();
    }
}

QWidget *QVTWindowController::window()
{
    if (!m_window)
        m_window = loadWindow();
    return m_window;
}

void QVTWindowController::showWindow()
{
    QWidget *w = window();
    w->show();
    w->raise();
    w->activateWindow();
}

void QVTWindowController::performClose()
{
    if (!m_window)
        return;
    if (m_shouldCloseDocument && m_document) {
        QPointer<QVTWindowController> self(this);
        m_document->canCloseDocument([self](AccountsDocument *document, bool shouldClose) {
            if (shouldClose && document)
                document->close();
        });
        return;
    }
    if (windowShouldClose())
        closeWindow();
}

void QVTWindowController::closeWindow()
{
    // A call that comes back in while close() runs finds the flag set and returns, so
    // windowWillClose() runs once for each closing.
    if (!m_window || m_closingWindow)
        return;
    m_closingWindow = true;
    windowWillClose();
    m_window->close();
    m_closingWindow = false;
    if (m_document && !m_shouldCloseDocument)
        m_document->removeWindowController(this);
}

bool QVTWindowController::respondsToAction(const QString &action) const
{
    return action == QStringLiteral("performClose:");
}

void QVTWindowController::performAction(const QString &action, QObject *)
{
    if (action == QStringLiteral("performClose:"))
        performClose();
}

QVTResponder *QVTWindowController::nextResponder() const
{
    return m_document;
}
