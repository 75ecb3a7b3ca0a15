// The editor's split lines in the register of a real document: the details
// opened and closed with the editor's height, amounts edited and balanced
// into the document, split lines added and deleted through the warning,
// the suppressed line, moving in the details and the context menu.
#include "EditorTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTDetailsLineItemScrollView.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorDetailsBinder.h"
#include "QVTTransactionEditorDetailsColumns.h"
#include "QVTTransactionEditorDetailsModel.h"
#include "QVTTransactionEditorFieldsBinder.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableViewController.h"

#include "NewCategoryController.h"
#include "completion/QVTAutoCompleteTextView.h"
#include "primary/QVTCategory.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>

namespace {

namespace Columns = QVTTransactionEditorDetailsColumns;

const QString kWarnAll = QString::fromLatin1(kTransactionEditorWarnEditingAllKey);
const QString kUseMainLineItem = QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey);

// Separators come out as "---", so a test can check their place in the menu with one list
// comparison.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Account name and transaction amount of each line item, by name.
using StoredLines = QList<QPair<QString, mirvo::Decimal>>;

// Fixture with a three-line split and a plain payment, both saved before the register is shown.
// The numbers in the tests rest on the split being Checking -100, Food 60 and Rent 40. The details
// table lists the siblings of the register's line, so Food is row 0 and Rent is row 1, while
// orderedLineItems() has Checking at index 0 and puts those two at 1 and 2.
class DetailsBinderTest : public EditorRegisterTest
{
protected:
    void SetUp() override
    {
        EditorRegisterTest::SetUp();
        // The warning before editing is on by default here, so a test that changes something must
        // either answer the beginEditingWarning sheet or first call
        // setWarnBeforeEditingAll(false).
        defaults->registerDefaults({{kWarnAll, true}});
        threeWay = split();
        single = payment("-20", food, QStringLiteral("Grocer"));
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

        showRegister();
    }

    QVTTransactionEditorFrameView *view() { return editor()->view(); }
    QVTTransactionEditorDetailsBinder &binder() { return editor()->detailsBinder(); }
    QVTTransactionEditorDetailsModel &model() { return binder().detailsModel(); }
    QVTDetailsLineItemScrollView *detailsTable() { return view()->detailsTable(); }

    // Puts the editor over a line item without starting an edit: the tests rely on editing() still
    // being false afterwards. The register has to list the line item, so a test that makes a new
    // split calls setVisibleLineItems first. Events are processed so that layout has settled
    // before heights or cells are measured.
    void select(QVTLineItem *lineItem)
    {
        ASSERT_TRUE(table.beginEditingLineItem(lineItem, false));
        ASSERT_EQ(editor()->originalItem(), lineItem);
        QCoreApplication::processEvents();
    }

    // The button is clicked only while the details are closed, so calling this with the details
    // already open leaves them open. Cell rectangles are to be taken after this call, when the
    // table has been laid out.
    void openDetails()
    {
        if (!view()->helper().showDetails())
            view()->detailsButton()->click();
        ASSERT_TRUE(view()->helper().showDetails());
        QCoreApplication::processEvents();
    }

    // Selects through the table and then asks the binder, which checks that the binder's idea of
    // the selection follows the view's.
    void selectDetailsRow(int row)
    {
        detailsTable()->selectRow(row);
        ASSERT_EQ(binder().selectedRows(), QList<int>{row});
    }

    // Finds a command by its visible text, as the menu would offer it at this moment. A lookup
    // that fails records a test failure and returns null, because a fatal assertion cannot be used
    // in a function that returns a value; callers assert the pointer themselves.
    QAction *menuItem(const char *text)
    {
        if (QMenu *menu = binder().contextMenu()) {
            // The menu brings its texts and enabled states up to date when it is about to show.
            // Without this signal, isEnabled() could still answer for an earlier selection or for
            // closed details.
            Q_EMIT menu->aboutToShow();
            for (QAction *action : menu->actions())
                if (action->text() == QString::fromLatin1(text))
                    return action;
        }
        ADD_FAILURE() << "no menu item " << text;
        return nullptr;
    }

    QString categoryText(int row)
    {
        return model().index(row, model().columnForIdentifier(QString::fromLatin1(Columns::kCategoryColumn))).data().toString();
    }

