// The cleared button: its picture, the toggle on the document or on both
// the document and the copy, and the refusal of reconciled line items.
#include "FieldTestSupport.h"

#include "QVTEditorClearedState.h"

#include "primary/QVTStatement.h"

#include "calendar/Calendar.h"

using namespace mirvo;
namespace Cleared = QVTEditorClearedState;

namespace {

// Exercises the cleared state of a line item, where 0 is uncleared, 1 cleared and 2 reconciled:
// its picture, toggling it and setting it outright. The fixture creates one account with two
// statements, and lineInState books a line that already has the wanted state. The tests then call
// the functions with the document's line alone or together with an editing copy, and check that
// both agree afterwards. The state isn't stored as a number but follows from two values on the
// line, its cleared flag and its statement.
class ClearedStateTest : public FieldTest
{
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        // Two statements of the same account are needed to tell the statement a line belongs to
        // from another one that is being reconciled.
        march = QVTStatement::insertNewStatementForAccount(checking, dayAt(2026, 3, 1), dayAt(2026, 3, 31), context);
        april = QVTStatement::insertNewStatementForAccount(checking, dayAt(2026, 4, 1), dayAt(2026, 4, 30), context);
    }

    // Builds the state from its parts: 0 leaves the cleared flag empty rather than false, 1 sets
    // it to true, and 2 also attaches the March statement.
    QVTLineItem *lineInState(int state)
    {
        QVTLineItem *line = booked(checking, "Withdrawal", "-15");
        line->setCleared(state >= 1 ? std::optional<bool>(true) : std::nullopt);
        if (state == 2)
            line->setStatement(march);
        return line;
    }

    QVTPrimaryAccount *checking = nullptr;
    // The statement that lineInState attaches for state 2.
    QVTStatement *march = nullptr;
    QVTStatement *april = nullptr;
    const Calendar calendar = Calendar::current();
};

