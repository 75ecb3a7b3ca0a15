/*
 * Drives the sheets that create or edit accounts, groups, smart accounts, categories and balance
 * adjustments with simulated keys and clicks, then checks what reached the document. A sheet is
 * opened on a window, filled in, and ended through its okButton or cancelButton; the outcome is
 * read from the package, the undo action name and a recording delegate. SheetTest holds that
 * delegate and the shared helpers, and CategorySheetTest adds one sheet that is reopened within a
 * test, plus a notification observer. Opening resets a reused sheet, so values for it must be set
 * after it opens, except a parent category, which is set before. Refused input must leave the
 * sheet open, with an alert and no delegate call.
 */
#include "EditorTestSupport.h"

#include "NewCategoryController.h"
#include "NewItemController.h"
#include "TaxItemsController.h"

#include "notifications/NotificationCenter.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

using mirvo::ComparisonModifier;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

// Each callback logs one word and stores the object it was given. The log matters because some
// sheets report a cancel with a null object, which the pointers alone could not tell from no call
// at all.
class RecordingSheetDelegate : public NewItemControllerDelegate, public NewCategoryControllerDelegate
{
public:
    QStringList calls;
    // Shared by the three account callbacks, so the latest call wins and a test that needs the
    // concrete type must cast it back.
    QVTPrimaryAccount *account = nullptr;
    QVTCategory *category = nullptr;

    void newAccountGroupControllerDidFinishCreatingGroupAccount(NewAccountGroupController *,
                                                                QVTGroupAccount *group) override
    {
        calls.append(QStringLiteral("group"));
        account = group;
    }
    void smartAccountControllerDidFinishCreatingAccount(CVLSmartAccountController *, QVTSmartAccount *smart) override
    {
        calls.append(QStringLiteral("smart"));
        account = smart;
    }
    void newAccountControllerDidFinishCreatingAccount(NewAccountController *, QVTPrimaryAccount *created) override
    {
        calls.append(QStringLiteral("account"));
        account = created;
    }
    void newCategorySheetDidEnd(NewCategoryController *, QVTCategory *made) override
    {
        calls.append(QStringLiteral("category"));
        category = made;
    }
};

