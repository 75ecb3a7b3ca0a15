/*
 * Plays a person at the two sheets of an import, one that gives every CSV column a code and one
 * that picks a date format, through menus, header clicks, keys and buttons. A fixture's begin()
 * shows a parent window, opens the sheet on it and waits until it is on screen. The sheet's
 * completion callback writes its result and context into the fixture's end record, which the tests
 * then read. begin() has to come first in a test, because the sheet pointers are null until then.
 */
#include "csvsetup/QVTImportCSVSetupTableViewController.h"
#include "csvsetup/QVTImportCSVSetupWindowController.h"
#include "csvsetup/QVTPopUpTableHeaderView.h"
#include "datechooser/QVTDateFormatChooserWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void saveSheetScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    // The short wait runs the event loop, so pending layout and paint events are handled before
    // the widget is grabbed.
    QTest::qWait(20);
    const QString path = QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

QAction *itemWithCode(QMenu *menu, int code)
{
    // An action without data reads as code 0, so separators are ruled out before the codes are
    // compared.
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && item->data().toInt() == code)
            return item;
    return nullptr;
}

// What a person can pick in a column's menu as it opens.
QList<bool> enabledItems(QMenu *menu)
{
    // The menu is not really opened here, so its signal is sent by hand; the enabled states are
    // read only after its listeners have run.
    emit menu->aboutToShow();
    QList<bool> enabled;
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            enabled.append(item->isEnabled());
    return enabled;
}

struct CSVEnd
{
    int calls = 0;
    // Empty after a cancel, but also before the sheet has ended; calls tells the two apart.
    std::optional<QList<int>> codes;
    QVariant context;
};

class CSVSetupSheetTest : public ::testing::Test
{
protected:
    void begin(const QList<QStringList> &rows)
    {
        parent.resize(900, 600);
        parent.show();
        sheet = new QVTImportCSVSetupWindowController;
        sheet->showStrings(rows);
        sheet->beginSheetModalForWindow(
            &parent,
            [this](QVTImportCSVSetupWindowController *, const std::optional<QList<int>> &codes,
                   const QVariant &context) {
                ++end.calls;
                end.codes = codes;
                end.context = context;
            },
            QStringLiteral("the import's context"));
        // Showing a window is asynchronous, and the tests click and grab it, so they wait for it
        // to be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        table = sheet->tableViewController();
    }
    // Picks a code as a person would. A disabled item is left alone without a failure, so a test
    // can ask for a refused choice and then check that nothing changed; a code the menu lacks
    // fails the test.
    void choose(int column, int code)
    {
        QAction *item = itemWithCode(table->menuForColumn(column), code);
        ASSERT_NE(item, nullptr);
        // What is enabled depends on the other columns' choices, so the menu is brought up to date
        // before isEnabled() is asked.
        emit table->menuForColumn(column)->aboutToShow();
        if (item->isEnabled())
            item->trigger();
    }

    QMainWindow parent;
    QVTImportCSVSetupWindowController *sheet = nullptr; // a child of the parent once begun
    QVTImportCSVSetupTableViewController *table = nullptr;
    CSVEnd end;
};

