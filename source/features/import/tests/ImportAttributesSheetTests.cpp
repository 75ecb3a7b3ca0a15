/*
 * Drives the import settings sheet through its widgets and checks what reaches the account's
 * record. The fixture binds a sheet to one account and its record; tests then choose pop-up
 * entries, type or move columns, and read the record back. Data also flows the other way:
 * setObjectControllerContent() loads the record into the widgets, so the tests of loading write
 * the record first and hand it over afterwards. Two tests do without the fixture: one feeds a
 * hand-made pop-up to the format lookup, the other opens a document on disk and reaches the sheet
 * through the document's action.
 */
#include "settings/AccountImportAttributes.h"
#include "settings/ImportAttributes.h"
#include "settings/ImportAttributesCommand.h"

#include "DocumentTestSupport.h"
#include "LedgerTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "support/QVTMBeep.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

#include "QVTHelpSearch.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

using mirvo::Error;

namespace {

// Keeps the columns' order, so comparing two results checks the arrangement as well as the set. A
// blank column contributes an empty string.
QStringList identifiers(const QList<ImportTableColumn> &columns)
{
    QStringList ids;
    for (const ImportTableColumn &column : columns)
        ids.append(column.identifier);
    return ids;
}

// Chooses the pop-up entry as the user does, so the action and the
// remembered index both follow.
void choose(QComboBox *popup, int index)
{
    popup->setCurrentIndex(index);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is sent by
    // hand. The index is set first so that a slot reading the pop-up finds the new entry.
    emit popup->activated(index);
}

// Members are destroyed in reverse order, so the sheet goes before the temporary home declared
// above it. The account and record are plain pointers that the fixture does not delete.
class ImportAttributesSheetTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
        sheet = std::make_unique<ImportAttributes>();
        sheet->setSelectedAccount(checking);
        sheet->setObjectControllerContent(record);
        // The hook captures this fixture, so TearDown() has to replace it with an empty one before
        // the fixture is destroyed.
        qvtmSetBeepHook([this] { ++beeps; });
    }
    void TearDown() override { qvtmSetBeepHook({}); }

    // Looks the custom entry up by its tag, so the tests do not depend on its title or position.
    // findData() gives -1 when no entry carries the tag.
    int customIndex() const { return sheet->qifDatePopup()->findData(ImportDateFormatDescriptions::kCustomEntryTag); }

    TempHome home; // the pop-ups remember their entries in the user defaults
    QVTPrimaryAccount *checking = nullptr;
    AccountImportAttributes *record = nullptr;
    std::unique_ptr<ImportAttributes> sheet;
    int beeps = 0;
};

