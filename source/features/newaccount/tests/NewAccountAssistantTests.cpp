#include "QVTNewAccountAssistant.h"
#include "QVTNewAccountEnterCostBasisViewController.h"
#include "QVTNewAccountFIListViewController.h"
#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountImportInstructionsViewController.h"
#include "QVTNewAccountInsertLineItemProgressViewController.h"
#include "QVTNewAccountLoanScheduledPaymentViewController.h"
#include "QVTNewAccountLoanSettingsViewController.h"
#include "QVTNewAccountNameTypeSetupViewController.h"
#include "QVTNewAccountOtherFISetupViewController.h"
#include "QVTNewAccountSetBalanceViewController.h"
#include "QVTNewAccountSetInterestRateViewController.h"
#include "QVTNewAccountStatusViewController.h"
#include "QVTNewAccountTransactionsViewController.h"
#include "QVTNewAccountFIListController.h"
#include "QVTNewAccountWebImportViewController.h"

#include "qif/QIFDateFormatChoiceSheet.h"
#include "readers/QVTQIFDateFormatParser.h"

#include "PackageTestSupport.h"
#include "ProbeClient.h"

#include "QVTImportDictionaryKeys.h"
#include "AccountsDocument.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTChildAccountWindowController.h"
#include "QVTLoanDetails.h"
#include "QVTOnlineServiceSettings.h"
#include "defaults/UserDefaults.h"
#include "QVTNewAccountInvestmentPositionFixup.h"
#include "QVTPendingTransactions.h"
#include "QVTPrintOperation.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"
#include "controls/QVTDateTextField.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using mirvo::Decimal;

// One fixture object serves one test, so the package, the window and the recorded outcome start
// afresh for each. A failed ASSERT inside one of the void helpers ends only that helper, not the
// test that called it, which is why tests check the step they expect right after calling one.
class NewAccountAssistantTest : public ::testing::Test
{
protected:
    // Leaves a saved package with the default transaction types and US dollars as its only
    // inserted currency. A fatal failure in here keeps the test body from running, so tests need
    // not check the document again.
    void SetUp() override
    {
        // Alerts are collected by title instead of being shown, since a real one would wait for a
        // click. The lambda holds this fixture's address, so it must be taken out again before the
        // fixture goes.
        QVTNewAccountAlerts::setPresenter([this](QWidget *, const QVTNewAccountAlert &alert, QVTNewAccountAlerts::Kind,
                                                 const QString &) { alerts.append(alert.title); });
        ASSERT_TRUE(folder.isValid());
        document = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(document->writeToURL(folder.filePath(QStringLiteral("Books.mirvo")), &error));
        ASSERT_TRUE(document->setupDefaultTransactionTypes(&error));
        ASSERT_TRUE(document->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error));
        ASSERT_TRUE(document->save(&error));
        window.resize(900, 700);
        window.show();
    }
    // Runs after a failed test too, so an assistant left open half way is closed here. A test that
    // has already deleted its assistant is no trouble, because the guarded pointer is null by
    // then.
    void TearDown() override
    {
        QVTNewAccountAlerts::setPresenter(nullptr);
        if (assistant)
            delete assistant.data();
    }
    // Opens the assistant on its first step and waits until its window is on screen, which the key
    // clicks and visibility checks of the tests rely on. The callback is the only place that sets
    // ended and made: done() on the last step gives an account, while cancel() gives ended with a
    // null account.
    void begin()
    {
        assistant = qvtBeginNewAccountAssistant(&window, document, QStringLiteral("client"),
                                                [this](QVTPrimaryAccount *account) {
                                                    ended = true;
                                                    made = account;
                                                });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    }
    // Serves both to reach a step and to ask whether the assistant stands on it: the answer is
    // null when there is no assistant or when the current step is of another type. Dereference it
    // only where the step is certain or after a check.
    template<typename Step>
    Step *current() const
    {
        return assistant ? dynamic_cast<Step *>(assistant->currentViewController()) : nullptr;
    }
    // Pending events are handled first so that the picture shows the step laid out and painted.
    // Pictures are kept by step name, so two tests that use the same name write the same file and
    // the later one stays. No test reads them back.
    void grab(const QString &step)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(MIRVO_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        assistant->grab().save(dir + QStringLiteral("/assistant-") + step + QStringLiteral(".png"));
    }
    // Name and type typed on the first step, then Continue.
    void nameAndType(const QString &name, qint32 type)
    {
        // Only valid while the assistant stands on its first step. What next() leads to depends on
        // the type: in these tests 0 goes to the institution list, 2 to the interest rate and 10
        // to the loan terms.
        auto *first = current<QVTNewAccountNameTypeSetupViewController>();
        ASSERT_TRUE(first);
        first->nameField()->setText(name);
        // The type is looked up by the item's data, not by its row, so reordering the pop-up does
        // not matter. A code the pop-up lacks gives index -1, which clears the choice.
        first->accountTypePopup()->setCurrentIndex(first->accountTypePopup()->findData(type));
        first->currencyPopup()->setCurrentIndex(first->currencyPopup()->findData(QStringLiteral("USD")));
        first->next();
    }
    // The opening-balance step of an account not at an institution.
    QVTNewAccountSetBalanceViewController *balanceStepNotAtAnInstitution(const QString &name)
    {
        // Answers null when either step is not the one expected, so callers check the result
        // before using it. The type is fixed at 0, and other types have to walk this road
        // themselves.
        nameAndType(name, 0);
        auto *list = current<QVTNewAccountFIListViewController>();
        if (!list)
            return nullptr;
        list->accountNotAtFI();
        return current<QVTNewAccountSetBalanceViewController>();
    }
    // Puts a step on top of whatever is current, which lets a test reach a late step without
    // walking through the ones before it. The setup info must already hold what the pushed step
    // reads, so tests fill it first.
    template<typename Step>
    Step *pushStep(std::unique_ptr<Step> step)
    {
        // The plain pointer is taken before the move, since the unique pointer is empty
        // afterwards. The assistant owns the step from then on, so the pointer is good only as
        // long as the assistant keeps it.
        Step *raw = step.get();
        current<QVTNewAccountAssistantViewController>();
        assistant->pushViewController(std::move(step));
        return raw;
    }

    // The memorized payee "Corner Coffee" of a category "Coffee", saved; answers the category.
    QVTCategory *memorizeCornerCoffee()
    {
        // Call it before begin(), so that the template is in the saved document by the time items
        // are matched to payees. A null answer means that the category could not be inserted or
        // the save failed.
        mirvo::Error error;
        QVTCategory *coffee = document->insertNewCategory(QStringLiteral("Coffee"), nullptr, &error);
        if (!coffee)
            return nullptr;
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*document);
        QVTTransactionTemplate *memorized = templates->insertNewTemplateForMatch(nullptr);
        memorized->setTitle(QStringLiteral("Corner Coffee"));
        memorized->setTransactionTypeID(QStringLiteral("Withdrawal"));
        // Relies on a new template coming with a line item of its own; first() may not be called
        // on an empty list. Pointing that item at the category is what later files a matching
        // payee under Coffee.
        memorized->orderedLineItems().first()->setAccount(coffee);
        return document->save(&error) ? coffee : nullptr;
    }

    // Declared first and so destroyed last: the package that lives in this folder is released
    // before the folder is removed.
    QTemporaryDir folder;
    // Shared because a test may swap it for the package of an open document before calling
    // begin(); the assistant then works on that one.
    std::shared_ptr<QVTAccountsPackage> document;
    QMainWindow window;
    // Guarded because the assistant can go away on its own or be deleted by a test; current() and
    // TearDown() both look at it first.
    QPointer<QVTAssistantWindowController> assistant;
    QStringList alerts;
    // Tells a finished or cancelled assistant from one still open, which a null account alone
    // cannot do.
    bool ended = false;
    QVTPrimaryAccount *made = nullptr;
};