class SheetTest : public EditorDocumentTest
{
protected:
    // The assertion on a missing button returns from this helper only, so the calling test carries
    // on with its next line after the failure is recorded. The name is the button's object name,
    // not its label, and the search covers nested children too.
    static void click(QWidget *sheet, const char *name)
    {
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString undoActionName() const { return package->managedObjectContext()->undoManager()->undoActionName(); }

    // The line items of the account's transactions titled `title`.
    QList<QVTLineItem *> lineItemsTitled(QVTPrimaryAccount *account, const QString &title)
    {
        // Keeps the order of orderedLineItems(), which the balance test relies on when it takes
        // the last match as the newest. Line items without a transaction are passed over before
        // the title is read.
        QList<QVTLineItem *> found;
        for (QVTLineItem *lineItem : account->orderedLineItems())
            if (lineItem->transaction() && lineItem->transaction()->title() == title)
                found.append(lineItem);
        return found;
    }

    // Tests reset this by assigning a fresh recorder to it. The object stays at the same address,
    // so sheets that already hold a pointer to it keep reporting here.
    RecordingSheetDelegate sheetDelegate;
};

TEST_F(SheetTest, AdjustingTheBalanceInsertsOneTransactionOfTheDifference)
{
    struct Case
    {
        // The expected amount is typed minus current: 300.75 - 250 gives 50.75, a Deposit, and 200
        // - 250 gives -50, a Withdrawal. With nothing typed the difference is 0, which still makes
        // a transaction and counts as a Withdrawal.
        const char *current;
        const char *typed; // null: the sheet's value is kept
        const char *amount;
        const char *type;
    };
    const Case cases[] = {
        {"250", nullptr, "0", "Withdrawal"},
        {"250", "300.75", "50.75", "Deposit"},
        {"250", "200", "-50", "Withdrawal"},
    };
    // One controller serves all the cases and the cancel at the end, so the test also shows that
    // nothing carries over from one use to the next.
    AdjustBalanceController sheet(package->managedObjectContext());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "same");
        // Every round adds a transaction with the same title, so the check is against the count
        // before the click rather than a fixed number.
        const qsizetype before = lineItemsTitled(checking, QStringLiteral("Balance adjust")).size();
        sheet.runAsSheetOnWindow(mainWindow.get(), mainWindow.get());
        EXPECT_TRUE(sheet.content().isEmpty()) << "each use starts from empty content";
        // The content has to be filled in after the sheet opens, since opening empties it.
        sheet.setContentValue(QStringLiteral("account"), QVariant::fromValue(checking));
        sheet.setContentValue(QStringLiteral("currentBalance"), QVariant::fromValue(D(c.current)));
        // The new balance starts out equal to the current one, so accepting the sheet untouched
        // gives a difference of zero.
        sheet.setContentValue(QStringLiteral("newBalance"), QVariant::fromValue(D(c.current)));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet.parentWidget(), mainWindow.get());
        if (c.typed) {
            // Selecting the old text lets the keys replace it instead of adding to it.
            sheet.newBalanceField()->selectAll();
            QTest::keyClicks(sheet.newBalanceField(), QString::fromLatin1(c.typed));
        } else {
            saveEditorScreenshot(&sheet, QStringLiteral("adjust-balance-sheet"));
        }
        click(&sheet, "okButton");
        EXPECT_FALSE(sheet.isVisible());

        const QList<QVTLineItem *> adjustments = lineItemsTitled(checking, QStringLiteral("Balance adjust"));
        // Stops here on a wrong count, because last() on an empty list is not allowed.
        ASSERT_EQ(adjustments.size(), before + 1);
        QVTLineItem *added = adjustments.last();
        EXPECT_EQ(added->accountAmount(), D(c.amount));
        ASSERT_TRUE(added->transaction()->transactionType());
        EXPECT_EQ(added->transaction()->transactionType()->identifier(), QString::fromLatin1(c.type));
    }
    mirvo::Error error;
    // Saving first leaves the context without changes, so the hasChanges() check at the end can
    // only be about the cancelled sheet.
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    // Cancel inserts nothing.
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    sheet.setContentValue(QStringLiteral("account"), QVariant::fromValue(checking));
    sheet.setContentValue(QStringLiteral("newBalance"), QVariant::fromValue(D("9")));
    click(&sheet, "cancelButton");
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(SheetTest, NewGroupSheet)
{
    {
        NewAccountGroupController sheet(package->shared_from_this());
        sheet.setDelegate(&sheetDelegate);
        sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
        // The same type value is read back from the finished account at the end of the test.
        EXPECT_EQ(sheet.content().value(QStringLiteral("accountType")).toInt(), 6);
        QTest::keyClicks(sheet.nameField(), QStringLiteral("Ignored"));
        click(&sheet, "cancelButton");
        // The group sheet differs here from the smart account and new account sheets, which do
        // call their delegate on cancel, with a null account.
        EXPECT_TRUE(sheetDelegate.calls.isEmpty()) << "cancelling the group sheet tells nobody";
        EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    }
    NewAccountGroupController sheet(package->shared_from_this());
    sheet.setDelegate(&sheetDelegate);
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    QTest::keyClicks(sheet.nameField(), QStringLiteral("checking"));
    click(&sheet, "okButton");
    // A name taken by an account: the error on top, the sheet stays.
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_TRUE(alertSheetOn(&sheet));
    EXPECT_EQ(alertSheetOn(&sheet)->windowModality(), Qt::WindowModal);
    saveEditorScreenshot(alertSheetOn(&sheet), QStringLiteral("new-group-sheet-error"));
    alertSheetOn(&sheet)->close();
    EXPECT_TRUE(sheetDelegate.calls.isEmpty());

    // The refused name is still in the field, so it is selected for the next keys to replace it.
    sheet.nameField()->selectAll();
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Retirement"));
    saveEditorScreenshot(&sheet, QStringLiteral("new-group-sheet"));
    click(&sheet, "okButton");
    EXPECT_FALSE(sheet.isVisible());
    // A single entry also shows that the refused attempt before it was not reported.
    EXPECT_EQ(sheetDelegate.calls, QStringList{"group"});
    ASSERT_TRUE(sheetDelegate.account);
    EXPECT_EQ(sheetDelegate.account->name(), QStringLiteral("Retirement"));
    EXPECT_EQ(sheetDelegate.account->accountType(), 6);
    EXPECT_EQ(undoActionName(), QStringLiteral("New Account Group"));
}

