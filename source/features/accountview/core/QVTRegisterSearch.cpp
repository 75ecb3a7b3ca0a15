#include "QVTRegisterSearch.h"

#include "QVTLineItemSearch.h"

#include <algorithm>

namespace {

// Amounts are written with digits; a text without any is answered as well
// without the register's amount texts, which are not worth writing for it.
bool mayBeAmount(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

QList<QVTLineItem *> QVTRegisterSearch::lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems,
                                                                      const QString &searchString)
{
    // Every term is a substring test, so a longer text finds no line item
    // that a text it contains missed; case folding keeps that true.
    const bool narrows = !m_searchString.isEmpty() && searchString.contains(m_searchString)
        && lineItems == m_searchedLineItems;
    QList<QVTLineItem *> matches;
    if (narrows)
        matches = QVTLineItemSearch::lineItemsMatchingSearchString(m_matches, searchString);
    else if (mayBeAmount(searchString))
        matches = QVTLineItemSearch::lineItemsMatchingSearchString(lineItems, searchString, amountTextsOf(lineItems));
    else
        matches = QVTLineItemSearch::lineItemsMatchingSearchString(lineItems, searchString);
    m_searchedLineItems = lineItems;
    m_searchString = searchString;
    m_matches = matches;
    return matches;
}

void QVTRegisterSearch::writeAmountTexts(const QList<QVTLineItem *> &lineItems, qsizetype rowCount)
{
    // Rows are the line items in order: another register starts afresh.
    if (lineItems != m_writtenLineItems) {
        m_amountTexts.clear();
        m_writtenLineItems = lineItems;
    }
    const qsizetype written = m_amountTexts.rowCount();
    rowCount = std::min(rowCount, lineItems.size());
    if (rowCount > written)
        QVTLineItemSearch::writeAmountTexts(lineItems.mid(written, rowCount - written), m_amountTexts);
}

const QVTRegisterAmountTexts &QVTRegisterSearch::amountTextsOf(const QList<QVTLineItem *> &lineItems)
{
    writeAmountTexts(lineItems, lineItems.size());
    return m_amountTexts;
}

void QVTRegisterSearch::forget()
{
    m_searchedLineItems.clear();
    m_searchString.clear();
    m_matches.clear();
    m_writtenLineItems.clear();
    m_amountTexts.clear();
}