TEST_F(ClearedStateTest, ThePictureFollowsTheState)
{
    // 7 is no known state and falls back to the uncleared picture.
    const struct
    {
        int state;
        const char *image;
    } cases[] = {
        {0, "line_item_uncleared.png"},
        {1, "line_item_cleared.png"},
        {2, "line_item_reconciled.png"},
        {7, "line_item_uncleared.png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Cleared::clearedImageName(c.state), QString::fromLatin1(c.image)) << c.state;
}

TEST_F(ClearedStateTest, WhileShowingTheToggleChangesTheDocumentAtOnce)
{
    const struct
    {
        int from, to;
    } cases[] = {{1, 0}, {0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        QVTLineItem *line = lineInState(c.from);
        // Saving first leaves the context without changes, so the hasChanges check after the
        // toggle can only be satisfied by the toggle itself.
        ASSERT_TRUE(package->save(nullptr));
        ASSERT_FALSE(context->hasChanges());

        // Without a copy the line is only being shown, and the change goes straight to the
        // document's line.
        const QVTEditorClearedToggle toggle = Cleared::toggleReconciledState(*line, nullptr, nullptr, calendar);
        EXPECT_TRUE(toggle.changed);
        EXPECT_FALSE(toggle.alert);
        EXPECT_EQ(toggle.reconciledState, c.to);
        EXPECT_EQ(line->reconciledState(), c.to);
        // Going back to uncleared must empty the flag. A stored false would be a different value
        // and fail here.
        EXPECT_EQ(line->cleared(), c.to ? std::optional<bool>(true) : std::nullopt);
        EXPECT_TRUE(context->hasChanges()) << "written to the document's context";
    }
}

TEST_F(ClearedStateTest, WhileEditingTheToggleReadsTheCopyAndWritesBoth)
{
    // Original and copy start out different, 0 and 1, so the result shows which one was read. From
    // the copy the toggle gives 0; from the original it would give 1.
    QVTLineItem *original = lineInState(0);
    QVTLineItem *copy = editingCopy(original);
    ASSERT_NE(copy, nullptr);
    // The copy already says cleared: that is what the editor shows.
    copy->setCleared(true);

    const QVTEditorClearedToggle toggle = Cleared::toggleReconciledState(*original, copy, nullptr, calendar);
    EXPECT_TRUE(toggle.changed);
    EXPECT_EQ(toggle.reconciledState, 0);
    EXPECT_EQ(copy->reconciledState(), 0);
    EXPECT_EQ(original->reconciledState(), 0);

    // The second toggle starts with both at 0 and must bring both to 1.
    Cleared::toggleReconciledState(*original, copy, nullptr, calendar);
    EXPECT_EQ(copy->reconciledState(), 1);
    EXPECT_EQ(original->reconciledState(), 1);
}

TEST_F(ClearedStateTest, AReconciledLineItemIsNotToggledAndSaysHowToUndoIt)
{
    QVTLineItem *reconciled = lineInState(2);
    const QString message = QStringLiteral("This transaction is currently reconciled.");
    const QString howTo = QStringLiteral("Unlock the selected statement (if necessary) and use the checkbox in the column "
                                         "to the left to unreconcile this transaction.");
    const QString elsewhere = QStringLiteral("You can remove this transaction from the statement %1 by switching to the "
                                             "statement view.")
                                  .arg(march->displayTitle(calendar));
    // The title is inserted into the expected text, so an empty one would make that comparison
    // prove little.
    ASSERT_FALSE(march->displayTitle(calendar).isEmpty());

    // The informative text depends on the statement the host is reconciling. Only when it is the
    // line's own statement, March, does the advice point to the checkbox. April and no statement
    // at all give the same text, which names March.
    const struct
    {
        const char *name;
        QVTStatement *host;
        QString informative;
    } cases[] = {
        {"the host reconciles this statement", march, howTo},
        {"the host reconciles another statement", april, elsewhere},
        {"the host reconciles none", nullptr, elsewhere},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each host is tried with and without a copy. The copy holds its own statement object, yet
        // the answer must be the same as for the document's line.
        for (bool editing : {false, true}) {
            SCOPED_TRACE(editing ? "editing" : "showing");
            QVTLineItem *copy = editing ? editingCopy(reconciled) : nullptr;
            if (editing) {
                ASSERT_NE(copy, nullptr);
            }
            const QVTEditorClearedToggle toggle = Cleared::toggleReconciledState(*reconciled, copy, c.host, calendar);
            EXPECT_FALSE(toggle.changed);
            EXPECT_EQ(toggle.reconciledState, 2);
            // Must stop the test when there is no alert, because the next lines read through it.
            ASSERT_TRUE(toggle.alert);
            EXPECT_EQ(toggle.alert->messageText, message);
            EXPECT_EQ(toggle.alert->informativeText, c.informative);
            EXPECT_EQ(toggle.alert->buttonTitle, QStringLiteral("OK"));
            EXPECT_EQ(reconciled->statement(), march);
            if (copy) {
                EXPECT_EQ(copy->reconciledState(), 2);
            }
        }
    }
}

TEST_F(ClearedStateTest, SettingAStateWritesStatementAndClearedOnBoth)
{
    // What each state leaves behind: 2 stores the given statement and the flag, 1 removes the
    // statement but keeps the flag, 0 removes both. April is passed in every case and used only
    // for 2.
    const struct
    {
        int state;
        QVTStatement *statement;
        std::optional<bool> cleared;
    } cases[] = {
        {2, april, true},
        {1, nullptr, true},
        {0, nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // Starting from a line reconciled in March gives every case something to change, including
        // state 2, which has to move the line to April.
        QVTLineItem *original = lineInState(2);
        QVTLineItem *copy = editingCopy(original);
        ASSERT_NE(copy, nullptr);
        Error error;
        ASSERT_TRUE(Cleared::setReconciledState(*original, copy, c.state, april, &error));
        EXPECT_EQ(original->statement(), c.statement);
        EXPECT_EQ(original->cleared(), c.cleared);
        EXPECT_EQ(copy->cleared(), c.cleared);
        if (c.statement) {
            ASSERT_NE(copy->statement(), nullptr);
            // A line in the scratch pad must point to a statement in the same context. So the copy
            // gets the scratch pad's counterpart of April, recognised by the equal object ID, and
            // not the document's object.
            EXPECT_EQ(copy->statement()->managedObjectContext(), copy->managedObjectContext()) << "the scratch pad's own";
            EXPECT_EQ(copy->statement()->objectID(), april->objectID());
        } else {
            EXPECT_EQ(copy->statement(), nullptr);
        }
    }

    // An unknown state is refused with an error before anything is written: the line was at 1 and
    // is still at 1.
    QVTLineItem *line = lineInState(1);
    for (int unknown : {3, -1}) {
        Error error;
        EXPECT_FALSE(Cleared::setReconciledState(*line, nullptr, unknown, april, &error));
        EXPECT_EQ(error, fieldError(QVTEditorFieldErrorReconciledStateUnknown));
        EXPECT_EQ(line->reconciledState(), 1);
    }
}

} // namespace
