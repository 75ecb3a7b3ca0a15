#pragma once

// Documents with accounts, categories and transactions for the ledger tests.
#include "PackageTestSupport.h"

#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFAssertionHandler.h"
#include "decimal/Decimal.h"

#include <QTimeZone>

namespace mirvo {
inline void PrintTo(const Decimal &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}
} // namespace mirvo

inline mirvo::Decimal D(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

inline QDateTime dayAt(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

// Collects failed assertions on this thread instead of reporting them.
class AssertionRecorder : public QVTFAssertionHandler
{
public:
    AssertionRecorder() { setCurrentThreadHandler(this); }
    ~AssertionRecorder() override { setCurrentThreadHandler(nullptr); }
    void handleFailure(const QString &assertion, const QString &) override { failures.append(assertion); }
    QStringList failures;
};

class LedgerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        package = makeDocumentPackage();
        mirvo::Error error;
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

    QVTPrimaryAccount *account(const QString &name, qint32 type = 0, QVTCurrency *currency = nullptr)
    {
        auto *a = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        a->setStringValue(QStringLiteral("name"), name);
        a->setStringValue(QStringLiteral("fullName"), name);
        a->setIntegerValue(QStringLiteral("type"), type);
        a->setToOne(QStringLiteral("currency"), currency ? currency : usd);
        a->setBoolValue(QStringLiteral("includeInTotal"), true);
        a->markAsCreated();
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
        QVTLineItem *line = a->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        line->setTransactionAmount(D(amount));
        if (other)
            t->orderedLineItems().at(1)->setAccount(other);
        t->endEditing();
        return line;
    }

    static QList<std::optional<mirvo::Decimal>> runningBalances(const QList<QVTLineItem *> &lineItems)
    {
        QList<std::optional<mirvo::Decimal>> balances;
        for (const QVTLineItem *l : lineItems)
            balances.append(l->runningBalance());
        return balances;
    }

    std::shared_ptr<QVTAccountsPackage> package;
    mirvo::ManagedObjectContext *context = nullptr;
    QVTCurrency *usd = nullptr;
    QVTCurrency *eur = nullptr;

private:
    QTemporaryDir m_dir;
};