TEST_F(SheetTest, NewSmartAccountSheetStoresTheEditorsPredicateAsGiven)
{
    {
        CVLSmartAccountController sheet(package->managedObjectContext());
        sheet.setDelegate(&sheetDelegate);
        sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
        // The count is two for one condition because row 0 stands for the group around it. The
        // conditions begin at row 1, which is the row the tests edit.
        EXPECT_EQ(sheet.predicateEditor()->numberOfRows(), 2) << "a new search starts with one row";
        click(&sheet, "cancelButton");
        EXPECT_EQ(sheetDelegate.calls, QStringList{"smart"});
        EXPECT_EQ(sheetDelegate.account, nullptr);
    }
    // The cancelled sheet above has logged "smart" already; without a reset the comparison below
    // would find two entries.
    sheetDelegate = RecordingSheetDelegate();
    CVLSmartAccountController sheet(package->managedObjectContext());
    sheet.setDelegate(&sheetDelegate);
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Not Groceries"));
    QVTMRuleEditorRowView *row = sheet.predicateEditor()->rowViews().at(1);
    row->popup(0)->setCurrentIndex(row->popup(0)->findText(QStringLiteral("Category")));
    // The row is fetched again after the first pop-up changes, so the test does not depend on the
    // editor keeping the same row view when the kind of condition changes.
    row = sheet.predicateEditor()->rowViews().at(1);
    // The second entry of this pop-up is the negated comparison, as the NotEqualTo check below
    // confirms.
    row->popup(1)->setCurrentIndex(1);
    row->popup(2)->setCurrentIndex(row->popup(2)->findText(QStringLiteral("Food:Groceries")));
    saveEditorScreenshot(&sheet, QStringLiteral("new-smart-account-sheet"));
    click(&sheet, "okButton");

    EXPECT_FALSE(sheet.isVisible());
    ASSERT_EQ(sheetDelegate.calls, QStringList{"smart"});
    auto *created = dynamic_cast<QVTSmartAccount *>(sheetDelegate.account);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name(), QStringLiteral("Not Groceries"));
    const Predicate stored = created->lineItemPredicate();
    // Even a single condition is stored inside a compound predicate, so the comparison itself is
    // its first subpredicate.
    ASSERT_EQ(stored.subpredicates().size(), 1);
    const Predicate condition = stored.subpredicates().first();
    EXPECT_EQ(condition.operatorType(), PredicateOperator::NotEqualTo);
    EXPECT_EQ(condition.comparisonModifier(), ComparisonModifier::Any) << "only the editor rewrites the modifier";
    // The pop-up shows the full category name, but the predicate holds the category's unique ID.
    EXPECT_EQ(condition.rightExpression().constantValue().toString(), groceries->uniqueID());
    EXPECT_EQ(undoActionName(), QStringLiteral("New Smart Account"));
}

TEST_F(SheetTest, SmartAccountSheetEditsAnExistingAccount)
{
    CVLSmartAccountController sheet(package->managedObjectContext());
    sheet.setDelegate(&sheetDelegate);
    // Given before the sheet opens, so that the name and the condition rows are loaded from the
    // existing account.
    sheet.setSmartAccount(smart);
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Eating Out"));
    EXPECT_EQ(sheet.predicateEditor()->rowViews().at(1)->popup(2)->currentText(), QStringLiteral("Food:Dining"));
    // The spaces do not hide the clash: the name is refused just as plain "Savings" would be.
    sheet.nameField()->setText(QStringLiteral("  Savings "));
    click(&sheet, "okButton");
    EXPECT_TRUE(sheet.isVisible()) << "a name taken by another account is refused";
    ASSERT_TRUE(alertSheetOn(&sheet));
    alertSheetOn(&sheet)->close();
    sheet.nameField()->setText(QStringLiteral("  Dinners "));
    click(&sheet, "okButton");
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(smart->name(), QStringLiteral("Dinners")) << "validation trims the name";
    // The account reported is the very object handed in, edited in place, not a new one.
    EXPECT_EQ(sheetDelegate.account, smart);
}

