/*
 * Types into the completing text field with simulated keys and checks its text, its selection and
 * what its delegate is told. The field asks a control object for words, the control asks the payee
 * delegate, and the delegate records each request and notice for the tests to compare. The rule
 * that merges typed text with a supplied word is checked on its own first, as a table. The last
 * test puts the same kind of field into a table view, where one editor serves the rows and the
 * view stands as the control.
 */
#include "completion/QVTAutoCompleteControl.h"
#include "completion/QVTAutoCompleteTextFieldCell.h"
#include "completion/QVTAutoCompleteTextView.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The arguments of one notice, kept together so that a test can look at the last one after a
// series of keys.
struct Notice
{
    QWidget *control;
    QString word;
    QVTTextRange range;
    int movement;
    bool isFinal;
};

// Offers the known payees that begin with the whole field's text.
class PayeeDelegate : public QVTAutoCompleteControlDelegate
{
public:
    // Cuts the range out of the field's text and returns the payees that start with it, ignoring
    // case, in list order. Index 0 preselects the first, so "gas" finds Gas Station and Gas Works
    // and offers Gas Station. An empty range would match every payee.
    QStringList control(QWidget *control, QVTAutoCompleteTextView *textView, QVTTextRange range,
                        int *indexOfSelectedItem) override
    {
        requests.append({control, range});
        *indexOfSelectedItem = 0;
        const QString partial = textView->text().mid(range.location, range.length);
        QStringList words;
        for (const QString &payee : payees) {
            if (payee.startsWith(partial, Qt::CaseInsensitive))
                words.append(payee);
        }
        return words;
    }
    void qvtControl(QWidget *control, QVTAutoCompleteTextView *, const QString &word, QVTTextRange range,
                    int movement, bool isFinal) override
    {
        notices.append({control, word, range, movement, isFinal});
    }

    QStringList payees{QStringLiteral("Gas Station"), QStringLiteral("Gas Works"), QStringLiteral("Grocer")};
    QList<std::pair<QWidget *, QVTTextRange>> requests;
    QList<Notice> notices;
};

// The typed characters stay as they are for as long as they match the word, where case, accents
// and character width do not count; from the first difference on, the supplied word is used.
TEST(AutoComplete, KeepsWhatTheUserTyped)
{
    struct Case
    {
        QString typed;
        QString word;
        QString shown;
    };
    // "GAS S" matches five characters of "gas station", so only "tation" is added. The decomposed
    // e with its accent is two code units but matches one letter, so the rest must be found by
    // matching, not by typed length. "gax" keeps "ga" and takes the "s" from the word; "xyz"
    // matches nowhere and gives the word whole.
    const Case cases[] = {
        {QStringLiteral("gas"), QStringLiteral("Gas Station"), QStringLiteral("gas Station")},
        {QStringLiteral("GAS S"), QStringLiteral("gas station"), QStringLiteral("GAS Station")},
        {QStringLiteral("cafe"), QStringLiteral("Caf\u00e9 Rouge"), QStringLiteral("cafe Rouge")},
        {QStringLiteral("e\u0301t"), QStringLiteral("\u00c9t\u00e9"), QStringLiteral("e\u0301t\u00e9")},
        {QStringLiteral("\uff47\uff41"), QStringLiteral("Gas"), QStringLiteral("\uff47\uff41s")},
        {QStringLiteral("gax"), QStringLiteral("Gas"), QStringLiteral("gas")},
        {QString(), QStringLiteral("Gas"), QStringLiteral("Gas")},
        {QStringLiteral("xyz"), QStringLiteral("Gas"), QStringLiteral("Gas")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTAutoCompleteTextView::wordKeepingTypedCase(c.typed, c.word), c.shown) << c.typed.toStdString();
}

class AutoCompleteFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The link runs both ways: the control knows its field and the payee delegate, and the
        // field has the control as its own delegate. Without the last call the field would
        // complete nothing.
        control.setControl(&field);
        control.setDelegate(&delegate);
        field.setDelegate(&control);
    }
    QVTAutoCompleteTextView field;
    PayeeDelegate delegate;
    QVTAutoCompleteControl control;
};

// The completed rest is left selected behind the typed part, so the next key replaces it and the
// field then asks again with the new text.
TEST_F(AutoCompleteFieldTest, CompletesTheWholeFieldWhileTyping)
{
    QTest::keyClicks(&field, QStringLiteral("gas"));
    EXPECT_EQ(field.text(), QStringLiteral("gas Station"));
    EXPECT_EQ(field.selectedText(), QStringLiteral(" Station"));
    EXPECT_TRUE(field.isCompleting());
    // Asked after every character, always for the whole text.
    ASSERT_EQ(delegate.requests.size(), 3);
    // The ranges grow as {0, 1}, {0, 2}, {0, 3}: they cover what was typed, not the completion
    // that is shown selected after it.
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(delegate.requests[i].first, &field);
        EXPECT_EQ(delegate.requests[i].second, (QVTTextRange{0, i + 1}));
    }
    ASSERT_FALSE(delegate.notices.isEmpty());
    EXPECT_EQ(delegate.notices.last().word, QStringLiteral("gas Station"));
    EXPECT_FALSE(delegate.notices.last().isFinal);

    // Typing on replaces the completed part.
    QTest::keyClicks(&field, QStringLiteral(" w"));
    // The space still leads to Gas Station; only the "w" rules it out and leaves Gas Works, shown
    // with the small "w" that was typed.
    EXPECT_EQ(field.text(), QStringLiteral("gas works"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("orks"));
}

