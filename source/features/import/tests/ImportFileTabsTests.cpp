// A QIF file of several accounts through the import window: a tab per
// account the file holds, each named and proposed by the file, each showing
// the balance its import leaves, with the result read back from the saved
// document.
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTImportNewAccountSheet.h"

#include "readers/QIFUtilities.h"

#include "base/QVTFNumberFormatter.h"

#include "ReviewTestSupport.h"

#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "portfolio/QVTPortfolioSecurityItem.h"
#include "primary/QVTCategory.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class PresentedErrors : public QVTUserInteraction
{
public:
    PresentedErrors() { QVTUserInteraction::setCurrent(this); }
    ~PresentedErrors() override { QVTUserInteraction::setCurrent(nullptr); }
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error); }
    QList<mirvo::Error> errors;
};

// The household book written by the test-data generator: its QIF and the
// closing balances it computed itself with exact decimals.
struct HouseholdBook
{
    QString qif;
    QMap<QString, mirvo::Decimal> balances;
};

HouseholdBook generateHouseholdBook(const QString &dir, int transactions)
{
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                QString::number(transactions), dir});
    if (!generator.waitForFinished(60000) || generator.exitCode() != 0)
        return {};
    HouseholdBook book;
    QFile qif(QDir(dir).filePath(QStringLiteral("household.qif")));
    QFile expected(QDir(dir).filePath(QStringLiteral("expected.json")));
    if (!qif.open(QIODevice::ReadOnly) || !expected.open(QIODevice::ReadOnly))
        return {};
    book.qif = QString::fromUtf8(qif.readAll());
    const QJsonObject balances = QJsonDocument::fromJson(expected.readAll()).object().value(QStringLiteral("balances")).toObject();
    for (auto it = balances.begin(); it != balances.end(); ++it)
        book.balances.insert(it.key(), D(it.value().toString().toUtf8().constData()));
    return book;
}

class ImportFileTabsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
        windowController = std::make_unique<MultiViewImportController>(package.get(), defaults.get());
        windowController->window()->resize(1000, 760);
        windowController->window()->show();
    }
    void TearDown() override
    {
        windowController.reset();
        LedgerTest::TearDown();
    }

    QList<ImportController *> open(const QString &qif, const QString &dateFormat = QStringLiteral("MM/dd/yyyy"))
    {
        QIFUtilities parser(qif, dateFormat);
        parser.beginParsing();
        return windowController->showImportPanesForFile(parser.registers(), nullptr, QStringLiteral("household.qif"));
    }
    QStringList labels() const
    {
        QStringList texts;
        QTabWidget *tabs = windowController->tabView();
        for (int i = 0; i < tabs->count(); ++i)
            texts.append(tabs->tabText(i));
        return texts;
    }
    static ImportController *tabFor(const QList<ImportController *> &reviews, const QString &fileAccount)
    {
        for (ImportController *review : reviews)
            if (review->review().fileAccountName() == fileAccount)
                return review;
        return nullptr;
    }
    void choose(ImportController *review, const QString &accountName)
    {
        QComboBox *popUp = review->accountsPopUp();
        const int index = popUp->findText(accountName);
        ASSERT_GE(index, 0) << accountName.toStdString();
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The document as the next session opens it.
    std::shared_ptr<QVTAccountsPackage> reopened()
    {
        auto again = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(again->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        return again;
    }
    static QString balanceText(const mirvo::Decimal &amount)
    {
        // The pane formats with the account's currency; compare digits only.
        QString digits = amount.toString();
        return digits;
    }
    static mirvo::Decimal shownBalance(ImportController *review)
    {
        QString text = review->balanceAfterImportTextField()->text();
        const bool negative = text.contains(u'-') || text.contains(u'(') || text.contains(QChar(0x2212));
        text.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
        const mirvo::Decimal value = D(text.toUtf8().constData());
        return negative ? value.negated() : value;
    }

    std::unique_ptr<mirvo::UserDefaults> defaults;
    std::unique_ptr<MultiViewImportController> windowController;
    PresentedErrors presented;

private:
    QTemporaryDir m_defaultsDir;
};

// Every tab is named by the file's account it holds; choosing an account in
// one renames that one only; the tab of an account the document has takes
// it; New Account… proposes the file's name and type and the account it
// makes is that tab's alone. Each tab's balance after import is what its
// account holds once it imported, also when an earlier tab's transfers
// booked into it; the saved document ends with the file's balances.
TEST_F(ImportFileTabsTest, TheHouseholdBookGetsATabPerAccountNamedAndProposedByTheFile)
{
    QTemporaryDir dir;
    const HouseholdBook book = generateHouseholdBook(dir.path(), 400);
    ASSERT_FALSE(book.qif.isEmpty()) << "the household book could not be generated";
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));

    const QList<ImportController *> reviews = open(book.qif);
    ASSERT_EQ(reviews.size(), 4);
    QStringList names = labels();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Checking", "Savings", "Visa", "Wallet"}));
    ImportController *checkingTab = tabFor(reviews, QStringLiteral("Checking"));
    ImportController *savingsTab = tabFor(reviews, QStringLiteral("Savings"));
    ImportController *visaTab = tabFor(reviews, QStringLiteral("Visa"));
    ImportController *walletTab = tabFor(reviews, QStringLiteral("Wallet"));
    ASSERT_TRUE(checkingTab && savingsTab && visaTab && walletTab);
    EXPECT_EQ(savingsTab->selectedAccount(), savings);
    EXPECT_EQ(savingsTab->accountsPopUp()->currentText(), QStringLiteral("Savings"));
    EXPECT_EQ(checkingTab->selectedAccount(), nullptr);
    EXPECT_TRUE(checkingTab->review().pendingLineItems().isEmpty()) << "nothing goes anywhere before a choice";

    // New Account… proposes the file's account, by name and type.
    const struct {
        ImportController *tab;
        const char *name;
        qint32 type;
    } proposals[] = {{checkingTab, "Checking", 0}, {visaTab, "Visa", 2}, {walletTab, "Wallet", 9}};
    for (const auto &proposal : proposals) {
        SCOPED_TRACE(proposal.name);
        QVTImportNewAccountSheet *sheet = proposal.tab->showNewAccountSheet();
        EXPECT_EQ(sheet->nameField()->text(), QString::fromLatin1(proposal.name));
        EXPECT_EQ(sheet->selectedType(), proposal.type);
        if (proposal.tab != checkingTab) {
            sheet->reject();
            continue;
        }
        sheet->createButton()->click();
        settle();
    }
    QVTPrimaryAccount *checking = package->primaryAccountForName(QStringLiteral("Checking"));
    ASSERT_NE(checking, nullptr);
    EXPECT_EQ(checking->accountType(), 0);
    EXPECT_EQ(checkingTab->selectedAccount(), checking);
    EXPECT_EQ(walletTab->selectedAccount(), nullptr) << "the account made in one tab is that tab's only";
    EXPECT_EQ(visaTab->selectedAccount(), nullptr);

    // Choosing an account renames that tab only.
    const QStringList before = labels();
    choose(visaTab, QStringLiteral("Savings"));
    QStringList expected = before;
    expected[int(reviews.indexOf(visaTab))] = QStringLiteral("Savings");
    EXPECT_EQ(labels(), expected);
    for (ImportController *tab : {visaTab, walletTab}) {
        QVTImportNewAccountSheet *sheet = tab->showNewAccountSheet();
        sheet->createButton()->click();
        settle();
        // Visa's sheet still proposes Visa, whatever its tab holds now.
        EXPECT_EQ(tab->selectedAccount(), package->primaryAccountForName(tab->review().fileAccountName()));
    }
    QVTPrimaryAccount *visa = package->primaryAccountForName(QStringLiteral("Visa"));
    QVTPrimaryAccount *wallet = package->primaryAccountForName(QStringLiteral("Wallet"));
    ASSERT_TRUE(visa && wallet);
    EXPECT_EQ(visa->accountType(), 2);
    EXPECT_EQ(wallet->accountType(), 9);
    EXPECT_EQ(labels(), before);

    // Each tab, imported in turn, shows the balance its account then holds.
    for (ImportController *tab : reviews) {
        SCOPED_TRACE(tab->review().fileAccountName().toStdString());
        settle();
        const std::optional<mirvo::Decimal> shown = tab->review().balanceAfterImport();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shownBalance(tab), *shown);
        QVTPrimaryAccount *into = tab->selectedAccount();
        tab->import();
        settle();
        EXPECT_EQ(into->totalBalance(), shown);
    }
    EXPECT_TRUE(presented.errors.isEmpty());

    const std::shared_ptr<QVTAccountsPackage> saved = reopened();
    for (auto it = book.balances.cbegin(); it != book.balances.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QVTPrimaryAccount *account = saved->primaryAccountForName(it.key());
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->totalBalance(), it.value());
    }
    // The file's transfers stayed between its accounts: no category of an
    // account's name.
    for (const QString &name : book.balances.keys())
        EXPECT_EQ(saved->categoryForFullName(name), nullptr) << name.toStdString();
}