    // The transaction of the line item as the document file holds it.
    StoredLines stored(QVTLineItem *lineItem)
    {
        // A separate scratch pad stands in for a second reader: objectForForeignObject finds its
        // counterpart of the line item, so changes that so far exist only in the editor's copy do
        // not appear in the result. A line item with no counterpart gives an empty list.
        std::shared_ptr<QVTAccountsPackage> reader = package->makeScratchPadAccountsPackage();
        auto *read = dynamic_cast<QVTLineItem *>(reader->objectForForeignObject(lineItem));
        StoredLines lines;
        if (!read)
            return lines;
        // A line with no account is listed as "-". Only names and amounts go into the result, so
        // nothing in it points into the reader, which ends with this function.
        for (QVTLineItem *line : read->transaction()->orderedLineItems())
            lines.append({line->account() ? line->account()->name() : QStringLiteral("-"), line->transactionAmount()});
        // Sorted by name, so expected lists must be written in that order too: "-" comes before
        // the letters, then Checking, Food, Rent. Two lines with the same name would have no fixed
        // order between them.
        std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        return lines;
    }

    // Types into the open cell editor and ends it with Return.
    void typeIntoCell(const QString &text)
    {
        // Needs a cell that is already open. The old text is selected first so that the typed text
        // replaces it rather than being added to it.
        QLineEdit *cell = openCellEditor();
        ASSERT_TRUE(cell) << "no cell editor";
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // An item view's cell editors are children of its viewport, so the open one is found there.
    // Hidden line edits are passed over, as one may outlive the closing of its cell; null means
    // that no cell is open.
    QLineEdit *openCellEditor()
    {
        for (QLineEdit *cell : detailsTable()->viewport()->findChildren<QLineEdit *>())
            if (cell->isVisible())
                return cell;
        return nullptr;
    }

    // The rectangle is in viewport coordinates, which is why the mouse events built from it are
    // sent to viewport() and not to the table itself.
    QRect cellRect(int row, const char *column)
    {
        return detailsTable()->visualRect(model().index(row, model().columnForIdentifier(QString::fromLatin1(column))));
    }

public:
    // Public, unlike the helpers, because a test takes the address of these members as
    // &DetailsBinderTest::threeWay. C++ does not let a derived class, which each TEST_F is, form a
    // pointer to a protected member through the base class's name.
    QVTLineItem *threeWay = nullptr;
    QVTLineItem *single = nullptr;
};

// Runs the same opening and closing on a split in one currency and on one with a euro account,
// since the currencies decide which columns the table shows. Closing must bring back the exact
// height measured before opening.
TEST_F(DetailsBinderTest, TheDetailsOpenAndCloseWithTheEditorsHeight)
{
    QVTPrimaryAccount *euros = account(QStringLiteral("Euro Savings"), 1, eur);
    QVTLineItem *abroad = split();
    // Index 2 is the Rent line. Moving it to the euro account leaves a Food line and a foreign
    // line, which is what calls for the multi-currency columns.
    abroad->transaction()->orderedLineItems().at(2)->setAccount(euros);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    // The register is given its list again so that the new split has a row to select.
    table.setVisibleLineItems(checking->orderedLineItems());

    struct Case
    {
        const char *name;
        QVTLineItem *lineItem;
        QStringList columns;
        QStringList categories;
    };
    // The second case also fixes how an account that is not a category reads in the category
    // column: its name follows a bullet.
    const Case cases[] = {
        {"one currency", threeWay, Columns::singleCurrencyColumns(), {QStringLiteral("Food"), QStringLiteral("Rent")}},
        {"a line in euros", abroad, Columns::multiCurrencyColumns(),
         {QStringLiteral("Food"), QStringLiteral("•Euro Savings")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.lineItem);
        // Measured before the details open; the growth and the return to this height are both
        // judged against it.
        const int closedHeight = view()->height();
        openDetails();
        // The register placed the editor again at its new height.
        EXPECT_EQ(view()->height(), int(std::lround(view()->helper().editorHeight())));
        EXPECT_GT(view()->height(), closedHeight);
        EXPECT_TRUE(view()->detailsTableFrame()->isVisible());
        EXPECT_EQ(detailsTable()->visibleColumnIdentifiers(), c.columns);
        // Titled columns, as the register's header titles its own.
        QHeaderView *header = detailsTable()->horizontalHeader();
        EXPECT_TRUE(header->isVisible());
        EXPECT_GT(header->height(), 0);
        for (int column = 0; column < model().columnCount(); ++column)
            if (!detailsTable()->isColumnHidden(column))
                EXPECT_FALSE(model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty()) << column;
        const int category = model().columnForIdentifier(QString::fromLatin1(Columns::kCategoryColumn));
        EXPECT_EQ(model().headerData(category, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Category"));
        if (c.columns == Columns::singleCurrencyColumns()) {
            QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
            EXPECT_TRUE(window.grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(QStringLiteral("editor-split-headers.png"))));
        }
        // Fatal, because the loop below reads one row for each expected category.
        ASSERT_EQ(model().rowCount(), c.categories.size());
        for (int row = 0; row < c.categories.size(); ++row)
            EXPECT_EQ(categoryText(row), c.categories.at(row)) << row;

        // The same action that opens the details closes them when they are open, so one trigger is
        // enough here.
        view()->makeSplitTransactionAction()->trigger();
        EXPECT_FALSE(view()->helper().showDetails());
        EXPECT_EQ(view()->height(), closedHeight);
        EXPECT_FALSE(view()->detailsTableFrame()->isVisible());
        EXPECT_FALSE(editor()->editing()) << "looking is no edit";
    }
}

// Changes Food from 60 to 75 through real mouse and key events and follows the 15 of difference to
// the line that takes it up. Nothing may reach the document before saveChanges().
TEST_F(DetailsBinderTest, AnAmountEditedInACellIsBalancedIntoTheDocument)
{
    struct Case
    {
        const char *name;
        bool useMainLineItem;
        StoredLines expected;
        // The suppressed line's withdrawal, or null while its fields are hidden.
        const char *suppressedDebit;
    };
    // Both results add up to zero. With the main line item, Checking goes from -100 to -115
    // against 75 + 40. Without it Checking stays at -100, so a fourth line with no account takes
    // -15, which the withdrawal field shows as 15.
    const Case cases[] = {
        {"the register line absorbs",
         true,
         {{QStringLiteral("Checking"), D("-115")},
          {QStringLiteral("Food"), D("75")},
          {QStringLiteral("Rent"), D("40")}},
         nullptr},
        {"a new split line absorbs",
         false,
         {{QStringLiteral("-"), D("-15")},
          {QStringLiteral("Checking"), D("-100")},
          {QStringLiteral("Food"), D("75")},
          {QStringLiteral("Rent"), D("40")}},
         "15"},
    };
    // With the warning off, the first press can begin editing at once instead of raising a sheet
    // that would hold the double click back.
    editor()->setWarnBeforeEditingAll(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new split, because the one before it has been saved with its amounts
        // changed.
        QVTLineItem *line = split();
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error));
        table.setVisibleLineItems(checking->orderedLineItems());
        select(line);
        binder().splitLines().setUseMainLineItemForBalance(c.useMainLineItem);
        openDetails();

        // The food line's amount sits in whichever of the two columns its sign picks.
        const char *column = model().index(0, model().columnForIdentifier(QString::fromLatin1(Columns::kAccountDebitAmountColumn)))
                                     .data()
                                     .toString()
                                     .isEmpty()
            ? Columns::kAccountCreditAmountColumn
            : Columns::kAccountDebitAmountColumn;
        const QPoint cell = cellRect(0, column).center();
        // The first press begins editing; the double click opens the cell.
        QTest::mouseClick(detailsTable()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(detailsTable()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor()->editing());
        // Being in an edit and having edited the split lines are two separate states: the clicks
        // bring about the first, and only the typed amount brings about the second.
        EXPECT_FALSE(binder().editedDetails());
        typeIntoCell(QStringLiteral("75"));
        EXPECT_TRUE(binder().editedDetails());

        // The balancing line is listed in the editor's own row, not the table's.
        EXPECT_EQ(model().rowCount(), 2);
        QVTTransactionEditorTextFieldCell *suppressed = view()->suppressedLineItemDebitTextField();
        // isHidden() asks whether the field itself was hidden, whatever the state of its parents,
        // so this tests the editor's decision about the suppressed line.
        EXPECT_EQ(!suppressed->isHidden(), c.suppressedDebit != nullptr);
        if (c.suppressedDebit) {
            EXPECT_EQ(suppressed->text(), money(c.suppressedDebit));
        }
        EXPECT_EQ(stored(line).size(), 3) << "the document waits for the commit";

        editor()->saveChanges();
        EXPECT_FALSE(editor()->editing());
        // The commit writes the balancing line along with the edited one, so the second case now
        // has four stored lines where there were three a moment ago.
        EXPECT_EQ(stored(line), c.expected);
    }
}

// A cell written while only showing waits for the gate and lands in the copy.
TEST_F(DetailsBinderTest, ACellWrittenWhileNotEditingLandsInTheCopyOnceEditingBegins)
{
    struct Case
    {
        const char *name;
        bool warns;
        const char *button;
        bool written;
    };
    // The middle case is the only one where the value must be dropped. In the first, the value
    // given before the sheet appeared has to survive the wait and be written once Edit is pressed.
    const Case cases[] = {
        {"warning, Edit", true, "Edit", true},
        {"warning, Cancel", true, "Cancel", false},
        {"no warning", false, nullptr, true},
    };
    const QString credit = QString::fromLatin1(Columns::kAccountCreditAmountColumn);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor()->setWarnBeforeEditingAll(c.warns);
        select(threeWay);
        binder().splitLines().setUseMainLineItemForBalance(true);
        openDetails();
        // Done means the value was written within the call. While the warning is up the answer is
        // something else, and the write depends on the button pressed afterwards.
        const QVTTransactionEditorDetailsBinder::Answer answer = binder().setCellValue(0, credit, QStringLiteral("75"));
        EXPECT_EQ(answer == QVTTransactionEditorDetailsBinder::Answer::Done, !c.warns);
        if (c.warns)
            ::answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), QString::fromLatin1(c.button));
        EXPECT_EQ(editor()->editing(), c.written);
        EXPECT_EQ(binder().editedDetails(), c.written);
        // Taken after the sheet is answered, since beginning an edit changes editorItem() from the
        // document's line item to a copy. After Cancel this list still shows the untouched -100
        // and 60.
        const QList<QVTLineItem *> shown = editor()->editorItem()->transaction()->orderedLineItems();
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown.at(1)->transactionAmount(), D(c.written ? "75" : "60"));
        // The register line balances here, so 75 + 40 on the split lines makes it -115.
        EXPECT_EQ(shown.at(0)->transactionAmount(), D(c.written ? "-115" : "-100"));
        EXPECT_EQ(threeWay->transaction()->orderedLineItems().at(1)->transactionAmount(), D("60"))
            << "the document waits for the commit";
        editor()->discardEditing();
        // Another line item: the edited flag starts again.
        select(single);
    }
}

