/*
 * Shared base for tests that need a real ledger document. The LedgerTest fixture writes a package
 * into a temporary directory, loads the default transaction types and adds two currencies, after
 * which its helpers insert accounts, categories and transactions straight into the package's
 * object context. SetUp has to finish before a helper is called, since they all rely on that
 * context and fall back on its dollar currency. The free functions build exact decimals and fixed
 * UTC dates, flatten a transaction to text for comparison and capture assertion failures on the
 * current thread.
 */
#pragma once

// Documents with accounts, categories and transactions for the ledger tests.
#include "PackageTestSupport.h"

#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFAssertionHandler.h"
#include "decimal/Decimal.h"

#include <QTimeZone>

#include <string>
#include <vector>

namespace mirvo {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Decimal. With it a failed comparison prints the number instead of raw bytes.
inline void PrintTo(const Decimal &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}
} // namespace mirvo

// Takes text rather than a double, so that a value such as 10.005 arrives exactly and rounding
// tests start from the digits they name.
inline mirvo::Decimal D(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

// Fixed to UTC so that results do not depend on the time zone of the machine. The hour must be 0
// to 23, or the QTime is invalid.
inline QDateTime dayAt(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

// Collects failed assertions on this thread instead of reporting them.
class AssertionRecorder : public QVTFAssertionHandler
{
public:
    // Takes effect for the recorder's whole scope. The destructor installs null rather than an
    // earlier handler, so keep one recorder per thread at a time.
    AssertionRecorder() { setCurrentThreadHandler(this); }
    ~AssertionRecorder() override { setCurrentThreadHandler(nullptr); }
    void handleFailure(const QString &assertion, const QString &) override { failures.append(assertion); }
    QStringList failures;
};

// Everything a transaction stores, as text, accounts by name: its own
// fields, then each line item in order. For comparing two ways of making it.
inline std::vector<std::string> describeTransaction(const QVTTransaction &t)
{
    std::vector<std::string> made;
    auto add = [&](const QStringList &fields) { made.push_back(fields.join(QLatin1Char('|')).toStdString()); };
    // Absent values get words of their own, so a missing check number or currency cannot compare
    // equal to an empty or zero one. The editing count is reduced to open or closed.
    add({t.title(), t.note(), t.transactionType() ? t.transactionType()->identifier() : QString(),
         t.date().toString(Qt::ISODateWithMs), t.checkNumber() ? QString::number(*t.checkNumber()) : QStringLiteral("no number"),
         t.currency() ? t.currency()->code() : QStringLiteral("no currency"),
         t.editingCount() == 0 ? QStringLiteral("closed") : QStringLiteral("editing")});
    // The order of the lines is part of the result: two transactions with the same lines in
    // another order compare as different.
    for (const QVTLineItem *line : t.orderedLineItems())
        add({line->account() ? line->account()->name() : QStringLiteral("no account"), line->transactionAmount().toString(),
             line->exchangeRate() ? line->exchangeRate()->toString() : QStringLiteral("no rate"),
             line->memo().isNull() ? QStringLiteral("no memo") : QStringLiteral("memo ") + line->memo(),
             line->cleared() ? QString::number(*line->cleared()) : QStringLiteral("not cleared")});
    return made;
}

class LedgerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        package = makeDocumentPackage();
        mirvo::Error error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use the
        // members without checking them.
        ASSERT_TRUE(package->writeToURL(m_dir.filePath(QStringLiteral("Ledger.mirvodoc")), &error))
            << error.localizedDescription().toStdString();
        ASSERT_TRUE(package->setupDefaultTransactionTypes(&error));
        context = package->managedObjectContext();
        usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                             context, nullptr);
        eur = QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), context,
                                             nullptr);
        ASSERT_TRUE(usd && eur);
    }

    QString documentPath() const { return m_dir.filePath(QStringLiteral("Ledger.mirvodoc")); }

    // A null currency means dollars. The fields are set directly on the new object, so name rules
    // that a package insert would apply are not consulted here.
    QVTPrimaryAccount *account(const QString &name, qint32 type = 0, QVTCurrency *currency = nullptr)
    {
        auto *a = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        a->setStringValue(QStringLiteral("name"), name);
        a->setStringValue(QStringLiteral("fullName"), name);
        a->setIntegerValue(QStringLiteral("type"), type);
        a->setToOne(QStringLiteral("currency"), currency ? currency : usd);
        a->setBoolValue(QStringLiteral("includeInTotal"), true);
        a->markAsCreated();
        // Passes a null date, so no particular day limits the recalculation.
        a->setNeedsBalanceRecalcForDate(QDateTime());
        return a;
    }

    QVTCategory *category(const QString &name)
    {
        auto *c = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
        c->setStringValue(QStringLiteral("name"), name);
        c->setStringValue(QStringLiteral("fullName"), name);
        c->markAsCreated();
        return c;
    }

    // A transaction of the account with the amount on its line; the other
    // line goes to `other` (uncategorised when null) and balances.
    QVTLineItem *book(QVTPrimaryAccount *a, const QDateTime &date, const char *amount, QVTAccount *other = nullptr)
    {
        // The returned line belongs to the account itself. The transaction already has a second
        // line at index 1, which is the one handed to the other account. Both changes sit between
        // beginEditing and endEditing, which must stay paired.
        QVTLineItem *line = a->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        line->setTransactionAmount(D(amount));
        if (other)
            t->orderedLineItems().at(1)->setAccount(other);
        t->endEditing();
        return line;
    }

    // Keeps the optionals as they are, so a line without a running balance stays distinct from one
    // whose balance is zero.
    static QList<std::optional<mirvo::Decimal>> runningBalances(const QList<QVTLineItem *> &lineItems)
    {
        QList<std::optional<mirvo::Decimal>> balances;
        for (const QVTLineItem *l : lineItems)
            balances.append(l->runningBalance());
        return balances;
    }

    std::shared_ptr<QVTAccountsPackage> package;
    // Borrowed from the package, as are the currencies below; none of them may be used once the
    // package is gone.
    mirvo::ManagedObjectContext *context = nullptr;
    QVTCurrency *usd = nullptr;
    QVTCurrency *eur = nullptr;

private:
    QTemporaryDir m_dir;
};
