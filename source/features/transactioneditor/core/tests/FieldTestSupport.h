#pragma once

// Documents for the editor's field rules: the ledger fixture's package on
// disk, transactions of a given type, securities, and the scratch-pad copy
// the editor changes while editing.
#include "LedgerTestSupport.h"

#include "QVTEditorFieldErrors.h"

#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << (text.isNull() ? std::string("(null)") : '"' + text.toStdString() + '"');
}

class FieldTest : public LedgerTest
{
protected:
    QVTTransactionType *type(const char *identifier) const
    {
        return QVTTransactionType::transactionTypeForIdentifier(QString::fromLatin1(identifier), context);
    }

    // A transaction of the account with `amount` on its line and `typeName`
    // as its type; the other line goes to `other` (uncategorised when null).
    QVTLineItem *booked(QVTPrimaryAccount *a, const char *typeName, const char *amount, QVTAccount *other = nullptr)
    {
        QVTLineItem *line = book(a, dayAt(2026, 3, ++m_day % 28 + 1), amount, other);
        line->transaction()->setTransactionType(type(typeName));
        return line;
    }

    // One security per symbol, made on first use.
    QVTSecurity *security(const char *symbol)
    {
        if (QVTSecurity *known = QVTSecurity::securityWithSymbol(QString::fromLatin1(symbol), context))
            return known;
        mirvo::Error error;
        QVTSecurity *made =
            QVTSecurity::insertNewSecurity(QString::fromLatin1(symbol) + QStringLiteral(" Fund"),
                                           QString::fromLatin1(symbol), usd, context, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // A security transaction of the investment account: the type, the
    // security, shares at a price, and the distribution (0 leaves it).
    QVTLineItem *trade(QVTPrimaryAccount *brokerage, const char *typeName, const char *shares, int distribution = 0)
    {
        QVTLineItem *line = brokerage->insertNewTransaction(dayAt(2026, 3, ++m_day % 28 + 1));
        QVTTransaction *t = line->transaction();
        t->setTransactionType(type(typeName));
        t->beginEditing();
        line->setSecurity(security("IDX"));
        if (distribution)
            line->setSecurityDistribution(distribution);
        line->setSecurityShares(D(shares));
        line->setSecurityPricePerShare(D("10"));
        t->endEditing();
        return line;
    }

    // Adds a second split line to the line item's transaction, to `other`.
    static void addSplitLine(QVTLineItem *line, QVTAccount *other, const char *amount)
    {
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        QVTLineItem *split = t->insertNewLineItem();
        split->setAccount(other);
        split->setTransactionAmount(D(amount));
        t->endEditing();
    }

    // What editing starts with: the document saved, a scratch pad kept by
    // the fixture, and the transaction deep-copied into it.
    QVTLineItem *editingCopy(QVTLineItem *original)
    {
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        std::shared_ptr<QVTAccountsPackage> pad = package->makeScratchPadAccountsPackage();
        auto *copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
        EXPECT_TRUE(copy);
        if (!copy || !QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, &error))
            return nullptr;
        m_pads.push_back(pad);
        return copy;
    }

    static mirvo::Error fieldError(QVTEditorFieldErrorCode code) { return qvtMakeEditorFieldError(code); }

private:
    std::vector<std::shared_ptr<QVTAccountsPackage>> m_pads;
    int m_day = 0;
};

namespace mirvo {
inline void PrintTo(const Error &error, std::ostream *os)
{
    *os << error.domain().toStdString() << " " << error.code();
}
} // namespace mirvo