// Triggers the same command twice, answering the warning with Cancel and then with Edit. The
// cancelled attempt must leave no row, no edit and no edited flag behind, and must not spoil the
// second attempt.
TEST_F(DetailsBinderTest, AddingASplitLineWhileNotEditingWaitsForEdit)
{
    select(threeWay);
    openDetails();
    QAction *add = menuItem("Add Split Item");
    ASSERT_TRUE(add);
    ASSERT_TRUE(add->isEnabled());

    add->trigger();
    ASSERT_TRUE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
    answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), QStringLiteral("Cancel"));
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_FALSE(binder().editedDetails());

    add->trigger();
    answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), QStringLiteral("Edit"));
    ASSERT_TRUE(editor()->editing());
    // Siblings leave out the line item itself: two of them before, three with the new line, though
    // the transaction then has four lines.
    EXPECT_EQ(editor()->editorItem()->orderedSiblingLineItems().size(), 3);
    ASSERT_EQ(model().rowCount(), 3);
    // The new line goes to the end, row 2 of rows 0 to 2, and is selected there with its first
    // column current.
    EXPECT_EQ(binder().selectedRows(), QList<int>{2});
    // The new line's first cell is open for typing.
    EXPECT_TRUE(openCellEditor());
    EXPECT_EQ(detailsTable()->currentIndex(), model().index(2, 0));
    EXPECT_TRUE(binder().editedDetails());
    EXPECT_EQ(threeWay->orderedSiblingLineItems().size(), 2) << "the document's transaction is untouched";
}