// Covers the direction from pop-up to record: a fixed entry stores its pattern and hides the
// field, while the custom entry shows the field and lets typing set the pattern.
TEST_F(ImportAttributesSheetTest, EachEntryStoresItsPatternAndTheCustomOneStartsFromMonthDayYear)
{
    const struct
    {
        const char *title;
        const char *pattern;
    } entries[] = {
        {"mm/dd/yy", "M/d/yy"},     {"dd/mm/yy", "d/M/yy"},     {"mm/dd/yyyy", "M/d/yyyy"}, {"dd/mm/yyyy", "d/M/yyyy"},
        {"yyyy-mm-dd", "yyyy-M-d"}, {"dd.mm.yyyy", "d.M.yyyy"}, {"dd.mm.yy", "d.M.yy"},
    };
    QComboBox *popup = sheet->qifDatePopup();
    for (const auto &entry : entries) {
        const int index = popup->findText(QString::fromLatin1(entry.title));
        // findText() returns -1 for a missing title; stopping here keeps choose() from being
        // called with no entry.
        ASSERT_GE(index, 0) << entry.title;
        choose(popup, index);
        EXPECT_EQ(record->qifCustomDateFormat(), QString::fromLatin1(entry.pattern)) << entry.title;
        EXPECT_TRUE(sheet->hideQIFCustomDateFormat()) << entry.title;
    }
    // Seven choices in the QIF pop-up have left the CSV format unset, so the two formats are
    // stored apart.
    EXPECT_TRUE(record->csvCustomDateFormat().isNull());

    // The custom entry keeps a format the record has; without one it starts at M/d/yy.
    record->setQifCustomDateFormat(QString());
    // The loop ended on dd.mm.yy, so the record held d.M.yy, which the custom entry would have
    // kept. Only with the format cleared does the M/d/yy start show.
    choose(popup, customIndex());
    EXPECT_EQ(record->qifCustomDateFormat(), QStringLiteral("M/d/yy"));
    EXPECT_FALSE(sheet->hideQIFCustomDateFormat());
    EXPECT_FALSE(sheet->qifCustomDateFormatField()->isHidden());
    // Selecting the text makes the first key replace M/d/yy; otherwise the new pattern would be
    // mixed with the old one.
    sheet->qifCustomDateFormatField()->selectAll();
    QTest::keyClicks(sheet->qifCustomDateFormatField(), QStringLiteral("yyyy.M.d"));
    // No Return is pressed and the focus is not moved, so the record has to follow the typing
    // itself.
    EXPECT_EQ(record->qifCustomDateFormat(), QStringLiteral("yyyy.M.d"));
    choose(popup, customIndex());
    EXPECT_EQ(record->qifCustomDateFormat(), QStringLiteral("yyyy.M.d"));
    // The custom entry is remembered as -1, not as its position in the pop-up.
    EXPECT_EQ(mirvo::UserDefaults::standardUserDefaults().integerForKey(
                  QString::fromLatin1(ImportAttributes::kQifPopupIndexKey)),
              -1);

    // The CSV pop-up writes the CSV format only.
    choose(sheet->csvDatePopup(), sheet->csvDatePopup()->findText(QStringLiteral("dd/mm/yyyy")));
    EXPECT_EQ(record->csvCustomDateFormat(), QStringLiteral("d/M/yyyy"));
    EXPECT_EQ(record->qifCustomDateFormat(), QStringLiteral("yyyy.M.d"));
}

// Covers the direction from record to pop-up: a pattern belonging to a fixed entry selects that
// entry, and one that no entry gives, such as yyyy/MM/dd, falls to Custom.
TEST_F(ImportAttributesSheetTest, StoredFormatSelectsTheEntryThatGivesIt)
{
    const struct
    {
        const char *stored;
        const char *shown;
        bool customFieldShows;
    } cases[] = {
        {"d.M.yyyy", "dd.mm.yyyy", false},
        {"M/d/yy", "mm/dd/yy", false},
        {"yyyy/MM/dd", "Custom", true},
    };
    for (const auto &c : cases) {
        // Starts each case from the first entry, so the selection left by the previous case is not
        // carried over.
        sheet->qifDatePopup()->setCurrentIndex(0);
        record->setQifCustomDateFormat(QString::fromLatin1(c.stored));
        sheet->setObjectControllerContent(record);
        EXPECT_EQ(sheet->qifDatePopup()->currentText(), QString::fromLatin1(c.shown)) << c.stored;
        EXPECT_EQ(!sheet->qifCustomDateFormatField()->isHidden(), c.customFieldShows) << c.stored;
        // The field holds the stored pattern even in the cases where it is hidden.
        EXPECT_EQ(sheet->qifCustomDateFormatField()->text(), QString::fromLatin1(c.stored)) << c.stored;
    }
}

