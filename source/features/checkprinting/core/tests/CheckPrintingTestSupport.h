/*
 * Supplies the check printing tests with their input: paths into the test data folder, and an
 * accounts package kept in a temporary folder. Building a CheckDocument adds the feature packages,
 * writes the package and only then inserts the currency and two accounts. After that, pay() books
 * transactions through the same object context.
 */
#pragma once
// A document of the shape checks are printed from, for the check printing tests.

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "locale/Locale.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

inline QString checkPrintingTestData(const char *name)
{
    return QDir(QStringLiteral(MIRVO_TESTDATA_DIR "/checkprinting")).filePath(QLatin1String(name));
}

// A saved document with a checking account (bank number, routing number,
// bank name) and a helper that books payments from it.
class CheckDocument
{
public:
    CheckDocument()
    {
        m_package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            m_package->addFeaturePackage(feature);
        // Runs before the currency and the accounts go in, and the constructor does not write
        // again after adding them.
        m_package->writeToURL(m_dir.filePath(QStringLiteral("Checks")), nullptr);
        m_usd = m_package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                             nullptr);
        checking = m_package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, m_usd, nullptr);
        checking->setBankAccountNumber(QStringLiteral("123456789"));
        checking->setBankRoutingNumber(QStringLiteral("011000015"));
        checking->setBankName(QStringLiteral("first vermont bank"));
        // Gets none of the bank details set on the other account, so a test can see how a check
        // copes without them.
        bare = m_package->insertNewPrimaryAccount(QStringLiteral("Cash"), 0, m_usd, nullptr);
    }

    // The date is fixed at noon UTC, so results do not depend on the machine's clock or time zone.
    // Leaving out checkNumber sets nullopt, which is not the same as number 0.
    QVTLineItem *pay(QVTPrimaryAccount *account, const char *amount, const QString &payee,
                     std::optional<qint64> checkNumber = std::nullopt, const QString &memo = QString())
    {
        QVTLineItem *item = QVTTransaction::insertNewTransactionWithPrimaryAcccount(
            account, QDateTime(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc()), m_package->managedObjectContext());
        QVTTransaction *transaction = item->transaction();
        transaction->setTitle(payee);
        transaction->setNote(memo);
        transaction->setCheckNumber(checkNumber);
        item->setAccountAmount(mirvo::Decimal::fromString(QString::fromLatin1(amount)));
        return item;
    }

    QVTAccountsPackage *package() const { return m_package.get(); }
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *bare = nullptr;

private:
    // Declared before m_package and so destroyed after it: the folder still exists while the
    // package reference is released.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
    QVTCurrency *m_usd = nullptr;
};