TEST_F(DetailsBinderTest, DeletingNeedsTwoSplitLinesAndASelection)
{
    struct Case
    {
        const char *name;
        // A pointer to member lets the table name a fixture field; it is resolved with this->*
        // when the case runs.
        QVTLineItem *DetailsBinderTest::*lineItem;
        // -1 leaves the table without a selection.
        int selectedRow;
        bool deletes;
    };
    // The deleting case has to stay last. It saves threeWay with a single split line, after which
    // the case with nothing selected would be refused for that reason and no longer for its
    // missing selection.
    const Case cases[] = {
        {"one split line", &DetailsBinderTest::single, 0, false},
        {"nothing selected", &DetailsBinderTest::threeWay, -1, false},
        {"the rent line of three", &DetailsBinderTest::threeWay, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVTLineItem *line = this->*c.lineItem;
        // Read anew for each case, as the state a refused deletion must leave in the document.
        const StoredLines before = stored(line);
        select(line);
        binder().splitLines().setUseMainLineItemForBalance(true);
        openDetails();
        if (c.selectedRow >= 0)
            selectDetailsRow(c.selectedRow);
        QAction *remove = menuItem("Delete Split Item");
        ASSERT_TRUE(remove);
        EXPECT_EQ(remove->isEnabled(), c.deletes);
        // Asked anyway (a key, a button): refused before any warning.
        binder().removeSplitItem();
        // A refusal must come before the gate: no sheet, no edit, and the stored lines as they
        // were.
        if (!c.deletes) {
            EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
            EXPECT_FALSE(editor()->editing());
            EXPECT_EQ(stored(line), before);
            continue;
        }
        // The row chosen before the warning is the one deleted after it.
        answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), QStringLiteral("Edit"));
        ASSERT_TRUE(editor()->editing());
        ASSERT_EQ(model().rowCount(), 1);
        EXPECT_EQ(categoryText(0), QStringLiteral("Food"));
        EXPECT_EQ(binder().selectedRows(), QList<int>{0}) << "the row past the end moves to the last";
        editor()->saveChanges();
        // Removing Rent leaves its 40 to be balanced, and the register line takes it: -100 becomes
        // -60 against Food's 60.
        EXPECT_EQ(stored(line), (StoredLines{{QStringLiteral("Checking"), D("-60")},
                                             {QStringLiteral("Food"), D("60")}}));
    }
}

