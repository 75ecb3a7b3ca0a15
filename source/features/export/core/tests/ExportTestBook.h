/*
 * Builds one ready-made document per object and offers short calls that add transactions, trades
 * and exchange rates to it. The constructor switches the current locale to en_US, saves the
 * package, then fills it and records the outcome in ok, which a test checks before using the
 * members. book and trade share one pattern: insert a transaction through an account, edit its
 * line items between beginEditing and endEditing, and reuse existing items before adding more. The
 * destructor puts the previous locale back.
 */
#pragma once
// A small real document for the export tests: a package saved in a
// temporary folder with USD and EUR, bank, savings, investment and euro
// accounts, categories with and without tax codes, and helpers that book
// transactions as the register does.

#include "PackageTestSupport.h"

#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "securities/QVTCurrencyExchangeRate.h"

#include "decimal/Decimal.h"
#include "locale/Locale.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>
#include <vector>

// Amounts are given as text, so a value such as 0.1 never passes through a binary floating-point
// number.
inline mirvo::Decimal Dec(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

// Midnight UTC: the tests format dates in UTC.
inline QDateTime utcDay(int year, int month, int day, int hour = 0)
{
    // The optional hour gives a moment within the day: utcDay(2025, 6, 1, 9) is 09:00 UTC.
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

// One line item for book. Members left out keep their defaults, and an empty memo or an unset
// cleared means the item is not touched there. The amount is a borrowed pointer, read only while
// booking, so a string literal will do.
struct ExportLeg
{
    QVTAccount *account = nullptr;
    const char *amount = nullptr; // transaction amount; null: left to balancing
    QString memo;
    // Three states: unset leaves the item's own value, while true and false are both written.
    std::optional<bool> cleared;
};

// The investment part of a trade. A null text clears the value, which differs from "0", a real
// zero. The distribution has no unset state and is written every time.
struct ExportSecurityLeg
{
    QVTSecurity *security = nullptr;
    const char *shares = nullptr;
    const char *price = nullptr;
    const char *commission = nullptr;
    const char *income = nullptr;
    qint32 distribution = 1;
};

class ExportTestBook
{
public:
    ExportTestBook()
    {
        // Read before the switch below, or the destructor would restore en_US. The locale is
        // shared by the whole process, and the writers take it as their default, so it has to be
        // fixed for date and number texts to be predictable.
        m_savedLocale = mirvo::Locale::current();
        mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
        package = makeDocumentPackage();
        mirvo::Error error;
        // The transaction types are set up only if the save succeeded; either failure leaves ok
        // false.
        ok = package->writeToURL(m_dir.filePath(QStringLiteral("Export.mirvodoc")), &error)
            && package->setupDefaultTransactionTypes(&error);
        context = package->managedObjectContext();
        usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                             context, nullptr);
        eur = QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), context,
                                             nullptr);
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
        savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 1, usd, nullptr);
        brokerage = package->insertNewPrimaryAccount(QStringLiteral("Brokerage"), 4, usd, nullptr);
        euros = package->insertNewPrimaryAccount(QStringLiteral("Euros"), 0, eur, nullptr);
        // The category without a tax code, so that tests can show it is left out of the tax
        // export.
        dining = package->insertNewCategoryWithFullName(QStringLiteral("Food:Dining"), true, true, nullptr);
        salary = package->insertNewCategoryWithFullName(QStringLiteral("Salary"), false, false, nullptr);
        salary->setTaxCode(QStringLiteral("521"));
        salary->setTaxable(true);
        salary->setNote(QStringLiteral("monthly pay"));
        charity = package->insertNewCategoryWithFullName(QStringLiteral("Charity"), true, false, nullptr);
        charity->setTaxCode(QStringLiteral("280"));
        acme = package->insertNewSecurity(QStringLiteral("Acme Corp"), QStringLiteral("ACME"), usd, nullptr);
        // The inserts above pass no error object, so a failed one shows up here as a null pointer.
        ok = ok && checking && savings && brokerage && euros && dining && salary && charity && acme;

    }
    ~ExportTestBook() { mirvo::Locale::setCurrent(m_savedLocale); }

    QString folder() const { return m_dir.path(); }

    // The first leg is the source account's; the others follow in order.
    QVTTransaction *book(const QDateTime &date, const QString &payee, const std::vector<ExportLeg> &legs,
                         const char *type = nullptr, QVTCurrency *currency = nullptr)
    {
        // The cast is unchecked: legs must not be empty, and the first must name a primary
        // account, not a category. Its new line item already belongs to that account, which is why
        // the loop sets accounts only from the second leg on.
        auto *source = static_cast<QVTPrimaryAccount *>(legs.front().account);
        QVTLineItem *first = source->insertNewTransaction(date);
        QVTTransaction *transaction = first->transaction();
        transaction->beginEditing();
        transaction->setTitle(payee);
        if (type)
            transaction->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        if (currency)
            transaction->setCurrency(currency);
        // Taken once, before the loop adds anything. With two items present and three legs, legs 0
        // and 1 fill the existing items and leg 2 gets a new one.
        QList<QVTLineItem *> items = transaction->orderedLineItems();
        for (size_t i = 0; i < legs.size(); ++i) {
            QVTLineItem *item = qsizetype(i) < items.size() ? items[qsizetype(i)] : transaction->insertNewLineItem();
            if (i > 0)
                item->setAccount(legs[i].account);
            if (!legs[i].memo.isEmpty())
                item->setMemo(legs[i].memo);
            // A leg without an amount is skipped here, so its value is whatever the transaction
            // works out itself.
            if (legs[i].amount)
                item->setTransactionAmount(Dec(legs[i].amount), std::nullopt, std::nullopt);
            if (legs[i].cleared)
                item->setCleared(legs[i].cleared);
        }
        transaction->endEditing();
        return transaction;
    }

    // An investment entry in the account; more legs (transfers) may follow.
    QVTLineItem *trade(QVTPrimaryAccount *account, const QDateTime &date, const char *type, const ExportSecurityLeg &leg,
                       const std::vector<ExportLeg> &others = {})
    {
        QVTLineItem *first = account->insertNewTransaction(date);
        QVTTransaction *transaction = first->transaction();
        transaction->beginEditing();
        transaction->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        first->setSecurity(leg.security);
        // Turns a null text into no value, so the setters below are called for each field whether
        // or not the test gave it.
        auto optional = [](const char *text) { return text ? std::optional<mirvo::Decimal>(Dec(text)) : std::nullopt; };
        first->setSecurityShares(optional(leg.shares));
        first->setSecurityPricePerShare(optional(leg.price));
        first->setSecurityCommission(optional(leg.commission));
        first->setSecurityIncome(optional(leg.income));
        first->setSecurityDistribution(leg.distribution);
        QList<QVTLineItem *> items = transaction->orderedLineItems();
        for (size_t i = 0; i < others.size(); ++i) {
            // Item 0 is the investment entry itself, so others[0] goes to item 1, others[1] to
            // item 2, and so on; new items are added once the existing ones run out.
            QVTLineItem *item = qsizetype(i + 1) < items.size() ? items[qsizetype(i + 1)] : transaction->insertNewLineItem();
            item->setAccount(others[i].account);
            if (others[i].amount)
                item->setTransactionAmount(Dec(others[i].amount), std::nullopt, std::nullopt);
        }
        transaction->endEditing();
        return first;
    }

    // Stores the rate in the named direction only; a test that wants the reverse stored has to add
    // it with a second call.
    void rate(const char *from, const char *to, const char *value)
    {
        QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QString::fromLatin1(from), QString::fromLatin1(to),
                                                                   Dec(value), context);
    }

    // Tests hand out package.get() as a raw pointer, so the book has to outlive what they build on
    // it.
    std::shared_ptr<QVTAccountsPackage> package;
    mirvo::ManagedObjectContext *context = nullptr;
    QVTCurrency *usd = nullptr;
    QVTCurrency *eur = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTPrimaryAccount *brokerage = nullptr;
    QVTPrimaryAccount *euros = nullptr;
    QVTCategory *dining = nullptr;
    QVTCategory *salary = nullptr;
    QVTCategory *charity = nullptr;
    QVTSecurity *acme = nullptr;
    bool ok = false;

private:
    // Deletes its folder with the book, so files a test writes under folder() must be read before
    // then.
    QTemporaryDir m_dir;
    mirvo::Locale m_savedLocale;
};