namespace K = QVTImportKey;

// Builds one downloaded buy in the form the import steps take, dated in March 2026. The price is
// per share and the amount is derived from it, so the two always agree.
QVariantMap buy(const char *symbol, const char *name, const char *shares, const char *price, int day)
{
    const Decimal count = Decimal::fromString(QString::fromLatin1(shares));
    const Decimal each = Decimal::fromString(QString::fromLatin1(price));
    // Noon UTC keeps the calendar day the same when the date is shown in a zone less than twelve
    // hours away. The amount is negative because a buy takes cash out: 60 shares at 10.50 give 0 -
    // 630 = -630.
    return {{K::date, QDateTime(QDate(2026, 3, day), QTime(12, 0), Qt::UTC)},
            {K::payee, QStringLiteral("BUY %1").arg(QString::fromLatin1(symbol))},
            {K::transactionTypeName, QStringLiteral("Buy")},
            {K::symbol, QString::fromLatin1(symbol)},
            {K::securityName, QString::fromLatin1(name)},
            {K::numberOfShares, QVariant::fromValue(count)},
            {K::price, QVariant::fromValue(each)},
            {K::amount, QVariant::fromValue(Decimal(0) - count * each)}};
}

// Answers the first line item whose security has this symbol, or null. Items without a security,
// such as a plain payment, are passed over before the symbol is read.
QVTLineItem *tradeOf(QVTPrimaryAccount *account, const QString &symbol)
{
    for (QVTLineItem *item : account->orderedLineItems())
        if (item->security() && item->security()->symbol() == symbol)
            return item;
    return nullptr;
}

// Prints to a PDF file instead of asking for a printer.
class PdfPrinting : public QVTUserInteraction
{
public:
    // Unlike PresentedErrors below, it does not install itself: the test makes it the current
    // interaction and must take it out before it goes out of scope.
    explicit PdfPrinting(QString path) : path(std::move(path)) {}
    // Runs the operation on a PDF writer at the given path. The flag stays false both when
    // printing fails and when nobody asked for it, so one check covers the two.
    void runPrintOperation(QVTPrintOperation &operation, QWidget *) override
    {
        QPdfWriter writer(path);
        mirvo::Error error;
        printed = operation.runOnDevice(writer, &error);
    }
    QString path;
    bool printed = false;
};

// Needs the pdftotext program on the path; the dash makes it write to standard output. Runs of
// white space and line breaks become single spaces, so a sentence that wraps on the page is still
// found whole. If the program cannot be started the text is empty and the callers' checks fail.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    pdftotext.waitForFinished(10000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// Walks the shortest road from start to end: name and type, not at an institution, balance,
// finished. On the way it tries the two moves that must do nothing, going back from the first step
// and cancelling on the last.
TEST_F(NewAccountAssistantTest, AnAccountNotAtAnInstitutionGetsItsOpeningBalance)
{
    begin();
    grab(QStringLiteral("name-type"));
    current<QVTNewAccountNameTypeSetupViewController>()->goBack();
    EXPECT_EQ(assistant->viewControllers().size(), 1) << "Back on the first step only beeps";
    auto *balance = balanceStepNotAtAnInstitution(QStringLiteral("Checking"));
    ASSERT_TRUE(balance);
    balance->balanceTextField()->setText(QStringLiteral("1250.50"));
    grab(QStringLiteral("set-balance"));
    balance->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    grab(QStringLiteral("finished"));
    // Cancelling here would contradict an account that is already complete, so the callback must
    // not have run; only done() below ends the assistant.
    assistant->cancel();
    EXPECT_FALSE(ended) << "the finished step cannot be cancelled";
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(made);
    made->settleBalances();
    EXPECT_EQ(made->totalBalance(), Decimal::fromString(u"1250.50"));
}

// Covers the date field as a person uses it, by typing and by the bracket keys, and then that the
// step hands over the day last shown rather than the one it was given.
TEST_F(NewAccountAssistantTest, TheBalanceDateIsTheKitsDateFieldTypedAndStepped)
{
    begin();
    nameAndType(QStringLiteral("Savings"), 1);
    // As the download steps push it: with the date its balance is as of.
    auto *balance = pushStep(std::make_unique<QVTNewAccountSetBalanceViewController>(
        QVTNewAccountSetBalanceOptions{QDateTime(QDate(2025, 3, 1), QTime(12, 0)), true, true}));
    ASSERT_TRUE(balance);
    QVTDateTextField *date = balance->dateField();
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->dateValue());
    EXPECT_EQ(date->dateValue()->date(), QDate(2025, 3, 1)) << "the field starts on the date it is given";
    balance->balanceTextField()->setText(QStringLiteral("80"));

    // Typed, then stepped a day forward with "]" and back twice with "[".
    const QVTDateTextField::Formatter shown = QVTDateTextField::defaultFormatter(date->calendar());
    // With the whole text selected, the typed date replaces the one shown instead of being added
    // to it.
    date->setFocus();
    date->selectAll();
    // The date is written with the field's own formatter, so the test does not depend on the order
    // of day and month that the machine's locale uses.
    QTest::keyClicks(date, shown.format(QDateTime(QDate(2025, 3, 10), QTime(12, 0))));
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_TRUE(date->dateValue());
    EXPECT_EQ(date->dateValue()->date(), QDate(2025, 3, 10));
    QTest::keyClicks(date, QStringLiteral("]"));
    // From the 10th, one step forward gives the 11th and two back give the 9th. Ending a day away
    // from the typed date proves that the steps were counted from it.
    QTest::keyClicks(date, QStringLiteral("[["));
    EXPECT_EQ(date->dateValue()->date(), QDate(2025, 3, 9));
    balance->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    // The balance is as of the day the field shows.
    EXPECT_EQ(assistant->representedObject<QVTNewAccountSetupInfo>()->accountBalanceDate,
              QDateTime(QDate(2025, 3, 9), QTime(12, 0)));
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->orderedLineItems().size(), 1);
}