// Moving about in the details is no change; opening a cell is, and waits
// for the warning of a cleared transaction. After "Edit" the cell opens
// (a double click) or takes the key (typing).
TEST_F(DetailsBinderTest, OnlyOpeningACellAsksToBeginEditing)
{
    // Warning about cleared transactions is a setting of its own, so it is registered here and the
    // split is marked as cleared. The sheet's title below shows that this warning is the one that
    // came.
    defaults->registerDefaults({{QString::fromLatin1(kTransactionEditorWarnEditingClearedKey), true}});
    threeWay->setCleared(true);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    select(threeWay);
    openDetails();
    const QString category = QString::fromLatin1(Columns::kCategoryColumn);
    // Row 1 is the Rent line. The point is measured once, with the details open, and serves the
    // plain click and both double clicks.
    const QPoint cell = cellRect(1, Columns::kCategoryColumn).center();

    QTest::mouseClick(detailsTable()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning"))) << "a click only selects";
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(binder().selectedRows(), QList<int>{1});
    QTest::keyClick(detailsTable(), Qt::Key_Up);
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning"))) << "an arrow only moves";
    EXPECT_EQ(binder().selectedRows(), QList<int>{0});

    struct Case
    {
        const char *name;
        bool doubleClick;
        const char *button;
    };
    // Cancel comes first, as it leaves the editor as it was, and the next double click can raise
    // the warning again.
    for (const Case c : {Case{"double click, Cancel", true, "Cancel"}, Case{"double click, Edit", true, "Edit"},
                         Case{"key, Edit", false, "Edit"}}) {
        SCOPED_TRACE(c.name);
        if (c.doubleClick) {
            QTest::mouseDClick(detailsTable()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        } else {
            // The arrow key above, and a reselected line item, can leave another row or none
            // selected, so the Rent row is chosen again before the key is typed.
            selectDetailsRow(1);
            detailsTable()->setFocus();
            QTest::keyClick(detailsTable(), Qt::Key_T);
        }
        QCoreApplication::processEvents();
        QMessageBox *warning = editorSheet(&window, QStringLiteral("beginEditingWarning"));
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->text(), QStringLiteral("Edit Cleared Transaction"));
        EXPECT_FALSE(openCellEditor()) << "held back";
        answerSheet(warning, QString::fromLatin1(c.button));
        if (QString::fromLatin1(c.button) == QStringLiteral("Cancel")) {
            EXPECT_FALSE(editor()->editing());
            EXPECT_FALSE(openCellEditor());
            continue;
        }
        ASSERT_TRUE(editor()->editing());
        // The cell may open only after the sheet has gone and events have run, so the test waits
        // for it instead of looking once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return openCellEditor() != nullptr; }));
        EXPECT_EQ(detailsTable()->currentIndex(), model().index(1, model().columnForIdentifier(category)));
        // A double click opens the cell on its present text, Rent. A typed key opens it and
        // replaces the text, so the key that was held back during the warning must be all there
        // is.
        EXPECT_EQ(openCellEditor()->text(), c.doubleClick ? QStringLiteral("Rent") : QStringLiteral("t"));
        // Escape closes the cell without writing it; the edit itself is then dropped so that the
        // next case meets the warning again.
        QTest::keyClick(openCellEditor(), Qt::Key_Escape);
        editor()->discardEditing();
        select(threeWay);
    }
}

// Typing in a cell marks the split lines as the user's before anything is
// written, so that autofill leaves them alone.
TEST_F(DetailsBinderTest, TheFirstChangeInACellMarksTheDetailsEdited)
{
    editor()->setWarnBeforeEditingAll(false);
    select(threeWay);
    openDetails();
    QTest::mouseDClick(detailsTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cellRect(0, Columns::kMemoColumn).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor()->editing());
    QLineEdit *cell = openCellEditor();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(binder().editedDetails()) << "opening is no change";
    // A single character is enough, and the cell is still open: the flag must not wait for Return
    // or for the value to be written.
    QTest::keyClicks(cell, QStringLiteral("x"));
    EXPECT_TRUE(binder().editedDetails());
    // The fields binder keeps flags of its own that autofill consults, so the mark has to arrive
    // there as well as in the details binder.
    auto *fields = view()->findChild<QVTTransactionEditorFieldsBinder *>();
    ASSERT_TRUE(fields);
    EXPECT_TRUE(fields->editedFlags().editedDetails) << "what autofill reads";
    EXPECT_EQ(stored(threeWay).size(), 3);
}

// Adds two subcategories under Food and starts with the details of threeWay open and the warning
// off, so a double click goes straight to the category cell.
class CategoryCellTest : public DetailsBinderTest
{
protected:
    void SetUp() override
    {
        DetailsBinderTest::SetUp();
        mirvo::Error error;
        ASSERT_TRUE(package->insertNewCategory(QStringLiteral("Dining"), food, &error));
        ASSERT_TRUE(package->insertNewCategory(QStringLiteral("Fuel"), food, &error));
        ASSERT_TRUE(package->save(&error));
        editor()->setWarnBeforeEditingAll(false);
        window.activateWindow();
        // Key focus and completion depend on the window being active, and activation by the window
        // system takes a while, so the set-up waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        select(threeWay);
        openDetails();
    }

    // Opens the cell and selects its text so that typing replaces the old category. Null, with a
    // failure recorded, means that no cell opened or that it is not the completing kind; callers
    // assert the pointer.
    QVTAutoCompleteTextView *openCategoryCell(int row)
    {
        QTest::mouseDClick(detailsTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           cellRect(row, Columns::kCategoryColumn).center());
        QCoreApplication::processEvents();
        auto *cell = qobject_cast<QVTAutoCompleteTextView *>(openCellEditor());
        EXPECT_TRUE(cell) << "the category cell completes";
        if (cell)
            cell->selectAll();
        return cell;
    }

    // Looks for a visible sheet only, since one already dismissed may still be a child of the
    // window.
    NewCategoryController *openSheet()
    {
        for (NewCategoryController *sheet : window.findChildren<NewCategoryController *>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    void click(QWidget *sheet, const char *buttonName)
    {
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(buttonName));
        ASSERT_TRUE(button);
        button->click();
        QCoreApplication::processEvents();
    }
};

// Tab on "Food:" must not commit the half-written name or leave the cell: it lists the
// subcategories again. The arrows then step through Dining and Fuel, and Return writes the one
// reached.
TEST_F(CategoryCellTest, AParentNameWithItsColonListsItsSubcategoriesAgainAfterTab)
{
    QVTAutoCompleteTextView *cell = openCategoryCell(0);
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, QStringLiteral("Food:"));
    ASSERT_TRUE(cell->isCompleting());
    QTest::keyClick(cell, Qt::Key_Tab);
    EXPECT_EQ(openCellEditor(), cell) << "the cell stays open";
    ASSERT_TRUE(cell->isCompleting());
    EXPECT_EQ(cell->text(), QStringLiteral("Food:"));
    QTest::keyClick(cell, Qt::Key_Down);
    EXPECT_EQ(cell->text(), QStringLiteral("Food:Dining"));
    QTest::keyClick(cell, Qt::Key_Down);
    EXPECT_EQ(cell->text(), QStringLiteral("Food:Fuel"));
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(openCellEditor());
    EXPECT_EQ(categoryText(0), QStringLiteral("Food:Fuel"));
}

TEST_F(CategoryCellTest, AnUnknownNameOpensTheNewCategorySheetOnTheScratchPad)
{
    // Cancel has to run before OK. OK saves Travel into the document, and from then on the name
    // would be known and row 1 would no longer read Rent.
    for (const char *button : {"cancelButton", "okButton"}) {
        SCOPED_TRACE(button);
        QVTAutoCompleteTextView *cell = openCategoryCell(1);
        ASSERT_TRUE(cell);
        QTest::keyClicks(cell, QStringLiteral("Travel"));
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();
        NewCategoryController *sheet = openSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->name(), QStringLiteral("Travel"));
        EXPECT_EQ(openCellEditor(), cell) << "the cell waits for the sheet";
        // While the sheet is open the cell cannot be ended from outside: the call answers false
        // and the row keeps its old category.
        EXPECT_FALSE(binder().endCellEditing());
        EXPECT_EQ(categoryText(1), QStringLiteral("Rent"));
        click(sheet, button);
        EXPECT_FALSE(sheet->isVisible());
        if (QString::fromLatin1(button) == QStringLiteral("cancelButton")) {
            // Cancelling the sheet gives the user the cell back with the typed name in it, ready
            // to be corrected; nothing is written to the row.
            EXPECT_EQ(openCellEditor(), cell);
            EXPECT_EQ(cell->text(), QStringLiteral("Travel"));
            EXPECT_EQ(categoryText(1), QStringLiteral("Rent"));
            editor()->discardChanges();
            EXPECT_FALSE(openSheet()) << "the sheet went with the edit";
            select(threeWay);
            continue;
        }
        EXPECT_FALSE(openCellEditor());
        EXPECT_EQ(categoryText(1), QStringLiteral("Travel"));
        // The category exists so far only in the editor's scratch pad, so the document's package
        // cannot find it. saveChanges() below brings it over with the split line that uses it.
        EXPECT_FALSE(package->accountForFullyQualifiedDisplayName(QStringLiteral("Travel"))) << "made in the scratch pad";
        editor()->saveChanges();
        ASSERT_FALSE(editor()->editing());
        const StoredLines lines = stored(threeWay);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto &line) { return line.first == QStringLiteral("Travel"); }));
    }
}