TEST_F(CSVSetupSheetTest, ShowsEveryRowWithAColumnPerFieldOfTheLongestRow)
{
    // The rows have 3, 4 and 1 fields, so the longest one gives four columns.
    begin({{"Date", "Payee", "Amount"}, {"03/01/2025", "Coffee \"Bar\"", "-3.50", "extra"}, {"03/02/2025"}});
    QTableView *view = table->tableView();
    ASSERT_EQ(view->model()->columnCount(), 4);
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("Date")); // a title row stays a row
    EXPECT_EQ(view->model()->index(1, 1).data().toString(), QStringLiteral("Coffee \"Bar\""));
    // The last row has one field only; its missing cells hold an invalid value, not an empty
    // string.
    EXPECT_FALSE(view->model()->index(2, 3).data().isValid());
    // Code 0 is the starting state of a column, the one titled "Don't Import".
    EXPECT_EQ(table->tableColumnTypes(), (QList<int>{0, 0, 0, 0}));
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(table->headerView()->headerCells().at(column).title(), QStringLiteral("Don't Import"));
    choose(0, 1);
    choose(1, 2);
    choose(2, 6);
    choose(3, 7);
    saveSheetScreenshot(sheet, QStringLiteral("import-csv-setup"));
    sheet->ok();
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.codes, (QList<int>{1, 2, 6, 7}));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(CSVSetupSheetTest, MenusOfferEachCodeToOneColumnAndAmountShutsOutWithdrawalAndDeposit)
{
    begin({{"a", "b", "c"}});
    //           Don't  Date   Payee  Categ  Memo   Amount With   Dep    Number
    choose(0, 5);
    // Column 0 holds 5, so positions 5, 6 and 7 are shut here: 5 because it is taken, 6 and 7
    // because Amount excludes them.
    EXPECT_EQ(enabledItems(table->menuForColumn(1)),
              (QList<bool>{true, true, true, true, true, false, false, false, true}));
    choose(1, 6); // refused: the menu item is disabled
    EXPECT_EQ(table->tableColumnTypes(), (QList<int>{5, 0, 0}));
    EXPECT_EQ(table->headerView()->headerCells().at(1).title(), QStringLiteral("Don't Import"));
    // Moving column 0 from Amount to Number frees 5, 6 and 7 again, so column 1 can now take the 6
    // it was refused before.
    choose(0, 8);
    choose(1, 6);
    // Position 6 is taken by column 1 and position 8 by column 0. Position 5 is open, so the
    // exclusion runs from Amount to the other two and not back.
    EXPECT_EQ(enabledItems(table->menuForColumn(2)),
              (QList<bool>{true, true, true, true, true, true, false, true, false}));
    choose(2, 5); // Amount stays open beside a Withdrawal column
    EXPECT_EQ(table->tableColumnTypes(), (QList<int>{8, 6, 5}));
    EXPECT_EQ(table->headerView()->headerCells().at(2).title(), QStringLiteral("Amount"));
}

TEST_F(CSVSetupSheetTest, HeaderClicksOpenTheColumnsPopUpExceptNearAnEdge)
{
    begin({{"a", "b"}});
    QVTPopUpTableHeaderView *header = table->headerView();
    const QRect first = header->headerRectOfColumn(0);
    ASSERT_FALSE(first.isEmpty());
    QSignalSpy opened(header, &QVTPopUpTableHeaderView::popUpOpened);
    const int y = first.center().y();
    // A column answers from three pixels inside its left edge to three inside its right one. With
    // the first column at 0 to 99, x = 2 and x = 97 give -1 while 3 and 96 give 0. The second
    // column then starts at 100, so 101 is still in its margin and 104 opens it.
    const struct
    {
        int x;
        int column;
    } clicks[] = {
        {first.left() + 1, -1},   {first.left() + 2, -1},  {first.left() + 3, 0}, {first.center().x(), 0},
        {first.right() - 3, 0},   {first.right() - 2, -1}, {first.right(), -1},   {first.right() + 2, -1},
        {first.right() + 5, 1},
    };
    for (const auto &click : clicks)
        EXPECT_EQ(header->popUpColumnAt(QPoint(click.x, y)), click.column) << click.x;

    // One pixel inside the right edge lies in the margin, so a real click there must not send
    // popUpOpened either.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(first.right() - 1, y));
    EXPECT_EQ(opened.count(), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(table->menuForColumn(0)->isVisible());
    // An open pop-up menu takes the application's mouse and keyboard input, so it is closed before
    // the next test.
    table->menuForColumn(0)->hide();
}

TEST_F(CSVSetupSheetTest, CancelHandsBackNoCodesAndTheContext)
{
    begin({{"x", "y"}});
    // A choice is made first, to show that cancelling drops it.
    choose(0, 1);
    sheet->cancel();
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(end.codes.has_value());
    EXPECT_EQ(end.context.toString(), QStringLiteral("the import's context"));
    sheet->ok(); // a sheet ends once
    EXPECT_EQ(end.calls, 1);
}

TEST_F(CSVSetupSheetTest, OkWithEveryColumnLeftAloneHandsBackZeros)
{
    begin({{"1", "2", "3"}, {"4"}});
    // Return on the sheet itself counts as OK. The result is a list of three zeros, one per column
    // of the longest row, and not the empty optional of a cancel.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(end.codes, (QList<int>{0, 0, 0}));
    EXPECT_EQ(end.context.toString(), QStringLiteral("the import's context"));
}

struct ChooserEnd
{
    int calls = 0;
    std::optional<QString> format;
    QVariant context;
};

class DateChooserTest : public ::testing::Test
{
protected:
    void begin(const QString &sample)
    {
        parent.resize(700, 400);
        parent.show();
        chooser = new QVTDateFormatChooserWindowController(sample);
        chooser->beginSheetModalForWindow(
            &parent,
            [this](QVTDateFormatChooserWindowController *, const std::optional<QString> &format,
                   const QVariant &context) {
                ++end.calls;
                end.format = format;
                end.context = context;
            },
            42);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    }

    QMainWindow parent;
    QVTDateFormatChooserWindowController *chooser = nullptr;
    ChooserEnd end;
};

TEST_F(DateChooserTest, PopUpItemsComeBackAsPatterns)
{
    begin(QStringLiteral("31/12/2024"));
    // In the pop-up's items mm means the month, while in Qt's date patterns the month is a capital
    // M and m would be minutes. The single d and M also accept days and months of one digit.
    const struct
    {
        const char *item;
        const char *pattern;
    } cases[] = {{"dd/mm/yyyy", "d/M/yyyy"}, {"mm/dd/yy", "M/d/yy"}, {"yyyy-mm-dd", "yyyy-M-d"}};
    for (const auto &c : cases) {
        const int index = chooser->popUpButton()->findText(QString::fromLatin1(c.item));
        ASSERT_GE(index, 0) << c.item;
        chooser->popUpButton()->setCurrentIndex(index);
        EXPECT_EQ(chooser->chosenDateFormat(), QString::fromLatin1(c.pattern)) << c.item;
    }
    // The loop ended on yyyy-mm-dd, so the format that OK is expected to deliver is picked again.
    chooser->popUpButton()->setCurrentIndex(chooser->popUpButton()->findText(QStringLiteral("dd/mm/yyyy")));
    saveSheetScreenshot(chooser, QStringLiteral("import-date-chooser"));
    QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.format, QStringLiteral("d/M/yyyy"));
    EXPECT_EQ(end.context.toInt(), 42);
}