TEST_F(SheetTest, NewAccountSheet)
{
    {
        NewAccountController sheet(package->shared_from_this());
        sheet.setDelegate(&sheetDelegate);
        sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
        EXPECT_EQ(sheet.content().value(QStringLiteral("currency")).value<QVTCurrency *>(), usd);
        EXPECT_EQ(sheet.accountTypePopUp()->currentData().toInt(), 0);
        // Every type in the menu shows its picture, checking's unlike savings'.
        QComboBox *types = sheet.accountTypePopUp();
        for (int i = 0; i < types->count(); ++i)
            EXPECT_FALSE(types->itemIcon(i).isNull()) << types->itemText(i).toStdString();
        // Icons cannot be compared directly, so both are rendered at the same size and compared as
        // images. The entries are found by their type value, not by their place in the menu.
        EXPECT_NE(types->itemIcon(types->findData(0)).pixmap(16).toImage(),
                  types->itemIcon(types->findData(1)).pixmap(16).toImage());
        saveEditorScreenshot(&sheet, QStringLiteral("new-account-sheet"));
        click(&sheet, "cancelButton");
        // Cancel does reach the delegate, with a null account.
        EXPECT_EQ(sheetDelegate.calls, QStringList{"account"});
        EXPECT_EQ(sheetDelegate.account, nullptr);
    }
    struct Case
    {
        const char *name;
        const char *starting; // empty: no starting balance
        const char *type;
        const char *amount;
    };
    // The sign of the starting balance picks the type: -40 is a Withdrawal and 1000.5 a Deposit.
    // Without a starting balance there is still one transaction, of amount 0 and type POS.
    // Grouping commas are dropped in reading, so "2,500.00" becomes 2500.
    const Case cases[] = {
        {"Wallet", "", "POS", "0"},
        {"Card", "-40", "Withdrawal", "-40"},
        {"Reserve", "1000.5", "Deposit", "1000.5"},
        // The grouped form a person writes, as well as the plain one.
        {"House", "2,500.00", "Deposit", "2500"},
        {"Loan", "-1,234,567.89", "Withdrawal", "-1234567.89"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round expects exactly one logged call, so the entry from the round before has to
        // go.
        sheetDelegate = RecordingSheetDelegate();
        NewAccountController sheet(package->shared_from_this());
        sheet.setDelegate(&sheetDelegate);
        sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
        QTest::keyClicks(sheet.nameField(), QString::fromLatin1(c.name));
        sheet.startingBalanceField()->clear();
        QTest::keyClicks(sheet.startingBalanceField(), QString::fromLatin1(c.starting));
        sheet.minBalanceField()->selectAll();
        QTest::keyClicks(sheet.minBalanceField(), QStringLiteral("25"));
        click(&sheet, "okButton");
        ASSERT_EQ(sheetDelegate.calls, QStringList{"account"});
        QVTPrimaryAccount *created = sheetDelegate.account;
        ASSERT_TRUE(created);
        EXPECT_EQ(created->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(created->currency(), usd);
        // Compared as an optional, so an account with no threshold at all fails here instead of
        // passing for some number.
        EXPECT_EQ(created->thresholdBalance(), std::optional(D("25")));
        const QList<QVTLineItem *> starting = lineItemsTitled(created, QStringLiteral("Starting Balance"));
        // Holds for the case without a starting balance as well, and guards the first() calls
        // below.
        ASSERT_EQ(starting.size(), 1);
        EXPECT_EQ(starting.first()->accountAmount(), D(c.amount));
        EXPECT_EQ(starting.first()->transaction()->transactionType()->identifier(), QString::fromLatin1(c.type));
    }

    NewAccountController sheet(package->shared_from_this());
    sheet.setDelegate(&sheetDelegate);
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Broken"));
    sheet.startingBalanceField()->selectAll();
    // The readable digits in front are not taken as 12; the text is refused as a whole.
    QTest::keyClicks(sheet.startingBalanceField(), QStringLiteral("12+"));
    // The recorder still holds the last round's account and call. It is reset before the click, so
    // the empty log below is about this sheet alone.
    sheetDelegate = RecordingSheetDelegate();
    click(&sheet, "okButton");
    EXPECT_TRUE(sheet.isVisible()) << "an amount that cannot be read keeps the sheet";
    EXPECT_TRUE(sheetDelegate.calls.isEmpty());
    EXPECT_FALSE(package->primaryAccountForName(QStringLiteral("Broken")));
    // ...and says so, naming the text.
    QMessageBox *alert = nullptr;
    // The search goes through all descendants of the window, whatever the alert's direct parent
    // is. Boxes that are closed but not yet deleted would match the name too, hence the visibility
    // test.
    for (QMessageBox *box : mainWindow->findChildren<QMessageBox *>(QStringLiteral("unreadableAmountAlert")))
        if (box->isVisible())
            alert = box;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("The value \u201C12+\u201D is not an amount."));
    // The unreadable text is left selected, so the next keys typed replace it.
    EXPECT_EQ(sheet.startingBalanceField()->selectedText(), QStringLiteral("12+"));
    alert->accept();
}

TEST_F(SheetTest, NewAccountSheetProposesTheDocumentsCurrency)
{
    // Currencies the document holds besides its own, one of them last and
    // one first in the list; the document's own is proposed.
    mirvo::Error error;
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("AFN"), QStringLiteral("Afghan Afghani"), QStringLiteral("Af"), &error));
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("ZWL"), QStringLiteral("Zimbabwean Dollar"), QStringLiteral("Z$"), &error));
    package->setDisplayCurrency(usd);
    NewAccountController sheet(package->shared_from_this());
    sheet.setDelegate(&sheetDelegate);
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    EXPECT_EQ(sheet.content().value(QStringLiteral("currency")).value<QVTCurrency *>(), usd);
    // The pop-up has to agree with the content; a pop-up left on its first entry would show
    // another currency than the one the account gets.
    EXPECT_EQ(sheet.currencyPopUp()->currentText(), usd->name());
    click(&sheet, "cancelButton");
}

