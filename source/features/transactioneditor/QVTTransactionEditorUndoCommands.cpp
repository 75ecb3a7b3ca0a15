/*
 * Answers the undo: and redo: actions of an open edit by choosing between two histories, the
 * focused line edit's own and the controller's undo manager. Validation, execution and the menu
 * title all ask fieldWithOwnStep first and turn to the copy second, so the title names the step
 * that performAction takes. Nothing is kept between calls; focus and editing state are read anew.
 */
#include "QVTTransactionEditorUndoCommands.h"

#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"

#include "primary/QVTAccountModelErrors.h"
#include "store/UndoManager.h"

#include <QAction>
#include <QLineEdit>

namespace {

const QString kUndo = QStringLiteral("undo:");
const QString kRedo = QStringLiteral("redo:");

} // namespace

bool QVTTransactionEditorUndoCommands::respondsToAction(const QString &action) const
{
    // While the edit is open it owns these commands, also when it has
    // nothing to take back: an earlier step of the document is not what a
    // person typing means.
    return (action == kUndo || action == kRedo) && m_controller.editing();
}

bool QVTTransactionEditorUndoCommands::validateAction(const QString &action, bool)
{
    const bool redo = action == kRedo;
    return fieldWithOwnStep(redo) || copyHasStep(redo);
}

void QVTTransactionEditorUndoCommands::performAction(const QString &action, QObject *)
{
    const bool redo = action == kRedo;
    // One call moves one history. The copy's turn comes when the field reports no step left in
    // that direction.
    if (QLineEdit *field = fieldWithOwnStep(redo)) {
        redo ? field->redo() : field->undo();
        return;
    }
    redo ? m_controller.redo() : m_controller.undo();
}

void QVTTransactionEditorUndoCommands::updateItemForAction(const QString &action, QAction *item)
{
    if (!item)
        return;
    const bool redo = action == kRedo;
    const QString name = actionName(redo);
    // An empty name means that neither history has a step, so the bare verb is shown; otherwise
    // the name fills %1, as in "Undo Typing".
    if (name.isEmpty())
        item->setText(qvtLocalizedString(redo ? QStringLiteral("Redo") : QStringLiteral("Undo")));
    else
        item->setText(qvtLocalizedString(redo ? QStringLiteral("Redo %1") : QStringLiteral("Undo %1")).arg(name));
}

QString QVTTransactionEditorUndoCommands::actionName(bool redo) const
{
    if (fieldWithOwnStep(redo))
        return qvtLocalizedString(QStringLiteral("Typing"));
    if (!copyHasStep(redo))
        return {};
    const mirvo::UndoManager *undo = m_controller.undoManager();
    const QString name = redo ? undo->redoActionName() : undo->undoActionName();
    // A step registered without a name still needs a text, because an empty result means there is
    // no step.
    return name.isEmpty() ? qvtLocalizedString(QStringLiteral("Transaction Change")) : name;
}

QLineEdit *QVTTransactionEditorUndoCommands::fieldWithOwnStep(bool redo) const
{
    if (!m_controller.editing())
        return nullptr;
    // The window's focus, which an open menu leaves where it was.
    QWidget *view = m_controller.view();
    auto *field = qobject_cast<QLineEdit *>(view->window()->focusWidget());
    // isAncestorOf keeps out a line edit elsewhere in the same window, whose typing is not part of
    // this edit. Without a focus widget the cast gives null and the search ends here too.
    if (!field || field->isReadOnly() || !view->isAncestorOf(field))
        return nullptr;
    return (redo ? field->isRedoAvailable() : field->isUndoAvailable()) ? field : nullptr;
}

bool QVTTransactionEditorUndoCommands::copyHasStep(bool redo) const
{
    const mirvo::UndoManager *undo = m_controller.editing() ? m_controller.undoManager() : nullptr;
    // True implies an open edit and a non-null manager, which is why actionName can dereference
    // undoManager() right after this check.
    return undo && (redo ? undo->canRedo() : undo->canUndo());
}
