#pragma once

#include "QVTRegisterAmountTexts.h"

#include <QList>
#include <QString>

class QVTLineItem;

// The search of one register as its text is typed: a text that holds the
// last one searched can only match line items that the last one matched,
// so only those are looked at again. A text that may be an amount reads
// the register's amount texts, written once for its line items. Forget()
// drops what was found and written when the line items may have changed in
// any way (any change of their context).
class QVTRegisterSearch
{
public:
    QList<QVTLineItem *> lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems,
                                                       const QString &searchString);
    void forget();

    // Writes the amount texts of the register's first rowCount line items,
    // after those written already, so that a search of digits finds them
    // ready; the search writes what is left itself.
    void writeAmountTexts(const QList<QVTLineItem *> &lineItems, qsizetype rowCount);
    qsizetype amountRowsWritten() const { return m_amountTexts.rowCount(); }

private:
    const QVTRegisterAmountTexts &amountTextsOf(const QList<QVTLineItem *> &lineItems);

    QList<QVTLineItem *> m_searchedLineItems;
    QString m_searchString;
    QList<QVTLineItem *> m_matches;
    QList<QVTLineItem *> m_writtenLineItems;
    QVTRegisterAmountTexts m_amountTexts;
};