// The date typed on the balance step dates the opening balance, whether or
// not the account holds securities (those write their balance on a road of
// their own).
TEST_F(NewAccountAssistantTest, TheOpeningBalanceTakesTheDateTypedOnTheBalanceStep)
{
    // The first two kinds hold cash and the last two hold securities, so both ways of writing the
    // balance are run with the same date and amount.
    const struct
    {
        const char *name;
        qint32 type;
    } kinds[] = {{"Checking", 0}, {"Savings", 1}, {"Investment", 4}, {"401K", 13}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The four rounds share one fixture, so the outcome of the last round is cleared;
        // otherwise the check for an account would pass on the previous round's.
        ended = false;
        made = nullptr;
        begin();
        nameAndType(QString::fromLatin1(kind.name), kind.type);
        auto *list = current<QVTNewAccountFIListViewController>();
        ASSERT_TRUE(list);
        list->accountNotAtFI();
        auto *balance = current<QVTNewAccountSetBalanceViewController>();
        ASSERT_TRUE(balance);
        QVTDateTextField *date = balance->dateField();
        // Visibility is asked relative to the step's own view, so the answer tells whether the
        // step hides the field and not whether the window happens to be showing.
        ASSERT_TRUE(date && date->isVisibleTo(balance->view()));
        balance->balanceTextField()->setText(QStringLiteral("2500"));
        const QVTDateTextField::Formatter shown = QVTDateTextField::defaultFormatter(date->calendar());
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, shown.format(QDateTime(QDate(2024, 11, 15), QTime(12, 0))));
        // No Return is pressed after typing, unlike in the test above: next() itself has to take
        // up the text still being edited.
        balance->next();
        auto *finished = current<QVTNewAccountFinishedViewController>();
        ASSERT_TRUE(finished);
        finished->done();
        ASSERT_TRUE(made);
        ASSERT_EQ(made->orderedLineItems().size(), 1);
        QVTLineItem *opening = made->orderedLineItems().first();
        EXPECT_EQ(opening->transaction()->date().date(), QDate(2024, 11, 15));
        EXPECT_EQ(opening->accountAmount(), Decimal(2500));
        // Closes this round's assistant before the next begin() opens another on the same
        // document. The accounts of earlier rounds stay there.
        delete assistant.data();
    }
}

// A thousands separator must be accepted, while text that is not a number must stop the step with
// one alert and not be read as some other amount.
TEST_F(NewAccountAssistantTest, AGroupedOpeningBalanceIsReadAndAnUnreadableOneIsRefusedAloud)
{
    begin();
    auto *balance = balanceStepNotAtAnInstitution(QStringLiteral("Checking"));
    ASSERT_TRUE(balance);
    // The last character is the letter O and not a zero, an easy slip that makes the whole text
    // unreadable.
    QTest::keyClicks(balance->balanceTextField(), QStringLiteral("2,500.0O"));
    balance->next();
    EXPECT_EQ(current<QVTNewAccountSetBalanceViewController>(), balance) << "the step stays";
    ASSERT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("2,500.0O"))) << alerts.first().toStdString();
    // The refused text is left selected, so the next typing replaces it; the key clicks that
    // follow depend on this and do not clear the field themselves.
    EXPECT_EQ(balance->balanceTextField()->selectedText(), QStringLiteral("2,500.0O"));

    QTest::keyClicks(balance->balanceTextField(), QStringLiteral("2,500.00"));
    balance->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    made->settleBalances();
    EXPECT_EQ(made->totalBalance(), Decimal(2500));
}

TEST_F(NewAccountAssistantTest, TheFirstStepProposesTheDocumentsCurrency)
{
    // The locale names none here (or another): the document's currency
    // decides, whichever the locale would have proposed.
    mirvo::Error error;
    // Dollars were inserted by SetUp(), so the euro is the second currency of the document. A step
    // that simply took the first entry would propose dollars and fail below.
    QVTCurrency *euro = document->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("\u20ac"), &error);
    ASSERT_TRUE(euro);
    document->setDisplayCurrency(euro);
    ASSERT_TRUE(document->save(&error));
    begin();
    auto *first = current<QVTNewAccountNameTypeSetupViewController>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->currencyPopup()->currentData().toString(), QStringLiteral("EUR"));
    EXPECT_NE(first->currencyPopup()->currentIndex(), 0) << "not the list's first currency";
}

// A missing directory is an ordinary state, not an error: the step shows a note, raises no alert,
// starts no download, and its two other buttons still lead on.
TEST_F(NewAccountAssistantTest, WithoutAnInstitutionDirectoryTheStepOffersItsOtherRoadsQuietly)
{
    begin();
    nameAndType(QStringLiteral("Checking"), 0);
    auto *list = current<QVTNewAccountFIListViewController>();
    ASSERT_TRUE(list);
    // Gives work queued by the step a chance to run, so that a late alert or download would be
    // seen by the checks that follow.
    QApplication::processEvents();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(list->directoryNote());
    EXPECT_TRUE(list->directoryNote()->isVisible());
    EXPECT_TRUE(list->directoryNote()->text().contains(QStringLiteral("not set up")));
    EXPECT_FALSE(list->controller()->downloading()) << "nothing is asked of the network";
    grab(QStringLiteral("institutions-without-directory"));

    auto *statementFile = assistant->findChild<QPushButton *>(QStringLiteral("statementFileButton"));
    ASSERT_TRUE(statementFile);
    EXPECT_TRUE(statementFile->isVisible());
    statementFile->click();
    EXPECT_TRUE(current<QVTNewAccountWebImportViewController>()) << "the statement file's road";
    // Going back must uncover the very same list step, not a new one, so the pointer taken before
    // stays usable.
    assistant->popViewController();
    ASSERT_EQ(current<QVTNewAccountFIListViewController>(), list);
    auto *notAtFI = assistant->findChild<QPushButton *>(QStringLiteral("notAtFIButton"));
    ASSERT_TRUE(notAtFI);
    notAtFI->click();
    EXPECT_TRUE(current<QVTNewAccountSetBalanceViewController>());
    EXPECT_TRUE(alerts.isEmpty());
}

