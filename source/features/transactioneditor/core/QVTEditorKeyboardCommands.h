#pragma once

#include "QVTEditorControl.h"

// The text-system commands the editor's fields pass on.
enum class QVTEditorCommand { MoveDown, MoveUp, MoveToEndOfDocument, MoveToBeginningOfDocument, CancelOperation, Other };

// What the editor does with a command from a control's text editor.
enum class QVTEditorCommandEffect {
    // The control handles it itself.
    NotHandled,
    // Select all of the text and show the completions.
    ShowCompletions,
    // Show the completions in the split-line cell being edited.
    ShowCellCompletions,
    SelectNextDetailsRow,
    SelectPreviousDetailsRow,
    // The host selects the next or previous register row.
    SelectNextTransaction,
    SelectPreviousTransaction,
    // Swallowed: handled, nothing happens.
    Nothing,
};

namespace QVTEditorKeyboardCommands {

// The arrows and the document moves open a completing field's list; in
// the split lines they move between rows; while only showing, the arrows
// of a plain field move through the register (not from the date field,
// whose arrows step the date). Escape in a completing field does nothing
// while showing.
QVTEditorCommandEffect effect(bool editing, QVTEditorControl control, QVTEditorCommand command);

// Whether the command counts as handled (the control must not act on it).
constexpr bool isHandled(QVTEditorCommandEffect effect) { return effect != QVTEditorCommandEffect::NotHandled; }

} // namespace QVTEditorKeyboardCommands