TEST_F(DetailsBinderTest, MovingInTheDetailsOpensThemAndNamesTheDocumentsLine)
{
    select(threeWay);
    ASSERT_FALSE(view()->helper().showDetails());
    const QList<QVTLineItem *> lines = threeWay->orderedSiblingLineItems();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(editor()->selectedDetailLineItem(), nullptr);

    // With the details closed the first step opens them and selects the first row; it does not
    // pass over row 0.
    binder().selectNextDetailsRow();
    EXPECT_TRUE(view()->helper().showDetails());
    EXPECT_EQ(binder().selectedRows(), QList<int>{0});
    EXPECT_EQ(editor()->selectedDetailLineItem(), lines.at(0));

    binder().selectNextDetailsRow();
    binder().selectNextDetailsRow();
    EXPECT_EQ(binder().selectedRows(), QList<int>{1}) << "stops at the last line";

    // While editing the table lists the copy's lines; the answer stays the document's.
    editor()->setWarnBeforeEditingAll(false);
    // Starting an edit replaces the rows with those of the copy. The selection must carry over,
    // and selectedDetailLineItem() must lead back from the copy's line to the document's.
    editor()->startEditing();
    ASSERT_TRUE(editor()->editing());
    EXPECT_EQ(binder().selectedRows(), QList<int>{1}) << "the selection survives the switch to the copy";
    EXPECT_NE(model().splitItemAtRowIndex(1), lines.at(1));
    EXPECT_EQ(editor()->selectedDetailLineItem(), lines.at(1));
    binder().selectPreviousDetailsRow();
    EXPECT_EQ(editor()->selectedDetailLineItem(), lines.at(0));
    editor()->discardEditing();
    EXPECT_EQ(binder().selectedRows(), QList<int>{0});
    // After discarding, the table lists the document's own line items again, with the row reached
    // during the edit still selected.
    EXPECT_EQ(model().splitItemAtRowIndex(0), lines.at(0));
}