// Type 2 goes from the name straight to the interest rate, so this cancels a step or more into the
// work, when the assistant already has an account in the making. None of it may reach the
// document.
TEST_F(NewAccountAssistantTest, CancelLeavesTheDocumentAsItWas)
{
    begin();
    nameAndType(QStringLiteral("Visa"), 2);
    ASSERT_TRUE(current<QVTNewAccountSetInterestRateViewController>());
    EXPECT_EQ(current<QVTNewAccountSetInterestRateViewController>()->explanationText(),
              QStringLiteral("What is the interest rate for this credit card?"));
    grab(QStringLiteral("interest-rate"));
    assistant->cancel();
    EXPECT_TRUE(ended);
    EXPECT_EQ(made, nullptr);
    // Lets work queued by the closing run before the document's accounts are counted.
    QApplication::processEvents();
    EXPECT_TRUE(document->orderedAllSourceAccounts().isEmpty());
}

// Records what the application's error presentation was asked to show.
class PresentedErrors : public QVTUserInteraction
{
public:
    // Installs itself for as long as it lives, so a test declares it before the first action that
    // may report something. Its destructor clears the current interaction rather than putting back
    // an earlier one, so two of these should not be nested.
    PresentedErrors() { QVTUserInteraction::setCurrent(this); }
    ~PresentedErrors() override { QVTUserInteraction::setCurrent(nullptr); }
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error.localizedDescription()); }
    // Messages sent this way are separate from the fixture's alerts, which come through the
    // assistant's own presenter. A test has to look at the list that belongs to the road it
    // checks.
    void runAlert(const QString &message, const QString &) override { alerts.append(message); }
    QStringList errors;
    QStringList alerts;
};

// Chooses the entry of `format` ("%d/%m/%y") on a date sheet's pop-up, as a person does.
void chooseDateFormat(QIFDateFormatSheet *sheet, const char *format)
{
    // The pop-up lists descriptions and not format strings, so the format is first turned into the
    // text that the sheet shows for it.
    const int index =
        sheet->datePopup()->findText(ImportUtilities::dateDescriptionForDateFormat(QString::fromLatin1(format)));
    ASSERT_GE(index, 0) << format;
    sheet->datePopup()->setCurrentIndex(index);
    // Setting the index in code does not emit activated, which Qt keeps for a person's choice, so
    // it is sent by hand for whatever listens to it.
    emit sheet->datePopup()->activated(index);
}

// When a file's dates fit several formats the reader must ask, take a refusal without losing the
// step, and then read the file in the format chosen.
TEST_F(NewAccountAssistantTest, AStatementWhoseDatesSayNoFormatIsReadInTheFormatTheDateSheetChose)
{
    PresentedErrors presented;
    // Any other modal dialog (a bare text prompt) is noted and dismissed.
    int otherDialogs = 0;
    // A modal dialog that runs its own event loop would hold the test up for good. The timer still
    // fires inside such a loop, so it can reject the dialog and count it.
    QTimer dismiss;
    dismiss.setInterval(20);
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The assistant and the date sheet are dialogs as well and must be left open; only
        // something else counts.
        if (dialog && dialog != assistant.data() && !qobject_cast<QIFDateFormatSheet *>(dialog)) {
            ++otherDialogs;
            dialog->reject();
        }
    });
    dismiss.start();
    const QString qif = folder.filePath(QStringLiteral("statement.qif"));
    {
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No part of either date is above 12, so day and month cannot be told apart from the file:
        // 01/02/05 can be 1 February or 2 January.
        file.write("!Type:Bank\nD01/02/05\nT-5.00\nPShop\n^\nD03/04/05\nT-6.50\nPBakery\n^\n");
    }
    begin();
    nameAndType(QStringLiteral("Statement"), 0);
    auto *other = pushStep(std::make_unique<QVTNewAccountOtherFISetupViewController>());
    other->webSiteField()->setText(QStringLiteral("https://small.example"));
    other->nameField()->setText(QStringLiteral("Small Bank"));
    other->next();
    auto *webImport = current<QVTNewAccountWebImportViewController>();
    ASSERT_TRUE(webImport);
    // Hands the file over as a drop on the step would; nothing is read until next().
    webImport->fileDropImageViewDidAcceptDraggedFiles(nullptr, {qif});
    webImport->next();
    QIFDateFormatChoiceSheet *sheet = webImport->dateSheet();
    ASSERT_TRUE(sheet) << "the reader's date sheet, not a text prompt";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->exampleLabel()->text(), QStringLiteral("01/02/05")) << "a date of the file";
    auto *keep = sheet->findChild<QPushButton *>(QStringLiteral("useForAccountButton"));
    EXPECT_TRUE(keep && !keep->isVisible()) << "the account is not in the document yet: nothing keeps the format";

    // A format that reads none of the file's dates is refused in one sentence; the sheet stays.
    chooseDateFormat(sheet, "%d.%m.%Y");
    sheet->continueButton()->click();
    // The chosen format has dots where the file has slashes, so the first date already fails. The
    // sentence names that date, and there is exactly one message although the file holds two
    // dates.
    EXPECT_EQ(presented.alerts, QStringList{QVTQIFDateFormatParser::unreadableDateSentence(QStringLiteral("01/02/05"))});
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(current<QVTNewAccountWebImportViewController>(), webImport) << "nothing was read";

    chooseDateFormat(sheet, "%d/%m/%y");
    sheet->continueButton()->click();
    ASSERT_TRUE(current<QVTNewAccountImportInstructionsViewController>())
        << alerts.join(QLatin1Char('\n')).toStdString() << presented.alerts.join(QLatin1Char('\n')).toStdString();
    // The date sheet is done with, so no more dialogs are expected and the count can be checked.
    dismiss.stop();
    EXPECT_EQ(otherDialogs, 0);
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    ASSERT_EQ(info->importDictionaries.size(), 2);
    // Day first, as chosen: 1 February and 3 April.
    QList<QDate> days;
    for (const QVariant &item : info->importDictionaries)
        days.append(item.toMap().value(K::date).toDateTime().date());
    EXPECT_EQ(days, (QList<QDate>{QDate(2005, 2, 1), QDate(2005, 4, 3)}));
}