TEST_F(SheetTest, NewAccountSheetShowsWholeCurrencyNames)
{
    mirvo::Error error;
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("BAM"), QStringLiteral("Bosnia-Herzegovina Convertible Mark"),
                                           QStringLiteral("KM"), &error))
        << error.localizedDescription().toStdString();
    NewAccountController sheet(package->shared_from_this());
    sheet.setDelegate(&sheetDelegate);
    sheet.runAsSheetOnWindow(mainWindow.get(), nullptr);
    // Lets pending show and layout events run, so that the width measured below is the final one.
    QCoreApplication::processEvents();
    auto *popUp = sheet.findChild<QComboBox *>(QStringLiteral("currencyPopUp"));
    ASSERT_TRUE(popUp);
    // Makes sure the loop below measures more than a single name.
    ASSERT_GE(popUp->count(), 2);
    // Each name fits the pop-up's text area, at the pop-up's own font.
    QStyleOptionComboBox option;
    option.initFrom(popUp);
    // The style gives the width left for text once the frame and arrow are taken off, which is
    // narrower than the widget itself.
    const int textWidth =
        popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp).width();
    for (int i = 0; i < popUp->count(); ++i) {
        SCOPED_TRACE(popUp->itemText(i).toStdString());
        EXPECT_GE(textWidth, popUp->fontMetrics().horizontalAdvance(popUp->itemText(i)));
    }
    saveEditorScreenshot(&sheet, QStringLiteral("new-account-sheet-currencies"));
    click(&sheet, "cancelButton");
}

// Width decides: 32 by 24 becomes 16 by 16, not 16 by 12, while 12 by 20 is returned at its own
// size although it is taller than 16. The pixels are never filled in because only sizes are
// compared.
TEST(NewAccountSheetImages, WideImagesAreShownAtSixteenPoints)
{
    QImage wide(32, 24, QImage::Format_ARGB32);
    EXPECT_EQ(NewAccountController::accountTypeImageForMenu(wide).size(), QSize(16, 16));
    QImage narrow(12, 20, QImage::Format_ARGB32);
    EXPECT_EQ(NewAccountController::accountTypeImageForMenu(narrow).size(), QSize(12, 20));
}

// Categories and tax codes

class CategorySheetTest : public SheetTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the sheet needs the package it provides.
        SheetTest::SetUp();
        sheet.setAccountsPackage(package->shared_from_this());
        observer = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kNewCategoryControllerDidMakeNewCategory), nullptr,
            [this](const mirvo::Notification &notification) { posted.append(notification.object); });
    }

    void TearDown() override
    {
        // The sheet is the fixture's, not the window's.
        sheet.setParent(nullptr);
        SheetTest::TearDown();
    }

    // Replaces whatever the name field holds, so it can be called again after a refused name.
    void type(const char *name)
    {
        sheet.nameField()->selectAll();
        QTest::keyClicks(sheet.nameField(), QString::fromUtf8(name));
    }

    NewCategoryController sheet;
    mirvo::ObserverToken observer;
    // Objects of the posted notifications, in order. They are compared by address and never
    // dereferenced.
    QList<const void *> posted;
};

