#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

namespace mirvo {
class Calendar;
}

class QVTLineItem;
class QVTStatement;

// The line item's reconciled state as the cleared button shows it.
enum QVTReconciledState : int {
    QVTReconciledStateNotCleared = 0,
    QVTReconciledStateCleared = 1,
    QVTReconciledStateReconciled = 2,
};

// The explanation shown instead of toggling a reconciled line item.
struct QVTEditorReconciledAlert
{
    QString messageText;
    QString informativeText;
    QString buttonTitle;
};

// What a click on the cleared button did.
struct QVTEditorClearedToggle
{
    bool changed = false;
    int reconciledState = QVTReconciledStateNotCleared;
    // Set when the line item is reconciled: nothing changed.
    std::optional<QVTEditorReconciledAlert> alert;
};

namespace QVTEditorClearedState {

// "line_item_uncleared.png", "line_item_cleared.png" or
// "line_item_reconciled.png"; any other state shows as not cleared.
QString clearedImageName(int reconciledState);

// Why a reconciled line item cannot be toggled, and how to undo it: through
// the checkbox when the host is reconciling the line item's own statement,
// else through that statement's view.
QVTEditorReconciledAlert reconciledAlert(const QVTLineItem &originalItem, const QVTStatement *hostStatement,
                                         const mirvo::Calendar &calendar);

// Writes the state on the document's line item at once and, while editing,
// on its copy too, so a later commit keeps it: reconciled joins the host's
// statement (the copy the scratch pad's counterpart), cleared and not
// cleared leave any statement. No begin-editing warning is involved.
// Another state is refused with an error and changes nothing.
bool setReconciledState(QVTLineItem &originalItem, QVTLineItem *editingCopy, int reconciledState,
                        QVTStatement *hostStatement, mirvo::Error *error);

// The cleared button's action: reads the state of the line item the editor
// shows (the copy while editing), turns not cleared into cleared and back
// through setReconciledState, and leaves a reconciled one alone with the
// alert that explains why.
QVTEditorClearedToggle toggleReconciledState(QVTLineItem &originalItem, QVTLineItem *editingCopy,
                                             QVTStatement *hostStatement, const mirvo::Calendar &calendar);

} // namespace QVTEditorClearedState