// The end of the assistant saves the document, and that save is made to fail for a reason that has
// nothing to do with the new account. The error must be shown once and the account must still be
// handed over.
TEST_F(NewAccountAssistantTest, AFailedSaveAtTheEndIsPresentedAndTheAccountStays)
{
    PresentedErrors presented;
    mirvo::Error error;
    ASSERT_TRUE(document->insertNewCategory(QStringLiteral("Food"), nullptr, &error));
    // This category is renamed to the name of the first one after the save, and the two equal
    // names are what the document refuses to write.
    QVTCategory *clash = document->insertNewCategory(QStringLiteral("Dining"), nullptr, &error);
    ASSERT_TRUE(clash);
    ASSERT_TRUE(document->save(&error));
    // A rename left unsaved in the document makes its next save fail.
    clash->setName(QStringLiteral("Food"));
    begin();
    auto *balance = balanceStepNotAtAnInstitution(QStringLiteral("Checking"));
    ASSERT_TRUE(balance);
    balance->balanceTextField()->setText(QStringLiteral("80.00"));
    balance->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(made) << "the account is in the document, saved or not";
    ASSERT_EQ(presented.errors.size(), 1);
    EXPECT_FALSE(presented.errors.constFirst().isEmpty());

    // Put right, the next save keeps the account.
    clash->setName(QStringLiteral("Dining"));
    ASSERT_TRUE(document->save(&error)) << error.localizedDescription().toStdString();
    // A second package reads the file from disk, so the account is shown to have been written and
    // not merely to be in memory.
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(folder.filePath(QStringLiteral("Books.mirvo")), std::nullopt, &error));
    EXPECT_TRUE(reopened->primaryAccountForName(QStringLiteral("Checking")));
}

// A loan takes its own steps, terms and then scheduled payment, and ends as a negative balance
// with loan details attached to the account.
TEST_F(NewAccountAssistantTest, ALoanWithItsScheduledPayment)
{
    mirvo::Error error;
    // The scheduled payment needs an account to be paid from, so one is saved before the assistant
    // opens; the payment step then proposes it.
    ASSERT_TRUE(document->insertNewPrimaryAccount(QStringLiteral("Checking"), 0,
                                                  document->currencyForCurrencyCode(QStringLiteral("USD")), &error));
    ASSERT_TRUE(document->save(&error));
    begin();
    nameAndType(QStringLiteral("Mortgage"), 10);
    auto *terms = current<QVTNewAccountLoanSettingsViewController>();
    ASSERT_TRUE(terms);
    QTest::keyClicks(terms->loanBalanceField(), QStringLiteral("200000.00"));
    QTest::keyClicks(terms->interestRateField(), QStringLiteral("6.5"));
    // The test types only the balance and the rate, so the step has worked out the payment itself
    // while the fields were filled and before next().
    EXPECT_EQ(terms->minPaymentField()->text(), QStringLiteral("1264.13"));
    grab(QStringLiteral("loan-settings"));
    terms->next();
    auto *payment = current<QVTNewAccountLoanScheduledPaymentViewController>();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->payingAccountPopup()->currentText(), QStringLiteral("Checking"));
    grab(QStringLiteral("loan-scheduled-payment"));
    payment->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(made);
    ASSERT_TRUE(loan);
    EXPECT_FALSE(loan->scheduleMatchTemplateID().isEmpty());
    made->settleBalances();
    // The balance is typed as a positive amount and stored as money owed, so 200000.00 becomes
    // -200000.00.
    EXPECT_EQ(made->totalBalance(), Decimal::fromString(u"-200000.00"));
}

// The browser of a bank window, as the web engine's stands in it.
class StandInBrowser : public QVTAccountsViewControllerBase
{
protected:
    // An empty widget is enough, since the test plays the bank's part by calling the download
    // callback itself.
    QWidget *makeView() override { return new QWidget; }
};

// Follows a statement file from the bank window to the finished account. It checks that the bank
// window belongs to the document and is made once, that a dropped file shows its icon, and that a
// download is read without pressing Next.
TEST_F(NewAccountAssistantTest, AStatementFileFromAnotherInstitutionIsReviewedAndCommitted)
{
    // The document open with its windows, as the account is made for it.
    QPointer<AccountsDocument> books = new AccountsDocument;
    mirvo::Error readError;
    ASSERT_TRUE(books->readFromURL(folder.filePath(QStringLiteral("Books.mirvo")), &readError));
    // Replaces the fixture's package before begin(), so that the account is made in the document
    // whose windows are checked below.
    document = books->sharedAccountsPackage();
    begin();
    nameAndType(QStringLiteral("Statement"), 0);
    auto *other = pushStep(std::make_unique<QVTNewAccountOtherFISetupViewController>());
    other->webSiteField()->setText(QStringLiteral("https://small.example"));
    other->nameField()->setText(QStringLiteral("Small Bank"));
    EXPECT_TRUE(other->canGoForward());
    grab(QStringLiteral("other-institution"));
    other->next();
    auto *webImport = current<QVTNewAccountWebImportViewController>();
    ASSERT_TRUE(webImport);
    EXPECT_EQ(webImport->nextButtonTitle(), QStringLiteral("Download"));
    int windowsMade = 0;
    std::function<void(const QString &)> downloaded;
    QVTNewAccountWebImportViewController::setBankWindowFactory(
        [&](const QUrl &site, QVTPrimaryAccount *,
            std::function<void(const QString &)> done) -> std::unique_ptr<QVTAccountsViewControllerBase> {
            ++windowsMade;
            EXPECT_EQ(site.host(), QStringLiteral("small.example"));
            // Kept so that the test can later report a finished download in place of the browser.
            downloaded = std::move(done);
            return std::make_unique<StandInBrowser>();
        });
    webImport->showBrowser();
    // The second call must find the window that is already open; the factory's count shows whether
    // another one was made.
    webImport->showBrowser();
    EXPECT_EQ(windowsMade, 1) << "one bank window";
    QPointer<QVTChildAccountWindowController> bank = webImport->childWindow();
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->window()->size(), QSize(900, 700));
    EXPECT_EQ(bank->window()->windowTitle(), QStringLiteral("Login and Download Transactions"));
    EXPECT_TRUE(bank->window()->isVisible());
    EXPECT_EQ(bank->document(), books.data()) << "the bank window is one of the document's windows";
    EXPECT_TRUE(books->windowControllers().contains(bank.data()));
    // The factory refers to locals of this test, so it is taken out as soon as the window exists.
    // The download callback was moved out of it and remains usable.
    QVTNewAccountWebImportViewController::setBankWindowFactory(nullptr);
    const QString qfx = folder.filePath(QStringLiteral("statement.QFX"));
    // The copy gets another extension, in capitals, so the file is recognised under a name that
    // differs from the sample's.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIRVO_SOURCE_DIR "/testdata/ofx/bank_medium.ofx"), qfx));
    // A statement dropped on the step shows its picture there and is read by Next.
    EXPECT_TRUE(webImport->sourceFileIcon().isNull());
    webImport->fileDropImageViewDidAcceptDraggedFiles(nullptr, {qfx});
    // The icon arrives later, through the event loop, so it is waited for and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !webImport->sourceFileIcon().isNull(); }, 10000));
    EXPECT_EQ(webImport->nextButtonTitle(), QStringLiteral("Next"));
    grab(QStringLiteral("web-import"));
    // The statement downloaded in the bank window is read at once; the window goes.
    downloaded(qfx);
    EXPECT_FALSE(webImport->childWindow());
    // The window may be destroyed by now, in which case the guarded pointer is null; either way
    // the document must no longer list it.
    EXPECT_FALSE(books->windowControllers().contains(bank.data()));
    ASSERT_TRUE(current<QVTNewAccountImportInstructionsViewController>());
    grab(QStringLiteral("import-instructions"));
    current<QVTNewAccountImportInstructionsViewController>()->next();
    auto *review = current<QVTNewAccountTransactionsViewController>();
    ASSERT_TRUE(review);
    EXPECT_TRUE(assistant->showingFullWindowView());
    EXPECT_EQ(review->transactionTableViewController().arrangedLineItems().size(), 4) << "three items and the balance";
    grab(QStringLiteral("transactions"));
    review->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    made->settleBalances();
    EXPECT_EQ(made->totalBalance(), Decimal::fromString(u"382.34"));
    // The assistant goes before the document it works on. The account is still read afterwards:
    // the fixture's shared pointer keeps the package alive when the document object is deleted.
    delete assistant.data();
    delete books.data();
    EXPECT_EQ(made->bankName(), QStringLiteral("Small Bank"));
    EXPECT_TRUE(made->lastImportDate().isValid());
}