TEST_F(CategorySheetTest, AFullNameWithoutAParentMakesEveryLevel)
{
    sheet.runAsSheetOnWindow(mainWindow.get(), &sheetDelegate);
    EXPECT_TRUE(sheet.debitBox()->isChecked()) << "a new category is an expense";
    type("Travel:Flights");
    sheet.taxableBox()->click();
    QTest::keyClicks(sheet.taxCodeField(), QStringLiteral("C-24a"));
    QTest::keyClicks(sheet.noteField(), QStringLiteral("business trips"));
    saveEditorScreenshot(&sheet, QStringLiteral("new-category-sheet"));
    click(&sheet, "okButton");

    EXPECT_FALSE(sheet.isVisible());
    QVTCategory *travel = package->categoryForFullName(QStringLiteral("Travel"));
    QVTCategory *flights = package->categoryForFullName(QStringLiteral("Travel:Flights"));
    ASSERT_TRUE(travel && flights);
    EXPECT_EQ(flights->parentCategory(), travel);
    // The parent made along the way takes the expense setting of the sheet too.
    EXPECT_TRUE(travel->debit());
    EXPECT_TRUE(flights->debit());
    EXPECT_TRUE(flights->taxable());
    EXPECT_EQ(flights->taxCode(), QStringLiteral("C-24a"));
    EXPECT_EQ(flights->note(), QStringLiteral("business trips"));
    EXPECT_EQ(sheetDelegate.calls, QStringList{"category"});
    EXPECT_EQ(sheetDelegate.category, flights);
    // Two categories were made but only the innermost is announced, once, and it is also the one
    // the delegate gets.
    EXPECT_EQ(posted, QList<const void *>{flights});
}

TEST_F(CategorySheetTest, UnderAParentTheTextIsOneNameAndCancelForgetsTheParent)
{
    sheet.setParentCategory(dining);
    sheet.runAsSheetOnWindow(mainWindow.get(), &sheetDelegate);
    type("Lunch:Work");
    // A new category starts as an expense, so one click clears the box. The choice has to survive
    // the refused attempt, as the second try below does not touch it.
    sheet.debitBox()->click();
    click(&sheet, "okButton");
    EXPECT_TRUE(sheet.isVisible()) << "the package refuses a name with a colon under a parent";
    ASSERT_TRUE(alertSheetOn(&sheet));
    alertSheetOn(&sheet)->close();
    // A refusal keeps the parent, so that the corrected name still lands under it.
    EXPECT_EQ(sheet.parentCategory(), dining);
    EXPECT_TRUE(posted.isEmpty());

    type("Lunch");
    click(&sheet, "okButton");
    // The full name joins the levels with colons: "Food:Dining" and "Lunch" give
    // "Food:Dining:Lunch".
    QVTCategory *lunch = package->categoryForFullName(QStringLiteral("Food:Dining:Lunch"));
    ASSERT_TRUE(lunch);
    EXPECT_FALSE(lunch->debit()) << "the box was cleared";
    // Success clears the parent just as cancel does, so a parent applies to one use of the sheet.
    EXPECT_EQ(sheet.parentCategory(), nullptr);

    sheet.setParentCategory(groceries);
    sheet.runAsSheetOnWindow(mainWindow.get(), &sheetDelegate);
    EXPECT_TRUE(sheet.nameField()->text().isEmpty());
    click(&sheet, "cancelButton");
    EXPECT_EQ(sheet.parentCategory(), nullptr);
    // The delegate held the Lunch category until now. Null here shows that cancel reported to it
    // as well, with no category.
    EXPECT_EQ(sheetDelegate.category, nullptr);

    // Opened with no parent set; had the cancelled one been kept, the new category would end up
    // under Food:Groceries.
    sheet.runAsSheetOnWindow(mainWindow.get(), &sheetDelegate);
    type("Hobbies");
    click(&sheet, "okButton");
    QVTCategory *hobbies = package->categoryForFullName(QStringLiteral("Hobbies"));
    ASSERT_TRUE(hobbies);
    EXPECT_EQ(hobbies->parentCategory(), nullptr);
}

TEST_F(CategorySheetTest, TheNameMayBeSetAfterOpening)
{
    sheet.runAsSheetOnWindow(mainWindow.get(), &sheetDelegate);
    // Set after opening because the name field comes up empty each time.
    sheet.setName(QStringLiteral("Pets:Vet"));
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Pets:Vet"));
    // Return in the name field acts as the OK button.
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_TRUE(package->categoryForFullName(QStringLiteral("Pets:Vet")));
}