// Accepting drops the typed case: "gas Station" becomes "Gas Station". The two keys differ only in
// the movement they report.
TEST_F(AutoCompleteFieldTest, ReturnAndTabTakeTheWordAsSupplied)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
        field.clear();
        delegate.notices.clear();
        QTest::keyClicks(&field, QStringLiteral("gas"));
        QTest::keyClick(&field, Qt::Key(key));
        EXPECT_EQ(field.text(), QStringLiteral("Gas Station"));
        EXPECT_FALSE(field.isCompleting());
        ASSERT_FALSE(delegate.notices.isEmpty());
        const Notice &last = delegate.notices.last();
        EXPECT_EQ(last.word, QStringLiteral("Gas Station"));
        EXPECT_EQ(last.movement, key == Qt::Key_Return ? QVTReturnTextMovement : QVTTabTextMovement);
        EXPECT_TRUE(last.isFinal);
        // The final notice names the three typed characters as its range, not the eleven of the
        // finished word.
        EXPECT_EQ(last.range, (QVTTextRange{0, 3}));
    }
}

// Right arrow ends the completion but keeps the text as shown, typed case included, and the
// delegate gets no notice for it.
TEST_F(AutoCompleteFieldTest, RightArrowInsertsNothing)
{
    QTest::keyClicks(&field, QStringLiteral("gas"));
    const qsizetype notices = delegate.notices.size();
    QTest::keyClick(&field, Qt::Key_Right);
    EXPECT_EQ(field.text(), QStringLiteral("gas Station"));
    EXPECT_EQ(delegate.notices.size(), notices);
    EXPECT_FALSE(field.isCompleting());
    // The completion is over: Return no longer changes the text.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.text(), QStringLiteral("gas Station"));
}

// Down moves from word 0 to word 1 and Up back again, each replacing the text shown; Escape then
// leaves just the three typed characters.
TEST_F(AutoCompleteFieldTest, EscapeGoesBackAndArrowsStepThroughTheWords)
{
    QTest::keyClicks(&field, QStringLiteral("gas"));
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), QStringLiteral("gas Works"));
    EXPECT_EQ(delegate.notices.last().movement, QVTDownTextMovement);
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), QStringLiteral("gas Station"));
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(field.text(), QStringLiteral("gas"));
    EXPECT_EQ(delegate.notices.last().movement, QVTCancelTextMovement);
    EXPECT_FALSE(field.isCompleting());
}

// Completion needs a delegate at the end of the chain: a field without a control and one whose
// control has a null delegate both take plain text.
TEST(AutoCompleteField, WithoutADelegateItIsAPlainField)
{
    QVTAutoCompleteTextView field;
    QTest::keyClicks(&field, QStringLiteral("gas"));
    EXPECT_EQ(field.text(), QStringLiteral("gas"));
    QVTAutoCompleteControl silent(&field, nullptr);
    field.setDelegate(&silent);
    QTest::keyClicks(&field, QStringLiteral(" s"));
    EXPECT_EQ(field.text(), QStringLiteral("gas s"));
    EXPECT_FALSE(field.isCompleting());
}

TEST(AutoCompleteCell, RowsShareOneFieldEditorAndCommitTheCompletion)
{
    QStandardItemModel model(2, 1);
    QTableView view;
    auto *cell = new QVTAutoCompleteTextFieldCell(&view);
    PayeeDelegate delegate;
    cell->setControlDelegate(&delegate);
    view.setItemDelegateForColumn(0, cell);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();

    const QModelIndex first = model.index(0, 0);
    view.edit(first);
    auto *editor = qobject_cast<QVTAutoCompleteTextView *>(view.indexWidget(first));
    ASSERT_NE(editor, nullptr);
    // The view must use the cell's own field as its editor, since that is the one connected to the
    // payee delegate.
    EXPECT_EQ(editor, cell->autoCompleteTextView());
    QTest::keyClicks(editor, QStringLiteral("gr"));
    EXPECT_EQ(editor->text(), QStringLiteral("grocer"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The item view commits on its next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.data(first).toString(), QStringLiteral("Grocer"));
    ASSERT_FALSE(delegate.requests.isEmpty());
    // In a cell the delegate is given the table view as the control, not the editor that asks.
    EXPECT_EQ(delegate.requests.first().first, &view);

    const QModelIndex second = model.index(1, 0);
    view.edit(second);
    // The first edit has been committed by now, so the same editor object is free to serve the
    // second row.
    EXPECT_EQ(view.indexWidget(second), editor);
    // Escape takes back the completion only; the edit goes on.
    QTest::keyClicks(editor, QStringLiteral("gas"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(editor->text(), QStringLiteral("gas"));
    EXPECT_EQ(view.indexWidget(second), editor);
}

} // namespace
