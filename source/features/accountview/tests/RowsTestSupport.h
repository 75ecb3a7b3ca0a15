#pragma once

// Register rows of a real document for the tests of the row cell, the tick
// cell, the header view and the picture cache: the ledger fixture's package
// on disk, user defaults of the test's own, and a few kinds of line items.
#include "LedgerTestSupport.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTRegisterRowPlan.h"
#include "QVTTransactionEditorLayoutHelper.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"
#include "store/ManagedObjectContext.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << (text.isNull() ? std::string("(null)") : '"' + text.toStdString() + '"');
}

class RowsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        QVTLineItemFeatureDisplay::registerDisplayKeys();
        ASSERT_TRUE(m_defaultsDir.isValid());
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"), 1);
        brokerage = account(QStringLiteral("Brokerage"), 4);
        food = category(QStringLiteral("Food"));
        rent = category(QStringLiteral("Rent"));
        fund = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
        fund->setStringValue(QStringLiteral("name"), QStringLiteral("Index Fund"));
        fund->setStringValue(QStringLiteral("symbol"), QStringLiteral("IDX"));
        fund->setToOne(QStringLiteral("currency"), usd);
    }

    // A payment of the checking account to `other`, on a day in 2024.
    QVTLineItem *payment(const char *amount, QVTAccount *other = nullptr, const QString &payee = QStringLiteral("Grocer"))
    {
        QVTLineItem *line = book(checking, dayAt(2024, 3, 1 + m_day++ % 28), amount, other);
        line->transaction()->setTitle(payee);
        line->transaction()->setNote(QStringLiteral("weekly"));
        return line;
    }

    // A three-way split: the checking account and two categories.
    QVTLineItem *split()
    {
        QVTLineItem *line = payment("-100", food);
        QVTTransaction *transaction = line->transaction();
        transaction->beginEditing();
        QVTLineItem *third = transaction->insertNewLineItem();
        third->setAccount(rent);
        third->setTransactionAmount(D("40"));
        transaction->orderedLineItems().at(1)->setTransactionAmount(D("60"));
        transaction->endEditing();
        return line;
    }

    // A line item of the checking account in euros.
    QVTLineItem *foreignPayment()
    {
        QVTLineItem *line = payment("-30", food, QStringLiteral("Café Lyon"));
        line->transaction()->setCurrency(eur);
        return line;
    }

    // A trade of the brokerage account under the type given ("Buy", "Dividend").
    QVTLineItem *trade(const char *type, const char *shares = "10")
    {
        QVTLineItem *line = brokerage->insertNewTransaction(dayAt(2024, 3, 1 + m_day++ % 28));
        QVTTransaction *transaction = line->transaction();
        transaction->setTransactionType(QVTTransactionType::transactionTypeForIdentifier(QString::fromLatin1(type), context));
        line->setSecurity(fund);
        if (transaction->transactionType()->securitySharesRequired()) {
            line->setSecurityShares(D(shares));
            line->setSecurityPricePerShare(D("12.50"));
            line->setSecurityCommission(D("-4.95")); // a fee: its effect on cash
        } else {
            line->setSecurityIncome(D("18.20"));
        }
        return line;
    }

    // The helper a row cell has: no user defaults, the running balance shown.
    static QVTTransactionEditorLayoutHelper rowHelper()
    {
        QVTTransactionEditorLayoutHelper helper = QVTTransactionEditorLayoutHelper::withoutUserDefaults();
        helper.setShowRunningBalance(true);
        return helper;
    }

    // Every text 6 points a character wide: captions then depend on the
    // text alone, whatever fonts the machine has.
    static QVTRegisterRowPlan::Settings settingsAt(const QDateTime &now)
    {
        QVTRegisterRowPlan::Settings settings;
        settings.now = now;
        settings.textWidth = [](const QString &text, QVTRegisterRowText::Font) { return 6.0 * text.size(); };
        return settings;
    }

    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    std::unique_ptr<mirvo::UserDefaults> defaults;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTPrimaryAccount *brokerage = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *rent = nullptr;
    QVTSecurity *fund = nullptr;

private:
    QTemporaryDir m_defaultsDir;
    int m_day = 0;
};

// The grey a stroke of the given white level leaves on white, within the
// rounding of antialiasing.
inline bool isGrey(QRgb pixel, double white)
{
    const int level = qRound(white * 255);
    return qAbs(qRed(pixel) - level) <= 2 && qAbs(qGreen(pixel) - level) <= 2 && qAbs(qBlue(pixel) - level) <= 2;
}

// The hatch's orange, alone or under antialiasing.
inline bool isOrange(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 140 && qGreen(pixel) < 235 && qBlue(pixel) < 150
        && qRed(pixel) - qBlue(pixel) > 80;
}