TEST_F(DetailsBinderTest, TheContextMenuLeadsWithTheSplitCommands)
{
    select(threeWay);
    QMenu *menu = binder().contextMenu();
    ASSERT_TRUE(menu);
    // With this policy Qt does not call the widget's contextMenuEvent but emits
    // customContextMenuRequested, the signal through which a menu can be opened from outside the
    // view.
    EXPECT_EQ(view()->contextMenuPolicy(), Qt::CustomContextMenu);
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(actionTexts(*menu).mid(0, 4), (QStringList{QStringLiteral("Show Transaction Splits"), QStringLiteral("Add Split Item"),
                                                         QStringLiteral("Delete Split Item"), QStringLiteral("---")}));
    // The register's own commands follow (the editor covers the row, so a
    // right click on it lands here).
    EXPECT_TRUE(actionTexts(*menu).mid(4).contains(QStringLiteral("Copy")));
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(menu->actions().at(1)->isEnabled()) << "details closed";

    // A right click on the panel opens it.
    const QPoint at(view()->width() - 20, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view()->mapToGlobal(at));
    // The event is sent straight to the view, so no child under the point can take it. The call
    // must return with the menu still open; a menu run with exec() would block here until closed.
    QCoreApplication::sendEvent(view(), &click);
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    menu->actions().at(0)->trigger();
    EXPECT_TRUE(view()->helper().showDetails());
    // Emitted again because the first text switches between Show and Hide when the menu is about
    // to show.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Hide Transaction Splits"));
    EXPECT_TRUE(menu->actions().at(1)->isEnabled());
    EXPECT_FALSE(menu->actions().at(2)->isEnabled()) << "nothing selected";
}