// The progress step is given its items directly, as if a download had just ended, and must go on
// to the review by itself when the last one is in.
TEST_F(NewAccountAssistantTest, DownloadedItemsAreInsertedWithProgress)
{
    begin();
    nameAndType(QStringLiteral("Downloaded"), 0);
    // This is the object the steps themselves work on and not a copy, so what is added here is
    // what the pushed step will insert.
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    for (int day = 1; day <= 25; ++day)
    {
        QVariantMap item;
        item.insert(QStringLiteral("date"), QDateTime(QDate(2026, 3, day), QTime(12, 0), Qt::UTC));
        // Amounts and payees differ from day to day, from -1.25 for Shop 1 to -25.25 for Shop 25,
        // so no item is a duplicate of another.
        item.insert(QStringLiteral("amount"), QVariant::fromValue(Decimal::fromString(QStringLiteral("-%1.25").arg(day))));
        item.insert(QStringLiteral("payee"), QStringLiteral("Shop %1").arg(day));
        info->importDictionaries.append(item);
    }
    info->accountBalance = Decimal::fromString(u"1000.00");
    auto *progress = pushStep(std::make_unique<QVTNewAccountInsertLineItemProgressViewController>());
    progress->insertLineItems();
    grab(QStringLiteral("insert-line-items"));
    // The insertion goes on while events are handled, so the test waits for the review step to
    // appear. The counts are read only after that, when they are final.
    QTRY_VERIFY_WITH_TIMEOUT(current<QVTNewAccountTransactionsViewController>(), 30000);
    EXPECT_EQ(progress->numberOfItemsToImport(), 25u);
    EXPECT_EQ(progress->numberOfImportedItems(), 25u);
    EXPECT_EQ(current<QVTNewAccountTransactionsViewController>()->transactionTableViewController().arrangedLineItems().size(), 26)
        << "and the balance";
}

// The institution reports 40 shares and there are no trades to account for them, so the status
// step must name all 40, and the cost-basis step must settle them before the assistant can finish.
TEST_F(NewAccountAssistantTest, AnInvestmentAccountExplainsItsPositions)
{
    begin();
    nameAndType(QStringLiteral("Brokerage"), 4);
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    QVTInvestmentPositionInfo position;
    position.securitySymbol = QStringLiteral("ACME");
    position.securityName = QStringLiteral("Acme Corp");
    position.numberOfShares = Decimal(40);
    position.marketValue = Decimal(4000);
    info->investmentPositions = {position};
    // The position is put into the setup info first, because next() on this step decides from it
    // whether the status step is needed.
    auto *balance = pushStep(std::make_unique<QVTNewAccountSetBalanceViewController>());
    balance->balanceTextField()->setText(QStringLiteral("500"));
    balance->next();
    auto *status = current<QVTNewAccountStatusViewController>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->textView()->toPlainText().contains(QStringLiteral("You hold 40 shares worth")));
    grab(QStringLiteral("status"));
    status->enterCostBasisInfo();
    auto *costBasis = current<QVTNewAccountEnterCostBasisViewController>();
    ASSERT_TRUE(costBasis);
    grab(QStringLiteral("cost-basis"));
    QTest::keyClicks(costBasis->sharesField(), QStringLiteral("40"));
    QTest::keyClicks(costBasis->sharesPriceField(), QStringLiteral("4000"));
    costBasis->commitCostBasisInfo();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    auto *reports = dynamic_cast<QVTReportsFeaturePackage *>(document->reportsFeaturePackage());
    ASSERT_TRUE(reports);
    // The loop looks for one report that has both the type and the name. Others may be in the
    // document without disturbing the check.
    bool portfolio = false;
    for (QVTReport *report : reports->orderedReports())
        portfolio = portfolio || (report->reportType() == 12 && report->name() == QStringLiteral("Portfolio"));
    EXPECT_TRUE(portfolio);
}