// Unticked rows count neither in the balance after import nor in the
// balance the pending rows show.
TEST_F(ImportFileTabsTest, UntickedRowsLeaveTheBalanceAfterImport)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    book(checking, QDateTime(QDate(2025, 1, 2), QTime(0, 0), QTimeZone::utc()), "100.00");
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const QList<ImportController *> reviews =
        open(QStringLiteral("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                            "D03/10/2025\nT-19.99\nPGrocer\nLFood\n^\n"
                            "D03/11/2025\nT1200.10\nPSalary\nLSalary\n^\n"
                            "D03/12/2025\nT-0.11\nPFee\nLFees\n^\n"));
    ASSERT_EQ(reviews.size(), 1);
    QVTImportReviewController &review = reviews.first()->review();
    ASSERT_EQ(review.pendingLineItems().size(), 3);
    EXPECT_EQ(review.balanceAfterImport(), D("1280.00"));
    // The pending rows' balance column: the account's balance on the day
    // with the ticked rows up to it.
    QVTTransactionTableViewCell *cell = reviews.first()->pendingTableViewController()->lineItemCell();
    ASSERT_TRUE(cell && cell->runningBalanceProvider);
    auto rowBalances = [&] {
        QList<std::optional<mirvo::Decimal>> shown;
        for (QVTLineItem *row : review.pendingLineItems())
            shown.append(cell->runningBalanceProvider(*row));
        return shown;
    };
    EXPECT_EQ(rowBalances(), (QList<std::optional<mirvo::Decimal>>{D("80.01"), D("1280.11"), D("1280.00")}));
    review.setTicked(review.pendingLineItems().at(1), false);
    EXPECT_EQ(review.balanceAfterImport(), D("79.90"));
    EXPECT_EQ(shownBalance(reviews.first()), D("79.90"));
    EXPECT_EQ(rowBalances(), (QList<std::optional<mirvo::Decimal>>{D("80.01"), D("80.01"), D("79.90")}));
}

