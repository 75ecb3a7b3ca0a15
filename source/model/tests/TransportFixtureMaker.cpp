// Writes the document that the transport cross-check pastes into:
// transport_fixture <folder>. Prints the unique ids of its transactions as JSON.
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>

namespace {

// Building the number from text keeps a value such as 0.9 exact, with no detour through a binary
// double.
mirvo::Decimal dec(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

// Noon UTC keeps the calendar day the same in zones less than twelve hours away from UTC, and the
// fixed month keeps the dates equal from run to run.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 4, d), QTime(12, 0), QTimeZone::utc());
}

} // namespace

// Builds the document in dependency order: types, currencies, accounts and categories, then two
// transactions. Returns 2 for wrong usage and 1 for a reported failure. Messages go to stderr, so
// stdout carries just the JSON.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: transport_fixture <folder>\n");
        return 2;
    }
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    // The short circuit means the types are set up after a successful write alone, and the error
    // printed belongs to whichever step failed.
    if (!package->writeToURL(QString::fromLocal8Bit(argv[1]), &error) || !package->setupDefaultTransactionTypes(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    QVTCurrency *usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
    QVTCurrency *eur = package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
    QVTPrimaryAccount *checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
    package->insertNewPrimaryAccount(QStringLiteral("Savings"), 1, usd, &error);
    QVTPrimaryAccount *euros = package->insertNewPrimaryAccount(QStringLiteral("Euro Savings"), 1, eur, &error);
    package->insertNewPrimaryAccount(QStringLiteral("Brokerage"), 4, eur, &error);
    QVTCategory *repairs = package->insertNewCategoryWithFullName(QStringLiteral("Home:Repairs"), true, true, &error);
    QVTCategory *food = package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, &error);
    // The transactions below are built from these four, so a null one has to stop the program
    // here.
    if (!checking || !euros || !repairs || !food) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    repairs->setTaxable(true);
    repairs->setTaxCode(QStringLiteral("T-44"));
    repairs->setNote(QStringLiteral("roof"));

    // The call returns the checking side of a new transaction; the opposite side is reached below
    // as the last of its siblings.
    QVTLineItem *split = checking->insertNewTransaction(day(2));
    QVTTransaction *t = split->transaction();
    t->beginEditing();
    t->setTitle(QStringLiteral("Hardware Café"));
    t->setNote(QStringLiteral("spring"));
    t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("POS")));
    QVTLineItem *tiles = split->orderedSiblingLineItems().last();
    tiles->setAccount(repairs);
    tiles->setTransactionAmount(dec("30"));
    tiles->setMemo(QStringLiteral("tiles"));
    // A third line item turns the transaction into a split: 30 for repairs and 10 for food stand
    // against -40 on checking.
    QVTLineItem *lunch = t->insertNewLineItem();
    lunch->setAccount(food);
    lunch->setTransactionAmount(dec("10"));
    split->setTransactionAmount(dec("-40"));
    t->endEditing();

    QVTLineItem *transfer = checking->insertNewTransaction(day(3));
    QVTTransaction *x = transfer->transaction();
    x->beginEditing();
    x->setTitle(QStringLiteral("To euros"));
    QVTLineItem *euroSide = transfer->orderedSiblingLineItems().last();
    euroSide->setAccount(euros);
    // This account is in EUR and checking is in USD, so a second value, 0.9, goes with the amount
    // of 100 that faces -100 on checking.
    euroSide->setTransactionAmount(dec("100"), dec("0.9"), std::nullopt);
    transfer->setTransactionAmount(dec("-100"));
    x->endEditing();

    // The ids are printed after a successful save, so a caller that gets JSON also has the
    // transactions on disk.
    if (!package->save(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    // Both ids must be read before the reset below, as t and x are raw pointers to objects
    // obtained through the package.
    std::printf("{\"split\":\"%s\",\"transfer\":\"%s\"}\n", qPrintable(t->uniqueID()), qPrintable(x->uniqueID()));
    package.reset();
    // The program never enters exec(), so events already posted have to be run here.
    QCoreApplication::processEvents();
    return 0;
}