// A downloaded buy of 60 ABC lands with its security and its shares, so
// the 100 shares the institution reports leave 40 to explain, not 100;
// the memorized payees of the document are applied to the other items.
TEST_F(NewAccountAssistantTest, DownloadedTradesKeepTheirSecuritiesAndExplainTheirShares)
{
    // The template has to be in the document before the items are inserted, since that is when
    // payees are matched.
    mirvo::Error error;
    QVTCategory *coffee = memorizeCornerCoffee();
    ASSERT_TRUE(coffee);

    begin();
    nameAndType(QStringLiteral("Brokerage"), 4);
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    info->importDictionaries = {buy("ABC", "ABC Fund", "60", "10.50", 2), buy("XYZ", "XYZ Corp", "5", "20", 3),
                                QVariantMap{{K::date, QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC)},
                                            {K::payee, QStringLiteral("CORNER COFFEE")},
                                            {K::amount, QVariant::fromValue(Decimal::fromString(u"-4.20"))}}};
    QVTInvestmentPositionInfo abc;
    abc.securitySymbol = QStringLiteral("ABC");
    abc.securityName = QStringLiteral("ABC Fund");
    abc.numberOfShares = Decimal(100);
    abc.marketValue = Decimal(1100);
    QVTInvestmentPositionInfo xyz; // fully explained by its buy
    xyz.securitySymbol = QStringLiteral("XYZ");
    xyz.numberOfShares = Decimal(5);
    xyz.marketValue = Decimal(100);
    info->investmentPositions = {abc, xyz};

    auto *balance = pushStep(std::make_unique<QVTNewAccountSetBalanceViewController>());
    balance->balanceTextField()->setText(QStringLiteral("500"));
    balance->next();

    // The assistant has not ended yet, so the fixture's own pointer is still null and the account
    // is taken from the setup info.
    QVTPrimaryAccount *account = info->scratchPadAccount;
    QVTLineItem *trade = tradeOf(account, QStringLiteral("ABC"));
    ASSERT_TRUE(trade) << "the buy carries the security it names";
    EXPECT_EQ(trade->security()->name(), QStringLiteral("ABC Fund"));
    EXPECT_EQ(trade->securityShares(), std::optional<Decimal>(Decimal(60)));
    int coffeeItems = 0;
    for (QVTLineItem *item : account->orderedLineItems()) {
        if (item->transaction()->title() != QStringLiteral("Corner Coffee"))
            continue;
        ++coffeeItems;
        // The siblings are the other side of the transaction, where the category stands; the item
        // itself belongs to the brokerage account.
        const QList<QVTLineItem *> others = item->orderedSiblingLineItems();
        ASSERT_FALSE(others.isEmpty());
        ASSERT_TRUE(others.last()->account());
        EXPECT_EQ(others.last()->account()->fullName(), QStringLiteral("Coffee")) << "the memorized payee's category";
    }
    // The downloaded payee is in capitals and the template's title is not, so finding the title
    // also shows that matching ignores case. A count of two would mean that the item was inserted
    // twice.
    EXPECT_EQ(coffeeItems, 1) << "one line item per item, titled by the memorized payee";

    ASSERT_EQ(info->investmentPositionFixups.size(), 1) << "XYZ is explained by its buy";
    // The institution reports 100 ABC and the buy accounts for 60, so 100 - 60 = 40 are left. For
    // XYZ, 5 - 5 = 0, which is why it has no entry.
    EXPECT_EQ(info->investmentPositionFixups.first()->numberOfSharesToFix, Decimal(40));
    auto *status = current<QVTNewAccountStatusViewController>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->textView()->toPlainText().contains(QStringLiteral("You hold 40 shares worth")))
        << status->textView()->toPlainText().toStdString();

    // Print… prints the report.
    PdfPrinting printing(folder.filePath(QStringLiteral("positions.pdf")));
    // Installed only around the click, since the object is local and the current interaction is a
    // plain pointer to it.
    QVTUserInteraction::setCurrent(&printing);
    auto *print = status->view()->window()->findChild<QPushButton *>(QStringLiteral("printButton"));
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    QVTUserInteraction::setCurrent(nullptr);
    ASSERT_TRUE(printing.printed);
    const QString text = pdfText(printing.path);
    EXPECT_TRUE(text.contains(QStringLiteral("*** Current Positions ***."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("You hold 40 shares worth"))) << text.toStdString();
}

// The insertion with progress makes the securities too, and the review is
// the pending register, whose in-place editor asks nothing before an edit.
// What the new account brought into the document, from the probe's dump:
// the source accounts with their types and balances, the securities and
// the transactions.
QJsonObject brought(const QJsonObject &dumpAnswer)
{
    // Only these three parts are compared; a difference elsewhere in the dumps does not show up.
    const QJsonObject dump = dumpAnswer.value(QStringLiteral("result")).toObject();
    return {{QStringLiteral("accounts"), testsupport::dumpedSourceAccounts(dumpAnswer)},
            {QStringLiteral("securities"), testsupport::withoutKeys(dump.value(QStringLiteral("securities")))},
            {QStringLiteral("transactions"), testsupport::withoutKeys(dump.value(QStringLiteral("transactions")))}};
}