// A tab waiting for an account has no balance to show: its field stays
// empty until an account is chosen, then shows that account's balance in
// its currency's format, as the tab that found its account does at once.
TEST_F(ImportFileTabsTest, ATabWithoutAnAccountShowsNoBalanceAfterImport)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    book(savings, QDateTime(QDate(2025, 1, 2), QTime(0, 0), QTimeZone::utc()), "1234.50");
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const QList<ImportController *> reviews =
        open(QStringLiteral("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                            "D03/10/2025\nT-19.99\nPGrocer\nLFood\n^\n"
                            "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                            "D03/11/2025\nT10.00\nPInterest\nLInterest\n^\n"));
    ASSERT_EQ(reviews.size(), 2);
    ImportController *checkingTab = tabFor(reviews, QStringLiteral("Checking"));
    ImportController *savingsTab = tabFor(reviews, QStringLiteral("Savings"));
    ASSERT_TRUE(checkingTab && savingsTab);
    ASSERT_EQ(checkingTab->selectedAccount(), nullptr);

    EXPECT_EQ(checkingTab->review().balanceAfterImport(), std::nullopt);
    EXPECT_EQ(checkingTab->balanceAfterImportTextField()->text(), QString());

    const QVTFNumberFormatter &dollars = savings->currency()->currencyFormatter();
    EXPECT_EQ(savingsTab->review().balanceAfterImport(), D("1244.50"));
    EXPECT_EQ(savingsTab->balanceAfterImportTextField()->text(), dollars.stringFromNumber(D("1244.50")));

    choose(checkingTab, QStringLiteral("Savings"));
    settle();
    EXPECT_EQ(checkingTab->review().balanceAfterImport(), D("1214.51"));
    EXPECT_EQ(checkingTab->balanceAfterImportTextField()->text(), dollars.stringFromNumber(D("1214.51")));
}

// A transfer to an account neither the document nor the file holds stays a
// transfer: the account is made (a checking account), never a category;
// the person's own account of that name is the same account afterwards.
TEST_F(ImportFileTabsTest, ATransferToAnAccountNobodyHoldsMakesThatAccount)
{
    QVTPrimaryAccount *card = account(QStringLiteral("My Cc"), 2);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const QList<ImportController *> reviews =
        open(QStringLiteral("!Type:CCard\n"
                            "D01/05/2020\nT-250.00\nPPayment\nL[CHECKING]\n^\n"
                            "D01/06/2020\nT-12.00\nPSplit bill\nSFood\n$-2.00\nS[Savings Jar]\n$-10.00\n^\n"));
    ASSERT_EQ(reviews.size(), 1);
    choose(reviews.first(), QStringLiteral("My Cc"));
    ASSERT_EQ(reviews.first()->review().pendingLineItems().size(), 2);
    reviews.first()->import();
    settle();
    EXPECT_TRUE(presented.errors.isEmpty());

    const std::shared_ptr<QVTAccountsPackage> saved = reopened();
    for (const char *name : {"CHECKING", "Savings Jar"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(saved->categoryForFullName(QString::fromLatin1(name)), nullptr);
        QVTPrimaryAccount *made = saved->primaryAccountForName(QString::fromLatin1(name));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->accountType(), 0);
    }
    EXPECT_EQ(saved->primaryAccountForName(QStringLiteral("CHECKING"))->totalBalance(), D("250.00"));
    EXPECT_EQ(saved->primaryAccountForName(QStringLiteral("Savings Jar"))->totalBalance(), D("10.00"));
    EXPECT_EQ(saved->primaryAccountForName(QStringLiteral("My Cc"))->totalBalance(), D("-262.00"));
    EXPECT_EQ(card->totalBalance(), D("-262.00"));
}

// Investment actions go only into an account that holds securities; there
// the shares moved in keep their total as cost, a buy costs what was paid,
// the buy's price is its security's price that day (the shares moved in
// record none: their cost is no market price), and the security keeps the
// file's name.
TEST_F(ImportFileTabsTest, InvestmentActionsKeepTheirCostPriceAndSecurityName)
{
    QVTPrimaryAccount *wallet = account(QStringLiteral("Wallet"), 9);
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const QString qif = QStringLiteral("!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\n"
                                       "D01/03/2020\nNShrsIn\nYVanguard 500 Index\nQ88.810\nT1000.00\n^\n"
                                       "D02/03/2020\nNBuy\nYVanguard 500 Index\nI10.25\nQ10\nT102.50\n^\n");
    QList<ImportController *> reviews = open(qif);
    ASSERT_EQ(reviews.size(), 1);
    ImportController *tab = reviews.first();
    EXPECT_EQ(tab->selectedAccount(), brokerage);
    choose(tab, QStringLiteral("Wallet"));
    EXPECT_TRUE(tab->review().pendingLineItems().isEmpty());
    EXPECT_TRUE(tab->refusalTextField()->isVisibleTo(tab->window()));
    EXPECT_FALSE(tab->refusalTextField()->text().isEmpty());
    tab->import();
    settle();
    EXPECT_EQ(presented.errors.size(), 1) << "importing nothing into a cash account is refused";
    EXPECT_TRUE(wallet->orderedLineItems().isEmpty());

    choose(tab, QStringLiteral("Brokerage"));
    EXPECT_FALSE(tab->refusalTextField()->isVisibleTo(tab->window()));
    ASSERT_EQ(tab->review().pendingLineItems().size(), 2);
    tab->import();
    settle();

    const std::shared_ptr<QVTAccountsPackage> saved = reopened();
    QVTSecurity *fund = saved->securityWithName(QStringLiteral("Vanguard 500 Index"));
    ASSERT_NE(fund, nullptr);
    QVTAccountPortfolio portfolio(saved->primaryAccountForName(QStringLiteral("Brokerage")));
    portfolio.loadData();
    ASSERT_EQ(portfolio.orderedSecurityItems().size(), 1);
    QVTPortfolioSecurityItem *holding = portfolio.orderedSecurityItems().first();
    EXPECT_EQ(holding->numberOfSharesOnDate(std::nullopt, true), D("98.81"));
    // The cost is kept as money paid out: 1000.00 moved in, 102.50 paid.
    const QList<QVTSecurityLot *> lots = holding->lots();
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(lots.at(0)->costBasis().abs(), D("1000.00"));
    EXPECT_EQ(lots.at(1)->costBasis().abs(), D("102.50"));
    QList<mirvo::Decimal> closing;
    for (const QVTSecurityPrice *price : QVTSecurityPrice::pricesForSecurityWithID(fund->uniqueID(),
                                                                                    saved->managedObjectContext()))
        closing.append(price->closingPrice().value_or(mirvo::Decimal(0)));
    EXPECT_EQ(closing, QList<mirvo::Decimal>{D("10.25")});
}

// Shares moved in with a total and no price get the total a share as their
// price. The pending row shows it the way every price is shown, in the
// account's money format; the price itself stays the exact quotient, in the
// pending item, in the account after the import (also when the row was
// edited in place first), so the shares still cost the file's total. It is
// their cost, not the day's market price: the security records no price.
TEST_F(ImportFileTabsTest, ADerivedPriceIsShownRoundedAndImportedExact)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const struct {
        const char *total;
        const char *shares;
        bool editedFirst;
        const char *shownDigits;
    } cases[] = {{"1000.00", "3", false, "333.33"}, {"1000.00", "3", true, "333.33"},
                 {"100.00", "7", false, "14.29"},   {"0.10", "3", false, "0.03"},
                 {"2500.00", "0.333", true, "7507.51"}};
    // A month apart, so that no case matches an earlier one.
    int month = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.shares + (c.editedFirst ? " edited" : ""));
        const QString payee = QStringLiteral("Moved in %1").arg(month);
        const QList<ImportController *> reviews =
            open(QStringLiteral("!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\n"
                                "D%1/15/2021\nNShrsIn\nP%2\nYThirds Fund\nQ%3\nT%4\n^\n")
                     .arg(month, 2, 10, QLatin1Char('0'))
                     .arg(payee, QString::fromLatin1(c.shares), QString::fromLatin1(c.total)));
        ++month;
        ASSERT_EQ(reviews.size(), 1);
        ImportController *tab = reviews.first();
        ASSERT_EQ(tab->selectedAccount(), brokerage);
        ASSERT_EQ(tab->review().pendingLineItems().size(), 1);
        QVTLineItem *pending = tab->review().pendingLineItems().first();
        const mirvo::Decimal exact = D(c.total).divide(D(c.shares));
        ASSERT_EQ(pending->securityPricePerShare(), exact);
        QVTTransactionTableViewCell *cell = tab->pendingTableViewController()->lineItemCell();
        ASSERT_TRUE(cell);
        QString shownPrice;
        for (const QVTRegisterRowText &text : cell->rowPlan(QRectF(0, 0, 900, 48), *pending, false).texts)
            if (text.field == QVTRegisterRowField::SecurityPrice && !text.caption)
                shownPrice = text.text;
        EXPECT_EQ(shownPrice, brokerage->currency()->currencyFormatter().stringFromNumber(exact));
        EXPECT_TRUE(shownPrice.endsWith(QLatin1String(c.shownDigits))) << shownPrice.toStdString();

        if (c.editedFirst) {
            QVTTransactionTableViewController *table = tab->pendingTableViewController();
            ASSERT_TRUE(table->selectLineItems({pending}));
            QVTTransactionEditorController *editor = table->transactionEditorController();
            ASSERT_EQ(editor->originalItem(), pending);
            editor->startEditing();
            QLineEdit *memo = editor->view()->memoField();
            memo->setFocus();
            QTest::keyClicks(memo, QStringLiteral("checked"));
            QTest::keyClick(memo, Qt::Key_Return);
            settle();
            ASSERT_FALSE(editor->hasUnsavedEdits());
            settle();
            EXPECT_EQ(pending->transaction()->note(), QStringLiteral("checked"));
            EXPECT_EQ(pending->securityPricePerShare(), exact) << "an edit elsewhere in the row keeps the price";
        }

        EXPECT_TRUE(tab->review().isTicked(pending));
        tab->import();
        settle();
        EXPECT_TRUE(presented.errors.isEmpty());
        const std::shared_ptr<QVTAccountsPackage> saved = reopened();
        QVTPrimaryAccount *account = saved->primaryAccountForName(QStringLiteral("Brokerage"));
        ASSERT_NE(account, nullptr);
        const QVTLineItem *imported = nullptr;
        for (const QVTLineItem *line : account->orderedLineItems())
            if (line->transaction()->title() == payee)
                imported = line;
        ASSERT_NE(imported, nullptr);
        EXPECT_EQ(imported->securityPricePerShare(), exact);
        EXPECT_EQ(imported->securityShares(), D(c.shares));
        QVTSecurity *fund = saved->securityWithName(QStringLiteral("Thirds Fund"));
        ASSERT_NE(fund, nullptr);
        EXPECT_TRUE(QVTSecurityPrice::pricesForSecurityWithID(fund->uniqueID(), saved->managedObjectContext()).isEmpty());
    }
}