TEST_F(DateChooserTest, TypedFormatCountsWhileStillBeingTypedAndOkWaitsForText)
{
    begin(QStringLiteral("12.31.24"));
    QTest::mouseClick(chooser->customDateFormatCheckBox(), Qt::LeftButton);
    ASSERT_TRUE(chooser->customDateFormat());
    EXPECT_FALSE(chooser->okButton()->isEnabled());
    chooser->ok(); // refused while the field is empty
    EXPECT_EQ(end.calls, 0);
    EXPECT_TRUE(chooser->isVisible());
    // The keys go in without Return or a change of focus, so the enabled OK button shows that the
    // text counts with every edit and not only once it is committed.
    QTest::keyClicks(chooser->customDateFormatField(), QStringLiteral("MM.DD.YY"));
    EXPECT_TRUE(chooser->customDateFormatField()->hasFocus());
    EXPECT_TRUE(chooser->okButton()->isEnabled());
    saveSheetScreenshot(chooser, QStringLiteral("import-date-chooser-custom"));
    QTest::keyClick(chooser->customDateFormatField(), Qt::Key_Return);
    EXPECT_EQ(end.calls, 1);
    // Capitals in the typed text do not matter: MM.DD.YY gives the same kind of pattern as the
    // lower-case items do.
    EXPECT_EQ(end.format, QStringLiteral("M.d.yy"));
}

TEST_F(DateChooserTest, CancelHandsBackNothingAndTheContext)
{
    begin(QStringLiteral("2024-12-31"));
    QTest::mouseClick(chooser->customDateFormatCheckBox(), Qt::LeftButton);
    QTest::keyClicks(chooser->customDateFormatField(), QStringLiteral("yyyy-mm-dd"));
    // Escape cancels the sheet, and the format already typed is not handed back.
    QTest::keyClick(chooser, Qt::Key_Escape);
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(end.format.has_value());
    EXPECT_EQ(end.context.toInt(), 42);
}

} // namespace