TEST_F(ImportAttributesSheetTest, ColumnsTheImportNeedsMoveButCannotBeSelectedOrRemoved)
{
    const QStringList defaults = identifiers(sheet->defaultTableColumns());
    ASSERT_EQ(identifiers(sheet->tableColumns()), defaults);
    for (int i = 0; i < defaults.size(); ++i) {
        EXPECT_FALSE(sheet->shouldSelectTableColumn(i)) << defaults.at(i).toStdString();
        // Asks for the selection outright as well, since a refusal from shouldSelectTableColumn()
        // alone would not show that selectTableColumn() honours it. -1 means no column is
        // selected.
        sheet->selectTableColumn(i);
        EXPECT_EQ(sheet->selectedTableColumn(), -1);
    }
    // Clicking on a cell of a needed column selects nothing either.
    sheet->csvImportOrderTableView()->selectColumn(0);
    EXPECT_EQ(sheet->selectedTableColumn(), -1);
    // With nothing selected, removal beeps once and leaves the columns alone.
    sheet->removeSelectedTableColumn();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(identifiers(sheet->tableColumns()), defaults);

    sheet->addTableColumn();
    const QList<ImportTableColumn> added = sheet->tableColumns();
    ASSERT_EQ(added.size(), defaults.size() + 1);
    // A new column goes last, with an empty identifier, the title Blank and a width of 30.
    EXPECT_EQ(added.last(), (ImportTableColumn{QString(), QStringLiteral("Blank"), 30}));
    EXPECT_EQ(sheet->csvImportOrderTableView()->columnWidth(int(defaults.size())), 30);

    // Dragging a column stores the order and the layout at once.
    QHeaderView *header = sheet->csvImportOrderTableView()->horizontalHeader();
    // moveSection() takes visual positions, hence the conversion of column 0. Moving date from 0
    // to 3 shifts payee, amount and memo one place left and leaves the blank column at 4.
    header->moveSection(header->visualIndex(0), 3); // date to the end of the four
    const QStringList moved{QStringLiteral("payee"), QStringLiteral("amount"), QStringLiteral("memo"),
                            QStringLiteral("date"), QString()};
    EXPECT_EQ(identifiers(sheet->tableColumns()), moved);
    // The record holds the import order and the table layout as two archives, so each is unpacked
    // and checked; they must not drift apart.
    EXPECT_EQ(ImportAttributes::unarchivedImportOrder(record->csvImportOrder()), moved);
    EXPECT_EQ(identifiers(ImportAttributes::unarchivedTableColumns(record->tableColumns())), moved);

    // The blank one is selectable and goes.
    sheet->selectTableColumn(4);
    EXPECT_EQ(sheet->selectedTableColumn(), 4);
    sheet->removeSelectedTableColumn();
    // Still the one beep from the refused removal: a removal that succeeds is silent.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(identifiers(sheet->tableColumns()), moved.mid(0, 4));

    // Shown again, the record brings its own layout back.
    sheet->setObjectControllerContent(nullptr);
    // Passing null first makes the sheet let go of the record, so the layout has to come from what
    // was stored.
    sheet->setObjectControllerContent(record);
    EXPECT_EQ(identifiers(sheet->tableColumns()), moved.mid(0, 4));
}

