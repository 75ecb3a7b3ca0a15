#pragma once

// Documents for the tests of the register's display keys: the ledger
// fixture's package on disk, with a category tree and a few helpers.
#include "LedgerTestSupport.h"

#include "QVTLineItemFeatureDisplay.h"

#include "primary/QVTAccountModelErrors.h"

#include <initializer_list>
#include <utility>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << (text.isNull() ? std::string("(null)") : '"' + text.toStdString() + '"');
}

namespace mirvo {
inline void PrintTo(const Error &error, std::ostream *os)
{
    *os << error.domain().toStdString() << " " << error.code();
}
} // namespace mirvo

class DisplayTest : public LedgerTest
{
protected:
    using OptionalDecimal = QVTLineItem::OptionalDecimal;
    using Leg = std::pair<QVTAccount *, const char *>;

    void SetUp() override
    {
        LedgerTest::SetUp();
        QVTLineItemFeatureDisplay::registerDisplayKeys();
    }

    // A category under `parent` (top level when null), made through the model.
    QVTCategory *categoryNamed(const QString &name, QVTCategory *parent = nullptr)
    {
        mirvo::Error error;
        QVTCategory *made = QVTCategory::insertNewCategory(name, parent, context, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // A transaction of `source` whose line there has `amount`; the other
    // legs take the accounts and transaction amounts given, in that order
    // (they should sum with `amount` to zero, so that balancing leaves them
    // as given). Without legs the other line item stays uncategorised.
    QVTLineItem *transactionOf(QVTPrimaryAccount *source, const char *amount, std::initializer_list<Leg> legs)
    {
        QVTLineItem *line = source->insertNewTransaction(dayAt(2024, 4, ++m_day % 28 + 1));
        QVTTransaction *transaction = line->transaction();
        transaction->beginEditing();
        QList<QVTLineItem *> others = line->orderedSiblingLineItems();
        while (others.size() < qsizetype(legs.size()))
            others.append(transaction->insertNewLineItem());
        // Line items made within one millisecond would fall into unique-id
        // order; later creation times keep the order given.
        const QDateTime created = line->creationTime();
        for (qsizetype i = 0; i < others.size(); ++i)
            others[i]->setDateValue(QStringLiteral("creationTime"), created.addMSecs(i + 1));
        line->setTransactionAmount(D(amount));
        qsizetype index = 0;
        for (const Leg &leg : legs) {
            others[index]->setAccount(leg.first);
            others[index]->setTransactionAmount(D(leg.second));
            ++index;
        }
        transaction->endEditing();
        return line;
    }

    static QVTLineItem *otherLineItem(const QVTLineItem *lineItem)
    {
        const QList<QVTLineItem *> others = lineItem->orderedSiblingLineItems();
        return others.isEmpty() ? nullptr : others.first();
    }

    static mirvo::Error internalError(int code) { return qvtMakeInternalError(code); }

private:
    int m_day = 0;
};
