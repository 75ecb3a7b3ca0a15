// The editor's keyboard commands and the edited flags typing sets.
#include "QVTEditorEditedFlags.h"
#include "QVTEditorKeyboardCommands.h"

#include <gtest/gtest.h>

namespace {

using Control = QVTEditorControl;
using Command = QVTEditorCommand;
using Effect = QVTEditorCommandEffect;

// Each row is one key press, with the effect the lookup must return for it. The editing state can
// change the answer for the same control and command: MoveUp in the details table selects the
// previous row while editing, but is not handled otherwise. The payee field opens its completions
// on MoveDown in both states.
TEST(FieldKeyboardTest, CommandsByEditingControlAndCommand)
{
    const struct
    {
        bool editing;
        Control control;
        Command command;
        // Nothing and NotHandled are different answers. Cancelling in the payee field while not
        // editing gives Nothing, which still counts as handled, whereas NotHandled is the one
        // effect for which isHandled must be false.
        Effect effect;
    } cases[] = {
        {true, Control::PayeeField, Command::MoveDown, Effect::ShowCompletions},
        {true, Control::CategoryField, Command::MoveToBeginningOfDocument, Effect::ShowCompletions},
        {true, Control::SecuritySymbolField, Command::CancelOperation, Effect::NotHandled},
        {true, Control::DetailsTable, Command::MoveDown, Effect::SelectNextDetailsRow},
        {true, Control::DetailsTable, Command::MoveUp, Effect::SelectPreviousDetailsRow},
        {true, Control::DetailsTable, Command::MoveToEndOfDocument, Effect::ShowCellCompletions},
        {true, Control::DetailsTable, Command::Other, Effect::NotHandled},
        {true, Control::DateField, Command::MoveDown, Effect::NotHandled},
        {true, Control::CreditField, Command::MoveUp, Effect::NotHandled},
        {false, Control::PayeeField, Command::MoveDown, Effect::ShowCompletions},
        {false, Control::PayeeField, Command::CancelOperation, Effect::Nothing},
        {false, Control::CategoryField, Command::Other, Effect::NotHandled},
        {false, Control::DateField, Command::MoveDown, Effect::NotHandled},
        {false, Control::DetailsTable, Command::MoveUp, Effect::NotHandled},
        {false, Control::TransactionNumberField, Command::MoveDown, Effect::SelectNextTransaction},
        {false, Control::DebitField, Command::MoveUp, Effect::SelectPreviousTransaction},
        {false, Control::Other, Command::MoveToEndOfDocument, Effect::NotHandled},
        {false, Control::Other, Command::CancelOperation, Effect::NotHandled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "editing " << c.editing << ", control " << int(c.control) << ", command "
                                        << int(c.command));
        const Effect effect = QVTEditorKeyboardCommands::effect(c.editing, c.control, c.command);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(QVTEditorKeyboardCommands::isHandled(effect), c.effect != Effect::NotHandled);
    }
}

// Three controls share one flag: typing in the transaction amount, credit or debit field sets
// editedAmount. The date, security symbol and other controls have no flag, so beginTyping must
// return false for them.
TEST(FieldKeyboardTest, TypingSetsTheFlagOfItsControlOnly)
{
    using Flags = QVTEditorEditedFlags;
    const struct
    {
        Control control;
        bool recorded;
        // A pointer to the member that must become true, or null for a control that records
        // nothing. The null has to be tested before use, since writing through a null member
        // pointer is undefined.
        bool Flags::*flag;
    } cases[] = {
        {Control::PayeeField, true, &Flags::editedPayee},
        {Control::CategoryField, true, &Flags::editedCategory},
        {Control::TransactionNumberField, true, &Flags::editedTransactionNumber},
        {Control::TransactionAmountField, true, &Flags::editedAmount},
        {Control::CreditField, true, &Flags::editedAmount},
        {Control::DebitField, true, &Flags::editedAmount},
        {Control::DetailsTable, true, &Flags::editedDetails},
        {Control::DateField, false, nullptr},
        {Control::SecuritySymbolField, false, nullptr},
        {Control::Other, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.control));
        // Made anew for each row, because a flag left over from an earlier row would break the
        // comparison below.
        Flags flags;
        EXPECT_EQ(flags.beginTyping(c.control), c.recorded);
        Flags expected;
        if (c.flag)
            expected.*c.flag = true;
        // Comparing the whole struct also catches a flag set by mistake beside the right one.
        EXPECT_EQ(flags, expected);
    }
}

} // namespace