// The same two items and balance go through the assistant here and through the separate probe
// program on a copy of the document. Both documents are then dumped and must hold the same
// accounts, securities and transactions.
TEST_F(NewAccountAssistantTest, TheProbesNewAccountRunBringsInWhatTheAssistantBringsIn)
{
    // A memorized payee the review applies, and a downloaded buy that needs its security.
    mirvo::Error error;
    QVTCategory *coffee = memorizeCornerCoffee();
    ASSERT_TRUE(coffee);
    const QString books = folder.filePath(QStringLiteral("Books.mirvo"));
    const QString probed = folder.filePath(QStringLiteral("Probed.mirvo"));
    // Copied after the memorized payee is saved and before the assistant starts, so both runs
    // begin from the same document.
    ASSERT_TRUE(testsupport::copyFolder(books, probed));

    const QVariantMap bought = buy("ABC", "ABC Fund", "60", "10.50", 2);
    const QVariantMap coffeeBought{{K::date, QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC)},
                                   {K::payee, QStringLiteral("CORNER COFFEE")},
                                   {K::amount, QVariant::fromValue(Decimal::fromString(u"-4.20"))}};
    begin();
    nameAndType(QStringLiteral("Brokerage"), 4);
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    info->importDictionaries = {bought, coffeeBought};
    info->accountBalance = Decimal::fromString(u"500.00");
    pushStep(std::make_unique<QVTNewAccountInsertLineItemProgressViewController>())->insertLineItems();
    QTRY_VERIFY_WITH_TIMEOUT(current<QVTNewAccountTransactionsViewController>(), 30000);
    current<QVTNewAccountTransactionsViewController>()->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    ASSERT_TRUE(document->save(&error));
    // The fixture's document stays open, so the probe is given a saved copy to dump.
    const QString bySheet = folder.filePath(QStringLiteral("BySheet.mirvo"));
    ASSERT_TRUE(testsupport::copyFolder(books, bySheet));

    // JSON has no type for dates or exact decimals, so these are wrapped in an object whose key
    // names the type; -4.20 goes out as a string under $decimal and loses no digits. Other values
    // are sent as plain strings.
    const auto json = [](const QVariantMap &item) {
        QJsonObject object;
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (it.value().metaType() == QMetaType::fromType<QDateTime>())
                object.insert(it.key(), QJsonObject{{QStringLiteral("$date"), it.value().toDateTime().toString(Qt::ISODateWithMs)}});
            else if (it.value().metaType() == QMetaType::fromType<Decimal>())
                object.insert(it.key(), QJsonObject{{QStringLiteral("$decimal"), it.value().value<Decimal>().toString()}});
            else
                object.insert(it.key(), it.value().toString());
        }
        return object;
    };
    // The answers come back in the order of the requests. The run has to come first, since the
    // dump after it reads the document the run has changed.
    const QList<QJsonObject> answers = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {
        {{QStringLiteral("op"), QStringLiteral("newaccount.run")}, {QStringLiteral("path"), probed},
         {QStringLiteral("password"), QJsonValue()}, {QStringLiteral("name"), QStringLiteral("Brokerage")},
         {QStringLiteral("type"), 4}, {QStringLiteral("currency"), QStringLiteral("USD")},
         {QStringLiteral("route"), QStringLiteral("download")}, {QStringLiteral("end"), QStringLiteral("done")},
         {QStringLiteral("download"), QJsonObject{{QStringLiteral("items"), QJsonArray{json(bought), json(coffeeBought)}},
                                                  {QStringLiteral("balance"), QStringLiteral("500.00")}}}},
        {{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), probed}},
        {{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), bySheet}},
    });
    ASSERT_EQ(answers.size(), 3);
    ASSERT_EQ(answers[0].value(QStringLiteral("result")).toObject().value(QStringLiteral("returnCode")).toInt(), 1)
        << QJsonDocument(answers[0]).toJson().toStdString();
    const QJsonObject byAssistant = brought(answers[2]);
    // Two empty lists would compare as equal, so this makes sure that the buy really brought a
    // security in.
    EXPECT_FALSE(byAssistant.value(QStringLiteral("securities")).toArray().isEmpty());
    EXPECT_EQ(brought(answers[1]), byAssistant)
        << "newaccount.run:\n" << QJsonDocument(brought(answers[1])).toJson().toStdString()
        << "the assistant:\n" << QJsonDocument(byAssistant).toJson().toStdString();
}

// Two buys of the same symbol must share a security, and both must be open to editing in the
// review without a warning first.
TEST_F(NewAccountAssistantTest, InsertedTradesShowInThePendingRegister)
{
    begin();
    nameAndType(QStringLiteral("Trading"), 4);
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    info->importDictionaries = {buy("ABC", "ABC Fund", "60", "10", 2), buy("ABC", "ABC Fund", "2.5", "10", 5)};
    info->accountBalance = Decimal(0);
    auto *progress = pushStep(std::make_unique<QVTNewAccountInsertLineItemProgressViewController>());
    progress->insertLineItems();
    QTRY_VERIFY_WITH_TIMEOUT(current<QVTNewAccountTransactionsViewController>(), 30000);
    auto *review = current<QVTNewAccountTransactionsViewController>();
    QVTTransactionTableViewController &table = review->transactionTableViewController();
    int trades = 0;
    // Rows without a security, such as a balance, are skipped before the symbol is read.
    for (QVTLineItem *item : table.arrangedLineItems())
        if (item->security() && item->security()->symbol() == QStringLiteral("ABC"))
            ++trades;
    EXPECT_EQ(trades, 2) << "both buys carry the one security made for them";
    // Two of the register's transactions have a pending counterpart, as many as there were buys.
    EXPECT_EQ(review->pendingTransactionsController().originalToPendingMappingDictionary().size(), 2);
    EXPECT_FALSE(table.transactionEditorController()->warnBeforeEditingAll());
    EXPECT_FALSE(table.transactionEditorController()->warnBeforeEditingCleared());
    EXPECT_TRUE(table.lineItemTableView()->isVisible());
    grab(QStringLiteral("pending-transactions"));
}

// Without an institution directory the institution step says in one
// sentence where its address is set, with a button to that page, and the
// sentence goes once the address is set.
TEST_F(NewAccountAssistantTest, WithoutADirectoryTheInstitutionStepSaysWhereItIsSet)
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("OFXDirectoryBaseURL");
    // The settings outlive the test: the address goes however the test ends.
    struct Restored
    {
        // Runs on an early return from a failed ASSERT as well. The opener refers to a counter
        // local to this test, so it must not stay installed for later ones.
        ~Restored()
        {
            QVTOnlineServiceSettings::setPreferencesOpener({});
            mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("OFXDirectoryBaseURL"));
        }
    } restored;
    // Cleared before begin(), because an address left by an earlier run would keep the notice from
    // appearing.
    defaults.removeObjectForKey(key);
    int opened = 0;
    QVTOnlineServiceSettings::setPreferencesOpener([&] { ++opened; });
    begin();
    nameAndType(QStringLiteral("Checking"), 0);
    auto *list = current<QVTNewAccountFIListViewController>();
    ASSERT_TRUE(list);
    auto *notice = list->view()->findChild<QWidget *>(QStringLiteral("missingAddressNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    auto *sentence = notice->findChild<QLabel *>(QStringLiteral("missingAddressSentence"));
    ASSERT_TRUE(sentence);
    EXPECT_TRUE(sentence->text().contains(QStringLiteral("Online page of Preferences"))) << sentence->text().toStdString();
    grab(QStringLiteral("institutions-without-directory"));
    auto *open = notice->findChild<QPushButton *>(QStringLiteral("openOnlinePreferencesButton"));
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // With the keys on it, Return presses it, as any focused button of a dialog.
    const QPointer<QWidget> shown(notice);
    open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(open, Qt::Key_Return);
    EXPECT_EQ(opened, 2) << "Return on the focused button opens Preferences";
    // The value comes first and the key second. No events are handled before the check that
    // follows, so the notice has to react to the change directly.
    defaults.setString(QStringLiteral("https://directory.example/fis"), key);
    EXPECT_TRUE(!shown || !shown->isVisible()) << "set in Preferences: the sentence goes";
}

} // namespace
