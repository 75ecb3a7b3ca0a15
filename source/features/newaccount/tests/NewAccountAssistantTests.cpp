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

#include "PackageTestSupport.h"

#include "QVTLoanDetails.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using mirvo::Decimal;

class NewAccountAssistantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    void TearDown() override
    {
        QVTNewAccountAlerts::setPresenter(nullptr);
        if (assistant)
            delete assistant.data();
    }
    void begin()
    {
        assistant = qvtBeginNewAccountAssistant(&window, document, QStringLiteral("client"),
                                                [this](QVTPrimaryAccount *account) {
                                                    ended = true;
                                                    made = account;
                                                });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    }
    template<typename Step>
    Step *current() const
    {
        return assistant ? dynamic_cast<Step *>(assistant->currentViewController()) : nullptr;
    }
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
        auto *first = current<QVTNewAccountNameTypeSetupViewController>();
        ASSERT_TRUE(first);
        first->nameField()->setText(name);
        first->accountTypePopup()->setCurrentIndex(first->accountTypePopup()->findData(type));
        first->currencyPopup()->setCurrentIndex(first->currencyPopup()->findData(QStringLiteral("USD")));
        first->next();
    }
    // The opening-balance step of an account not at an institution.
    QVTNewAccountSetBalanceViewController *balanceStepNotAtAnInstitution(const QString &name)
    {
        nameAndType(name, 0);
        auto *list = current<QVTNewAccountFIListViewController>();
        if (!list)
            return nullptr;
        list->accountNotAtFI();
        return current<QVTNewAccountSetBalanceViewController>();
    }
    template<typename Step>
    Step *pushStep(std::unique_ptr<Step> step)
    {
        Step *raw = step.get();
        current<QVTNewAccountAssistantViewController>();
        assistant->pushViewController(std::move(step));
        return raw;
    }

    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> document;
    QMainWindow window;
    QPointer<QVTAssistantWindowController> assistant;
    QStringList alerts;
    bool ended = false;
    QVTPrimaryAccount *made = nullptr;
};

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
    assistant->cancel();
    EXPECT_FALSE(ended) << "the finished step cannot be cancelled";
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(made);
    made->settleBalances();
    EXPECT_EQ(made->totalBalance(), Decimal::fromString(u"1250.50"));
}

TEST_F(NewAccountAssistantTest, AGroupedOpeningBalanceIsReadAndAnUnreadableOneIsRefusedAloud)
{
    begin();
    auto *balance = balanceStepNotAtAnInstitution(QStringLiteral("Checking"));
    ASSERT_TRUE(balance);
    QTest::keyClicks(balance->balanceTextField(), QStringLiteral("2,500.0O"));
    balance->next();
    EXPECT_EQ(current<QVTNewAccountSetBalanceViewController>(), balance) << "the step stays";
    ASSERT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("2,500.0O"))) << alerts.first().toStdString();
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

TEST_F(NewAccountAssistantTest, WithoutAnInstitutionDirectoryTheStepOffersItsOtherRoadsQuietly)
{
    begin();
    nameAndType(QStringLiteral("Checking"), 0);
    auto *list = current<QVTNewAccountFIListViewController>();
    ASSERT_TRUE(list);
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
    assistant->popViewController();
    ASSERT_EQ(current<QVTNewAccountFIListViewController>(), list);
    auto *notAtFI = assistant->findChild<QPushButton *>(QStringLiteral("notAtFIButton"));
    ASSERT_TRUE(notAtFI);
    notAtFI->click();
    EXPECT_TRUE(current<QVTNewAccountSetBalanceViewController>());
    EXPECT_TRUE(alerts.isEmpty());
}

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
    QApplication::processEvents();
    EXPECT_TRUE(document->orderedAllSourceAccounts().isEmpty());
}

TEST_F(NewAccountAssistantTest, ALoanWithItsScheduledPayment)
{
    mirvo::Error error;
    ASSERT_TRUE(document->insertNewPrimaryAccount(QStringLiteral("Checking"), 0,
                                                  document->currencyForCurrencyCode(QStringLiteral("USD")), &error));
    ASSERT_TRUE(document->save(&error));
    begin();
    nameAndType(QStringLiteral("Mortgage"), 10);
    auto *terms = current<QVTNewAccountLoanSettingsViewController>();
    ASSERT_TRUE(terms);
    QTest::keyClicks(terms->loanBalanceField(), QStringLiteral("200000.00"));
    QTest::keyClicks(terms->interestRateField(), QStringLiteral("6.5"));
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
    EXPECT_EQ(made->totalBalance(), Decimal::fromString(u"-200000.00"));
}

