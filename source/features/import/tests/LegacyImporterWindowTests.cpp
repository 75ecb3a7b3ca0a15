/*
 * Tests CSVUtilities, an importer that is its own window: the text, the separator, the date format
 * and the order of the columns together decide how the rows are read, and changing one of the last
 * three reads the same text again. The results show in its table and in items(), problems() and
 * registers(), and go to the delegate at the end. The fixture sets the reader's time zone and its
 * notion of today before any text is given, so results do not hang on the machine's clock. The
 * last test stands apart and covers the switch of the open panel's accessory view.
 */
#include "legacy/CSVUtilities.h"
#include "legacy/QVTImportOpenPanelAccessoryViewController.h"
#include "settings/AccountImportAttributes.h"

#include "DocumentTestSupport.h"
#include "LedgerTestSupport.h"

#include "archive/KeyedUnarchiver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>

namespace {

// Keeps every hand-over in order, so a test can check how often the importer answered as well as
// what it said.
struct RecordingDelegate : CSVUtilitiesDelegate
{
    QList<QVariantList> answers;
    void csvUtilities(CSVUtilities &, const QVariantList &registers) override { answers.append(registers); }
};

QStringList column(const QTableWidget *table, int index)
{
    QStringList cells;
    // A table widget returns null for a cell that was given no item; such a cell counts as empty
    // text.
    for (int row = 0; row < table->rowCount(); ++row)
        cells.append(table->item(row, index) ? table->item(row, index)->text() : QString());
    return cells;
}

QVariantList transactionsOf(const QVariantList &registers)
{
    // Looks at the first register only. With no registers, value(0) is an invalid variant and the
    // result an empty list.
    return registers.value(0).toMap().value(QStringLiteral("transactions")).toList();
}

class LegacyImporterWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        importer.reader().setTimeZone(QTimeZone::utc());
        importer.reader().setToday(QDate(2026, 3, 15));
        importer.setDelegate(&delegate);
    }

    TempHome home; // the date pop-up remembers its entry in the user defaults
    CSVUtilities importer;
    RecordingDelegate delegate;
};

TEST_F(LegacyImporterWindowTest, showsTheRowsAsTheColumnsReadThem)
{
    // The default columns: date, payee, amount, memo.
    importer.setCSVString(QStringLiteral("12/25/05,\"Smith, John\",-5.25,10\n"
                                         "13/45/05,Nobody,1,x\n"
                                         "12/26/05,Grocer,-20,3\n"));
    QTableWidget *table = importer.itemsTableView();
    ASSERT_EQ(table->columnCount(), 4);
    // Three rows go in and two come out: 13/45/05 has no valid month or day, so its row is left
    // out and named in the problems label instead.
    EXPECT_EQ(column(table, 1), (QStringList{"Smith, John", "Grocer"}));
    EXPECT_EQ(column(table, 2), (QStringList{"-5.25", "-20"}));
    // The window is not shown yet, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(importer.problemsLabel()->isHidden());
    EXPECT_TRUE(importer.problemsLabel()->text().contains(QLatin1String("13/45/05")));
    importer.show();
    saveScreenshot(&importer, QStringLiteral("legacy-csv-importer"));

    // Dragging the memo column before the amount re-reads the rows in that order.
    QHeaderView *header = importer.csvImportOrderTableView()->horizontalHeader();
    // moveSection() counts in visual positions, so the memo's logical index 3 is translated before
    // it moves to position 2.
    header->moveSection(header->visualIndex(3), 2);
    EXPECT_EQ(importer.importOrder(), (QStringList{"date", "payee", "memo", "amount"}));
    // The fields stay where they are and only their meaning moves: the third field, -5.25, is now
    // the memo and the fourth, 10, the amount.
    const QVariantMap first = transactionsOf(importer.registers()).value(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("memo")).toString(), QStringLiteral("-5.25"));
    EXPECT_EQ(first.value(QStringLiteral("amount")).value<mirvo::Decimal>(), mirvo::Decimal(10));
    // A blank column added at the end takes nothing.
    importer.addTableColumn();
    EXPECT_EQ(importer.importOrder().size(), 5);
    EXPECT_EQ(importer.items().size(), 2);
}