TEST_F(CategorySheetTest, TaxCodesWindowIsHiddenWhenTheSheetEnds)
{
    // The button's own name doubles as the category name, so the OK round has a valid, unused name
    // to accept.
    for (const char *button : {"cancelButton", "okButton"}) {
        SCOPED_TRACE(button);
        sheet.runAsSheetOnWindow(mainWindow.get(), &sheetDelegate);
        type(button);
        click(&sheet, "taxItemsButton");
        TaxItemsController *taxItems = sheet.taxItemsController();
        ASSERT_TRUE(taxItems);
        EXPECT_TRUE(taxItems->isVisible());
        if (QString::fromLatin1(button) == QLatin1String("okButton")) {
            // Picking a code fills the sheet's field.
            QTreeWidgetItem *code = taxItems->treeWidget()->topLevelItem(1)->child(0);
            // The signal is emitted directly, so the test needs no on-screen position for the
            // item.
            emit taxItems->treeWidget()->itemDoubleClicked(code, 0);
            EXPECT_EQ(sheet.taxCodeField()->text(), code->text(1));
            saveEditorScreenshot(taxItems, QStringLiteral("tax-codes-window"));
        }
        click(&sheet, button);
        EXPECT_FALSE(taxItems->isVisible());
    }
}

// A top item's display name is its plain name, while a child's puts its parent's name and a colon
// in front. The child points back to its parent by address, so the parent must stay where it is
// while the child is in use.
TEST(TaxItems, TheStandardListAndDisplayNames)
{
    const QVariantList items = TaxItemsController::standardTaxItems();
    ASSERT_FALSE(items.isEmpty());
    const QVariantMap scheduleA = items.at(1).toMap();
    EXPECT_EQ(scheduleA.value(QStringLiteral("refnum")).toString(), QStringLiteral("A"));

    CVLTaxItem root;
    root.setValuesFromDefaultTaxItemDictionary(scheduleA);
    EXPECT_EQ(root.code, QStringLiteral("A"));
    EXPECT_EQ(root.displayName(), root.name);
    ASSERT_FALSE(root.children.empty());
    const CVLTaxItem &child = *root.children.front();
    EXPECT_EQ(child.parent, &root);
    EXPECT_EQ(child.displayName(), root.name + QLatin1Char(':') + child.name);

    // A missing name reads as empty rather than failing, and the colon stays: the child shows as
    // ":Leaf".
    CVLTaxItem unnamed;
    unnamed.setValuesFromDefaultTaxItemDictionary(
        {{QStringLiteral("refnum"), QStringLiteral("9")},
         {QStringLiteral("children"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Leaf")}}}}});
    EXPECT_EQ(unnamed.displayName(), QString());
    EXPECT_EQ(unnamed.children.front()->displayName(), QStringLiteral(":Leaf"));
}

} // namespace

namespace {

// Works without the document fixture, on a package that is given transaction types but no
// currency. The sheet must then supply one itself, and the new account must end up with that same
// object in a document that can still be saved.
TEST(NewAccountSheetWithoutCurrencies, TheSheetOffersACurrencyOfItsOwn)
{
    // Declared first so that it is destroyed last, after the package that was written into it.
    QTemporaryDir dir;
    auto package = makeDocumentPackage();
    mirvo::Error error;
    ASSERT_TRUE(package->writeToURL(dir.filePath(QStringLiteral("Bare.mirvo")), &error));
    ASSERT_TRUE(package->setupDefaultTransactionTypes(&error));
    QWidget window;
    window.show();
    // Declared after the window so that it is destroyed before it; a window deletes the children
    // it still has, and this one lives on the stack. No delegate is set, so the account is looked
    // up by name afterwards.
    NewAccountController sheet(package);
    sheet.runAsSheetOnWindow(&window, nullptr);
    auto *currency = sheet.content().value(QStringLiteral("currency")).value<QVTCurrency *>();
    ASSERT_TRUE(currency);
    EXPECT_EQ(sheet.currencyPopUp()->count(), 1);
    QTest::keyClicks(sheet.nameField(), QStringLiteral("First"));
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QVTPrimaryAccount *account = package->primaryAccountForName(QStringLiteral("First"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->currency(), currency);
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
}

} // namespace