TEST_F(ImportAttributesSheetTest, EndingKeepsOnlineBankingEntriesAndRevertingClearsFormatsAndLayout)
{
    // These entries share the settings dictionary with the separator, so a sheet that rewrote the
    // whole dictionary would lose them.
    ASSERT_TRUE(record->updateSettingsDictionary(
        {{QString::fromLatin1(AccountImportAttributes::kClientUIDKey), QStringLiteral("UID")},
         {QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey), true}}));
    sheet->setObjectControllerContent(record);
    QTest::keyClicks(sheet->separatorField(), QStringLiteral(";"));
    choose(sheet->qifDatePopup(), sheet->qifDatePopup()->findText(QStringLiteral("dd.mm.yyyy")));
    choose(sheet->csvDatePopup(), sheet->csvDatePopup()->findText(QStringLiteral("mm/dd/yyyy")));
    sheet->addTableColumn();
    sheet->endSheet();
    // Comparing the whole map also shows that the date formats and the column layout are kept
    // outside the dictionary.
    EXPECT_EQ(record->settingsDictionary(),
              (QVariantMap{{QString::fromLatin1(AccountImportAttributes::kClientUIDKey), QStringLiteral("UID")},
                           {QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey), true},
                           {QString::fromLatin1(AccountImportAttributes::kSeparatorStringKey), QStringLiteral(";")}}));
    EXPECT_FALSE(record->tableColumns().isEmpty());

    sheet->revertToDefaults();
    EXPECT_TRUE(record->qifCustomDateFormat().isNull());
    EXPECT_TRUE(record->csvCustomDateFormat().isNull());
    // Null is stricter than empty: reverting must leave no stored layout at all, not an archive of
    // the default one.
    EXPECT_TRUE(record->tableColumns().isNull());
    EXPECT_EQ(sheet->tableColumns(), sheet->defaultTableColumns());
    EXPECT_EQ(sheet->qifDatePopup()->currentIndex(), 0);
    EXPECT_EQ(sheet->objectControllerContent(), record);
    // The online-banking side is not the sheet's to revert.
    EXPECT_EQ(record->settingsDictionary().value(QString::fromLatin1(AccountImportAttributes::kClientUIDKey)),
              QStringLiteral("UID"));
}

// The Help button opens the import settings topic; the "?" beside the QIF
// date format opens the one on date formats.
TEST_F(ImportAttributesSheetTest, TheHelpButtonsSearchTheirTopics)
{
    QStringList searched;
    QVTHelpSearch::setHandler([&](const QString &topic) { searched.append(topic); });
    // The buttons are found by object name, so renaming them in the sheet makes this test stop at
    // the assertion below.
    auto *help = sheet->findChild<QPushButton *>(QStringLiteral("helpButton"));
    auto *dateHelp = sheet->findChild<QToolButton *>(QStringLiteral("dateFormatHelpButton"));
    ASSERT_TRUE(help && dateHelp);
    sheet->show();
    QTest::mouseClick(help, Qt::LeftButton);
    QTest::mouseClick(dateHelp, Qt::LeftButton);
    // The handler refers to the local list, so it must be cleared before the test returns.
    QVTHelpSearch::setHandler({});
    EXPECT_EQ(searched, (QStringList{QStringLiteral("import settings"), QStringLiteral("qif import date format")}));
}

// The upper-case title must give d.M.yyyy just as the lower-case one does in the sheet, and the
// custom entry gives a null format.
TEST(ImportUtilitiesTest, DatePopupEntriesGiveTheirFormatAndOnlyTheCustomOneShowsTheField)
{
    ImportUtilities importer;
    QComboBox popup;
    popup.addItem(QStringLiteral("mm/dd/yy"), 0);
    popup.addItem(QStringLiteral("DD.MM.YYYY"), 1);
    popup.addItem(QStringLiteral("Custom"), ImportDateFormatDescriptions::kCustomEntryTag);
    QList<bool> announced;
    QObject::connect(&importer, &ImportUtilities::hideCustomDateFormatChanged, [&](bool hide) { announced.append(hide); });
    const struct
    {
        int entry;
        QString format;
        bool hidden;
    } cases[] = {
        {2, QString(), false},
        {0, QStringLiteral("M/d/yy"), true},
        {1, QStringLiteral("d.M.yyyy"), true},
        {2, QString(), false},
    };
    // The flag starts false, so the first case announces nothing. Entry 0 then announces true,
    // entry 1 leaves it true, and the final custom entry announces false: two signals for four
    // choices.
    for (const auto &c : cases) {
        popup.setCurrentIndex(c.entry);
        EXPECT_EQ(importer.dateFormatFromPopup(&popup), c.format) << c.entry;
        EXPECT_EQ(importer.hideCustomDateFormat(), c.hidden) << c.entry;
    }
    // Only changes are announced.
    EXPECT_EQ(announced, (QList<bool>{true, false}));
}