// The bank confirmed the side it sent: an imported transfer comes in with
// the imported account's line item cleared (as every pending item is), and
// the other account's line item uncleared, for that account's own statement
// to confirm.
TEST_F(ImportFileTabsTest, AnImportedTransferClearsOnlyTheImportedSide)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    account(QStringLiteral("Savings"), 1);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const QList<ImportController *> reviews =
        open(QStringLiteral("!Type:Bank\n"
                            "D03/20/2025\nT-200.00\nPTo savings\nL[Savings]\n^\n"
                            "D03/21/2025\nT-30.00\nPSplit\nSGroceries\n$-10.00\nS[Savings]\n$-20.00\n^\n"));
    ASSERT_EQ(reviews.size(), 1);
    choose(reviews.first(), QStringLiteral("Checking"));
    ASSERT_EQ(reviews.first()->review().pendingLineItems().size(), 2);
    for (const QVTLineItem *pending : reviews.first()->review().pendingLineItems())
        EXPECT_EQ(pending->reconciledState(), 1) << pending->transaction()->title().toStdString();
    reviews.first()->import();
    settle();
    EXPECT_TRUE(presented.errors.isEmpty());

    const std::shared_ptr<QVTAccountsPackage> saved = reopened();
    QVTPrimaryAccount *savedChecking = saved->primaryAccountForName(QStringLiteral("Checking"));
    QVTPrimaryAccount *savedSavings = saved->primaryAccountForName(QStringLiteral("Savings"));
    ASSERT_TRUE(savedChecking && savedSavings);
    ASSERT_EQ(savedChecking->orderedLineItems().size(), 2);
    for (const QVTLineItem *line : savedChecking->orderedLineItems())
        EXPECT_EQ(line->reconciledState(), 1) << line->transaction()->title().toStdString();
    ASSERT_EQ(savedSavings->orderedLineItems().size(), 2);
    for (const QVTLineItem *line : savedSavings->orderedLineItems())
        EXPECT_EQ(line->reconciledState(), 0) << line->transaction()->title().toStdString();
    EXPECT_EQ(savedSavings->totalBalance(), D("220.00"));
    EXPECT_EQ(checking->totalBalance(), D("-230.00"));
}

} // namespace
