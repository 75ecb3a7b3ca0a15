/*
 * Maps a text command to an effect through a fixed order of tests: a completing control is decided
 * first, whether or not the editor is editing, then the split lines while editing, then plain
 * fields while only showing. The mapping depends on nothing but its three arguments, and the
 * caller has to carry the effect out.
 */
#include "QVTEditorKeyboardCommands.h"

namespace {

bool isMove(QVTEditorCommand command)
{
    return command == QVTEditorCommand::MoveDown || command == QVTEditorCommand::MoveUp
        || command == QVTEditorCommand::MoveToEndOfDocument || command == QVTEditorCommand::MoveToBeginningOfDocument;
}

} // namespace

namespace QVTEditorKeyboardCommands {

QVTEditorCommandEffect effect(bool editing, QVTEditorControl control, QVTEditorCommand command)
{
    using Effect = QVTEditorCommandEffect;
    // Must stay ahead of the editing test: each path in here returns, so a completing control
    // never reaches the row and register moves below.
    if (qvtEditorControlCompletes(control)) {
        if (isMove(command))
            return Effect::ShowCompletions;
        // While editing, the same command drops to NotHandled, which leaves it to the control.
        if (!editing && command == QVTEditorCommand::CancelOperation)
            return Effect::Nothing;
        return Effect::NotHandled;
    }
    if (editing) {
        if (control != QVTEditorControl::DetailsTable)
            return Effect::NotHandled;
        switch (command) {
        case QVTEditorCommand::MoveDown:
            return Effect::SelectNextDetailsRow;
        case QVTEditorCommand::MoveUp:
            return Effect::SelectPreviousDetailsRow;
        case QVTEditorCommand::MoveToEndOfDocument:
        case QVTEditorCommand::MoveToBeginningOfDocument:
            return Effect::ShowCellCompletions;
        default:
            return Effect::NotHandled;
        }
    }
    if (control == QVTEditorControl::DetailsTable || control == QVTEditorControl::DateField)
        return Effect::NotHandled;
    if (command == QVTEditorCommand::MoveDown)
        return Effect::SelectNextTransaction;
    if (command == QVTEditorCommand::MoveUp)
        return Effect::SelectPreviousTransaction;
    return Effect::NotHandled;
}

} // namespace QVTEditorKeyboardCommands