// The host's own menu follows the split commands, item for item.
TEST_F(DetailsBinderTest, TheHostsMenuFollowsTheSeparator)
{
    // The smallest delegate with a menu: the two notifications do nothing. It is declared before
    // the controller, so it is destroyed after it, and the delegate pointer stays valid for the
    // controller's whole life.
    struct HostWithMenu : QVTTransactionEditorControllerDelegate
    {
        void transactionEditorControllerNeedsViewHeightChange(QVTTransactionEditorController *, QWidget *, double) override { }
        void transactionEditorControllerDidEdit(QVTTransactionEditorController *, bool, QVTLineItem *) override { }
        QMenu *contextualMenuForTransactionEditorController(QVTTransactionEditorController *) override { return &menu; }
        QMenu menu;
    } host;
    QAction *deleteTransaction = host.menu.addAction(QStringLiteral("Delete Transaction"));
    QAction *duplicate = host.menu.addAction(QStringLiteral("Duplicate Transaction"));

    QVTTransactionEditorController standalone;
    standalone.setUserDefaults(defaults.get());
    standalone.setDelegate(&host);
    standalone.setOriginalItem(threeWay);
    QMenu *menu = standalone.detailsBinder().contextMenu();
    ASSERT_TRUE(menu);
    // Three split commands, one separator and the host's two items make six. The host's items are
    // compared by pointer: the same QAction objects appear in both menus, so triggering either one
    // reaches the host.
    ASSERT_EQ(menu->actions().size(), 6);
    EXPECT_TRUE(menu->actions().at(3)->isSeparator());
    EXPECT_EQ(menu->actions().at(4), deleteTransaction);
    EXPECT_EQ(menu->actions().at(5), duplicate);
    EXPECT_EQ(host.menu.actions().size(), 2) << "the host's menu keeps its items";
}

TEST_F(DetailsBinderTest, Screenshot)
{
    window.resize(900, 360);
    // The register is sized by hand to fill the resized window before the picture is taken.
    table.view()->setGeometry(window.rect());
    editor()->setWarnBeforeEditingAll(false);
    select(threeWay);
    editor()->startEditing();
    openDetails();
    // One row is selected so that the picture also shows how a selected split line looks.
    selectDetailsRow(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view()->isVisible());
    ASSERT_EQ(model().rowCount(), 2);
    const QString folder = QStringLiteral(MIRVO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("editor.png"))));
}

} // namespace

// With the editor on the register's last row, opening the splits grows the
// editor past the register's edge: the register scrolls so that the whole
// editor shows, the split table's bottom strip with it. Each road that
// opens them: the split button, the command and its keys.
TEST_F(DetailsBinderTest, OpeningTheSplitsOnTheLastRowScrollsTheWholeEditorIntoView)
{
    // The fillers make the register longer than its viewport, so that its last row lies at the
    // lower edge and there is something to scroll.
    for (int i = 0; i < 30; ++i)
        payment("-1", food, QStringLiteral("Filler %1").arg(i));
    QVTLineItem *last = split();
    // The late date is meant to sort this split below the fillers; the assertion on the current
    // row in the loop makes sure that it did.
    last->transaction()->setDate(dayAt(2024, 12, 31));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    table.setVisibleLineItems(checking->orderedLineItems());

    struct Road
    {
        const char *name;
        // A plain function pointer is enough, as the lambdas below capture nothing and get the
        // view as an argument.
        void (*open)(QVTTransactionEditorFrameView &);
    };
    const Road roads[] = {
        {"the split button", [](QVTTransactionEditorFrameView &v) { v.detailsButton()->click(); }},
        {"the command", [](QVTTransactionEditorFrameView &v) { v.makeSplitTransactionAction()->trigger(); }},
        {"its keys", [](QVTTransactionEditorFrameView &v) {
             v.setFocus(Qt::OtherFocusReason);
             QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    QWidget *viewport = table.lineItemTableView()->viewport();
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // The view is placed over the last row again for each road, and the details must be closed
        // at that point, or there would be no growth to test.
        select(last);
        ASSERT_EQ(table.lineItemTableView()->currentIndex().row(), table.lineItemTableView()->model()->rowCount() - 1);
        ASSERT_FALSE(view()->helper().showDetails());
        road.open(*view());
        QCoreApplication::processEvents();
        ASSERT_TRUE(view()->helper().showDetails());
        ASSERT_GT(view()->height(), viewport->height() / 3) << "the editor must grow past the edge for the case to hold";
        // Both rectangles are brought into viewport coordinates. QRect::bottom() is the last row
        // of pixels inside, so in a viewport 300 high it is 299, and an editor that ends exactly
        // at the edge still passes.
        const QRect shown = QRect(view()->mapTo(viewport, QPoint(0, 0)), view()->size());
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), viewport->rect().bottom()) << "the editor's bottom is below the register's edge";
        // Checked on its own as well, because the table's frame is the lowest thing the user needs
        // to reach and has its own geometry inside the editor.
        const QRect strip(view()->detailsTableFrame()->mapTo(viewport, QPoint(0, 0)), view()->detailsTableFrame()->size());
        EXPECT_LE(strip.bottom(), viewport->rect().bottom()) << "the split table's bottom strip is below the edge";
        // Closes the details so that the next road starts from the same closed state.
        view()->makeSplitTransactionAction()->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(view()->helper().showDetails());
    }
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    // The loop ends with the details closed, so they are opened once more for the picture.
    openDetails();
    EXPECT_TRUE(window.grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(QStringLiteral("editor-splits-last-row.png"))));
}
