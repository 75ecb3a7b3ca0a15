// The register table over a household book as the benchmarks make it, at
// a small size, with a foreign-currency payment and an investment trade
// added: plain, foreign and investment rows with one selected, saved as
// the register's screenshot.
#include "BookGenerator.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTTransactionTableViewController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "store/ManagedObjectContext.h"

#include "decimal/Decimal.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Goes through text, so an amount such as -4.95 is never rounded by way of a binary double. The
// text is read as Latin-1, which is enough for digits, sign and point.
mirvo::Decimal D(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

// SetUp writes a generated book to a temporary folder and opens it. The helpers then add their
// objects to that same open book through its context, so they can be called only once SetUp has
// succeeded.
class RegisterScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVTLineItemFeatureDisplay::registerDisplayKeys();
        // An ASSERT that fails in SetUp also keeps gtest from running the test body, which is why
        // the body uses checking and context without testing them again.
        ASSERT_TRUE(m_dir.isValid());
        // The book's shape at a size that is made in well under a second.
        BookSpec spec = BookSpec::small();
        // 1000 line items over 400 transactions ask for 2.5 on average. The 200 wanted for the
        // busy account are far more than the five rows the test takes from it.
        spec.transactions = 400;
        spec.lineItems = 1000;
        spec.accounts = 6;
        spec.years = 1;
        spec.busyAccountLineItems = 200;
        const QString path = m_dir.filePath(QStringLiteral("Household"));
        mirvo::Error error;
        BookSummary summary;
        // Besides writing the book this fills in the summary, whose busy account name is the key
        // for finding the checking account below.
        ASSERT_TRUE(generateBook(path, spec, &summary, &error)) << error.localizedDescription().toStdString();
        package = makeBookPackage();
        ASSERT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
        checking = package->primaryAccountForName(summary.busyAccountName);
        ASSERT_TRUE(checking);
        context = package->managedObjectContext();
    }

    // Writes the attributes by key first and marks the account as created only when they are in
    // place. The balance recalculation comes last, with a null QDateTime instead of a particular
    // day.
    QVTPrimaryAccount *newAccount(const QString &name, qint32 type, QVTCurrency *currency)
    {
        auto *account = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        account->setStringValue(QStringLiteral("name"), name);
        account->setStringValue(QStringLiteral("fullName"), name);
        account->setIntegerValue(QStringLiteral("type"), type);
        account->setToOne(QStringLiteral("currency"), currency);
        account->setBoolValue(QStringLiteral("includeInTotal"), true);
        account->markAsCreated();
        account->setNeedsBalanceRecalcForDate(QDateTime());
        return account;
    }

    // A payment in euros from the busy account, after its last transaction.
    QVTLineItem *foreignPayment(const QDateTime &date)
    {
        mirvo::Error error;
        QVTCurrency *eur = QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"),
                                                          QStringLiteral("€"), context, &error);
        // A gtest ASSERT needs a function returning void, so a helper that returns a line item has
        // to report with EXPECT.
        EXPECT_TRUE(eur) << error.localizedDescription().toStdString();
        auto *travel = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
        travel->setStringValue(QStringLiteral("name"), QStringLiteral("Travel"));
        travel->setStringValue(QStringLiteral("fullName"), QStringLiteral("Travel"));
        travel->markAsCreated();

        QVTLineItem *line = checking->insertNewTransaction(date);
        QVTTransaction *transaction = line->transaction();
        transaction->beginEditing();
        transaction->setTitle(QStringLiteral("Café Lyon"));
        line->setTransactionAmount(D("-30"));
        // Index 1 is taken to be the other side of the payment, so this relies on the new
        // transaction already having a second line item.
        transaction->orderedLineItems().at(1)->setAccount(travel);
        transaction->endEditing();
        // Set after the editing bracket is closed, when the title, the -30 and the category are
        // already there.
        transaction->setCurrency(eur);
        return line;
    }

    // A purchase of fund shares in a brokerage account.
    QVTLineItem *trade(const QDateTime &date)
    {
        // The brokerage account and the fund both take the busy account's currency, so the euro
        // payment remains the one row in a currency of its own.
        QVTPrimaryAccount *brokerage = newAccount(QStringLiteral("Brokerage"), 4, checking->currency());
        auto *fund = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
        fund->setStringValue(QStringLiteral("name"), QStringLiteral("Index Fund"));
        fund->setStringValue(QStringLiteral("symbol"), QStringLiteral("IDX"));
        fund->setToOne(QStringLiteral("currency"), checking->currency());

        QVTLineItem *line = brokerage->insertNewTransaction(date);
        QVTTransaction *transaction = line->transaction();
        transaction->setTransactionType(QVTTransactionType::transactionTypeForIdentifier(QStringLiteral("Buy"), context));
        line->setSecurity(fund);
        // 10 shares at 12.50 come to 125.00, and with the fee of 4.95 the purchase costs 129.95 in
        // cash.
        line->setSecurityShares(D("10"));
        line->setSecurityPricePerShare(D("12.50"));
        line->setSecurityCommission(D("-4.95")); // a fee: its effect on cash
        return line;
    }

    std::shared_ptr<QVTAccountsPackage> package;
    mirvo::ManagedObjectContext *context = nullptr;
    QVTPrimaryAccount *checking = nullptr;

private:
    QTemporaryDir m_dir;
};

} // namespace

// The checks are that each row is found in the table and that the picture can be saved; how the
// rows look is left to whoever views the picture.
TEST_F(RegisterScreenshotTest, PlainForeignAndInvestmentRowsOfTheHouseholdBook)
{
    // The busy account's latest rows and the two added after them, as a
    // smart account would show them together.
    const QList<QVTLineItem *> booked = checking->orderedLineItems();
    ASSERT_GE(booked.size(), 5);
    // The two added rows follow the last booked one: if that is on the 10th, the payment is on the
    // 11th and the trade on the 12th.
    const QDateTime after = booked.last()->transaction()->date().addDays(1);
    // Five booked rows take indexes 0 to 4, then the payment is 5 and the trade 6.
    QList<QVTLineItem *> rows = booked.mid(booked.size() - 5);
    rows << foreignPayment(after) << trade(after.addDays(1));

    QVTTransactionTableViewController table;
    table.setPrimaryAccount(checking);
    table.setVisibleLineItems(rows);
    QWidget window;
    window.resize(820, 420);
    // Given its parent before show(), the view appears together with the window. There is no
    // layout, so its geometry is set by hand.
    table.view()->setParent(&window);
    table.view()->setGeometry(window.rect());
    window.show();
    // Index 1 is one of the booked rows, which leaves the foreign and investment rows unselected
    // in the picture.
    ASSERT_TRUE(table.selectLineItems({rows.at(1)}));
    QCoreApplication::processEvents();
    for (const QVTLineItem *row : rows)
        EXPECT_GE(table.tableRowForLineItem(row), 0);
    const QString folder = QString::fromUtf8(MIRVO_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // save() returns false if the folder could not be made, so this check covers mkpath() as well.
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/register.png")));
}