TEST(ImportAttributesCommandTest, OpensOnTheSelectedSourceAccountOnlyAndReusesOneSheet)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Import.mirvo")));
    Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    // Installed after the document was opened, and the check below expects that open document to
    // answer to the action.
    ImportAttributesCommand::installInDocuments();
    ASSERT_TRUE(document->respondsToAction(QStringLiteral("showImportAttributes:")));

    mirvo::ManagedObjectContext *context = document->managedObjectContext();
    auto *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                               context, &error);
    // The entity name decides what is inserted, so the same helper makes the smart account too,
    // handled through the primary account type.
    const auto makeAccount = [&](const char *entity, const char *name, qint64 type) {
        auto *a = context->insertNewObject<QVTPrimaryAccount>(QString::fromLatin1(entity));
        a->setIntegerValue(QStringLiteral("type"), type);
        a->markAsCreated();
        a->setStringValue(QStringLiteral("name"), QString::fromLatin1(name));
        a->setStringValue(QStringLiteral("fullName"), QString::fromLatin1(name));
        a->setToOne(QStringLiteral("currency"), usd);
        return a;
    };
    QVTPrimaryAccount *checking = makeAccount("PrimaryAccount", "Checking", 0);
    QVTPrimaryAccount *savings = makeAccount("PrimaryAccount", "Savings", 1);
    QVTPrimaryAccount *smart = makeAccount("SmartAccount", "Everything", 5);
    // The refusal below depends on this role; with an ordinary account it would test nothing.
    ASSERT_EQ(smart->accountRole(), -1);
    ASSERT_TRUE(document->saveDocument(&error));

    // Nothing selected, then a smart account: a beep and no sheet.
    document->performAction(QStringLiteral("showImportAttributes:"), nullptr);
    EXPECT_EQ(ImportAttributesCommand::importAttributesSheet(document), nullptr);
    EXPECT_EQ(ImportAttributesCommand::showImportAttributes(document, smart), nullptr);
    // One beep for the missing selection and one for the smart account.
    EXPECT_EQ(interaction.beeps, 2);
    // Being refused must not leave a record behind for the smart account.
    EXPECT_EQ(AccountImportAttributes::recordForAccount(smart), nullptr);

    // The accounts were added after the document was opened, so the source list is reloaded before
    // one is selected in it.
    document->mainAccountsWindowController()->reloadSourceList();
    document->mainAccountsWindowController()->selectPrimaryAccount(checking);
    ASSERT_EQ(document->selectedAccount(), checking);
    document->performAction(QStringLiteral("showImportAttributes:"), nullptr);
    ImportAttributes *sheet = ImportAttributesCommand::importAttributesSheet(document);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(interaction.beeps, 2);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->sheetTitle(), QStringLiteral("Importing rules for Checking"));
    AccountImportAttributes *checkingRecord = AccountImportAttributes::recordForAccount(checking);
    ASSERT_NE(checkingRecord, nullptr);
    EXPECT_EQ(sheet->objectControllerContent(), checkingRecord);
    EXPECT_EQ(sheet->selectedAccount(), checking);
    // Lets the event loop run for 30 ms so the sheet can be painted before the screenshot.
    QTest::qWait(30);
    saveScreenshot(sheet, QStringLiteral("import-attributes-sheet"));
    sheet->endSheet();

    // The next account gets the same sheet and a record of its own.
    EXPECT_EQ(ImportAttributesCommand::showImportAttributes(document, savings), sheet);
    EXPECT_EQ(sheet->sheetTitle(), QStringLiteral("Importing rules for Savings"));
    AccountImportAttributes *savingsRecord = AccountImportAttributes::recordForAccount(savings);
    ASSERT_NE(savingsRecord, nullptr);
    EXPECT_NE(savingsRecord, checkingRecord);
    EXPECT_EQ(sheet->objectControllerContent(), savingsRecord);
    sheet->endSheet();
    // The handler is held by the class, not by this document, so it is cleared to keep it from
    // reaching later tests.
    AccountsDocument::setShowImportAttributesHandler({});
}

} // namespace