TEST_F(NewAccountAssistantTest, AStatementFileFromAnotherInstitutionIsReviewedAndCommitted)
{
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
        [&](const QUrl &site, QVTPrimaryAccount *, std::function<void(const QString &)> done) -> QWidget * {
            ++windowsMade;
            EXPECT_EQ(site.host(), QStringLiteral("small.example"));
            downloaded = std::move(done);
            return new QWidget;
        });
    webImport->showBrowser();
    webImport->showBrowser();
    EXPECT_EQ(windowsMade, 1) << "one bank window";
    ASSERT_TRUE(webImport->childWindow());
    EXPECT_EQ(webImport->childWindow()->size(), QSize(900, 700));
    EXPECT_EQ(webImport->childWindow()->windowTitle(), QStringLiteral("Login and Download Transactions"));
    QVTNewAccountWebImportViewController::setBankWindowFactory(nullptr);
    const QString qfx = folder.filePath(QStringLiteral("statement.QFX"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIRVO_SOURCE_DIR "/testdata/ofx/bank_medium.ofx"), qfx));
    grab(QStringLiteral("web-import"));
    // The statement downloaded in the bank window is read at once.
    downloaded(qfx);
    EXPECT_FALSE(webImport->childWindow());
    ASSERT_TRUE(current<QVTNewAccountImportInstructionsViewController>());
    grab(QStringLiteral("import-instructions"));
    current<QVTNewAccountImportInstructionsViewController>()->next();
    auto *review = current<QVTNewAccountTransactionsViewController>();
    ASSERT_TRUE(review);
    EXPECT_TRUE(assistant->showingFullWindowView());
    EXPECT_EQ(review->tableView()->rowCount(), 4) << "three items and the balance";
    grab(QStringLiteral("transactions"));
    review->next();
    ASSERT_TRUE(current<QVTNewAccountFinishedViewController>());
    current<QVTNewAccountFinishedViewController>()->done();
    ASSERT_TRUE(made);
    made->settleBalances();
    EXPECT_EQ(made->totalBalance(), Decimal::fromString(u"382.34"));
    EXPECT_EQ(made->bankName(), QStringLiteral("Small Bank"));
    EXPECT_TRUE(made->lastImportDate().isValid());
}

TEST_F(NewAccountAssistantTest, DownloadedItemsAreInsertedWithProgress)
{
    begin();
    nameAndType(QStringLiteral("Downloaded"), 0);
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    for (int day = 1; day <= 25; ++day)
    {
        QVariantMap item;
        item.insert(QStringLiteral("date"), QDateTime(QDate(2026, 3, day), QTime(12, 0), Qt::UTC));
        item.insert(QStringLiteral("amount"), QVariant::fromValue(Decimal::fromString(QStringLiteral("-%1.25").arg(day))));
        item.insert(QStringLiteral("payee"), QStringLiteral("Shop %1").arg(day));
        info->importDictionaries.append(item);
    }
    info->accountBalance = Decimal::fromString(u"1000.00");
    auto *progress = pushStep(std::make_unique<QVTNewAccountInsertLineItemProgressViewController>());
    progress->insertLineItems();
    grab(QStringLiteral("insert-line-items"));
    QTRY_VERIFY_WITH_TIMEOUT(current<QVTNewAccountTransactionsViewController>(), 30000);
    EXPECT_EQ(progress->numberOfItemsToImport(), 25u);
    EXPECT_EQ(progress->numberOfImportedItems(), 25u);
    EXPECT_EQ(current<QVTNewAccountTransactionsViewController>()->tableView()->rowCount(), 26) << "and the balance";
}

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
    bool portfolio = false;
    for (QVTReport *report : reports->orderedReports())
        portfolio = portfolio || (report->reportType() == 12 && report->name() == QStringLiteral("Portfolio"));
    EXPECT_TRUE(portfolio);
}

} // namespace