TEST_F(LegacyImporterWindowTest, theSeparatorAndTheDatePopupReReadTheText)
{
    importer.setCSVString(QStringLiteral("25/12/2005;Café;-1,50;x\n"));
    EXPECT_TRUE(importer.items().isEmpty()); // one field, and no date in it
    // keyClicks() adds to the text that is there, so the old separator is cleared first.
    importer.separatorField()->setText(QString());
    QTest::keyClicks(importer.separatorField(), QStringLiteral(";"));
    EXPECT_EQ(importer.separatorString(), QStringLiteral(";"));
    // The semicolon now splits the row properly, but with the month first 25 is no month, so the
    // row becomes a problem.
    EXPECT_EQ(importer.problems().size(), 1); // the day comes first

    QComboBox *popup = importer.csvDatePopup();
    const int index = popup->findText(QStringLiteral("dd/mm/yyyy"));
    ASSERT_GE(index, 0);
    popup->setCurrentIndex(index);
    // setCurrentIndex() does not send activated(), which Qt keeps for a person's choice, so the
    // test sends it.
    emit popup->activated(index);
    EXPECT_EQ(importer.dateFormat(), QStringLiteral("d/M/yyyy"));
    ASSERT_EQ(importer.items().size(), 1);
    EXPECT_EQ(importer.items().first().value(QStringLiteral("date")).toDateTime().date(), QDate(2005, 12, 25));
    // The decimal comma is understood, and -1,50 comes out as -1.5 without its trailing zero.
    EXPECT_EQ(importer.items().first().value(QStringLiteral("amount")).value<mirvo::Decimal>().toString(),
              QStringLiteral("-1.5"));

    // The custom entry shows its field and changes nothing else.
    const int custom = popup->findData(ImportDateFormatDescriptions::kCustomEntryTag);
    popup->setCurrentIndex(custom);
    emit popup->activated(custom);
    EXPECT_FALSE(importer.hideCustomDateFormat());
    EXPECT_EQ(importer.dateFormat(), QStringLiteral("d/M/yyyy"));
}

TEST_F(LegacyImporterWindowTest, continueHandsTheRowsToTheDelegate)
{
    importer.setCSVString(QStringLiteral("01/02/05,A,1\n"));
    // Not up as a sheet: reading goes straight on.
    importer.parseCSVString();
    ASSERT_EQ(delegate.answers.size(), 1);
    EXPECT_EQ(transactionsOf(delegate.answers.first()).size(), 1);

    // As a sheet, the person continues.
    QWidget parent;
    parent.show();
    // As a sheet the importer becomes a child of the window, and a QWidget deletes its children.
    // The guard below is declared after parent, so it runs first and takes the importer out again.
    importer.runAsSheetOnWindow(&parent);
    // The fixture owns the importer, not the window it was shown on.
    const auto unparent = qScopeGuard([this] { importer.setParent(nullptr); });
    importer.parseCSVString();
    // For a sheet parseCSVString() hands nothing over, so the count stays at one until
    // continueParsing().
    EXPECT_EQ(delegate.answers.size(), 1);
    importer.continueParsing();
    EXPECT_EQ(delegate.answers.size(), 2);
    EXPECT_FALSE(importer.isVisible());
}

TEST_F(LegacyImporterWindowTest, keepsItsSettingsInTheAccountsRecord)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
    // The record is filled before the importer gets it, so the text below is read with its
    // settings: split at the bar, 20051225 is 25 December 2005.
    record->setCsvCustomDateFormat(QStringLiteral("%Y%m%d"));
    record->setSeparatorString(QStringLiteral("|"));
    importer.setSelectedAccount(checking);
    importer.setAttributes(record);
    importer.setCSVString(QStringLiteral("20051225|A|-3|m\n"));
    ASSERT_EQ(importer.items().size(), 1);
    EXPECT_EQ(importer.separatorField()->text(), QStringLiteral("|"));

    importer.setSeparatorString(QStringLiteral("\t"));
    // Writes the importer's settings back to the record. The separator is the changed one, the
    // date format comes back as it was, and since no order was set the default columns are stored.
    importer.saveSettings();
    EXPECT_EQ(record->separatorString(), QStringLiteral("\t"));
    EXPECT_EQ(record->csvCustomDateFormat(), QStringLiteral("%Y%m%d"));
    EXPECT_EQ(ImportAttributes::unarchivedImportOrder(record->csvImportOrder()),
              (QStringList{"date", "payee", "amount", "memo"}));
}

TEST(ImportOpenPanelAccessoryView, switchesAccountCreation)
{
    QVTImportOpenPanelAccessoryViewController view;
    EXPECT_FALSE(view.createAccounts());
    int changes = 0;
    QObject::connect(&view, &QVTImportOpenPanelAccessoryViewController::createAccountsChanged, [&] { ++changes; });
    view.createAccountsSwitch()->click();
    EXPECT_TRUE(view.createAccounts());
    // The switch is already on after the click, so setting the same value sends no second signal
    // and the count stays at one.
    view.setCreateAccounts(true);
    EXPECT_EQ(changes, 1);
    view.show();
    saveScreenshot(&view, QStringLiteral("import-open-panel-accessory"));
}

} // namespace
