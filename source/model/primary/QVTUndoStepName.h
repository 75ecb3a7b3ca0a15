#pragma once

#include "primary/QVTAccountModelErrors.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QString>

// Gives the step a command is recording now the name Edit's Undo and Redo
// show ("Undo New Category"). The command's pending changes join the step
// first, so the name goes to it and not to the step before; a command that
// recorded nothing names nothing. `english` is the title-case name as the
// catalogue holds it.
inline void qvtNameUndoStep(mirvo::ManagedObjectContext *context, const char *english)
{
    if (!context || !context->undoManager())
        return;
    context->processPendingChanges();
    if (context->undoManager()->openStepSerial() != 0)
        context->undoManager()->setActionName(qvtLocalizedString(QString::fromUtf8(english)));
}
