/*
 * Adds cutting and pasting to the reflected view. Their keys are handled here first, and other
 * keys go on to the base class. A paste registers an undo step with this view as its target;
 * changing the manager or destroying the view removes such steps.
 */
#include "images/QVTReflectedImageView.h"

#include "support/QVTMBeep.h"

#include "store/UndoManager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

QVTReflectedImageView::QVTReflectedImageView(QWidget *parent)
    : QVTMReflectedImageView(parent)
{
}

QVTReflectedImageView::~QVTReflectedImageView()
{
    setUndoManager(nullptr);
}

void QVTReflectedImageView::setUndoManager(mirvo::UndoManager *undoManager)
{
    // Setting the same manager again keeps the steps already registered.
    if (m_undoManager == undoManager)
        return;
    // Undo steps that would reach this view go with it.
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    m_undoManager = undoManager;
}

void QVTReflectedImageView::cut()
{
    qvtmBeep();
}

void QVTReflectedImageView::paste()
{
    if (m_undoManager) {
        m_undoManager->beginUndoGrouping();
        // Becomes null when the view is destroyed, so the step then does nothing.
        QPointer<QVTReflectedImageView> view(this);
        m_undoManager->registerUndo(this, [view] {
            if (view)
                view->cut();
        });
        m_undoManager->setActionName(QCoreApplication::translate("QVTReflectedImageView", "Image Paste"));
        m_undoManager->endUndoGrouping();
    }
    const QImage pasted = QGuiApplication::clipboard()->image();
    // Without an image on the clipboard the view keeps the one it shows.
    if (!pasted.isNull())
        setImage(pasted);
}

void QVTReflectedImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QVTMReflectedImageView::keyPressEvent(event);
}
