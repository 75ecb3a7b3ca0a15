#include "QVTRegisterSearch.h"

#include "QVTLineItemSearch.h"

QList<QVTLineItem *> QVTRegisterSearch::lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems,
                                                                      const QString &searchString)
{
    // Every term is a substring test, so a longer text finds no line item
    // that a text it contains missed; case folding keeps that true.
    const bool narrows = !m_searchString.isEmpty() && searchString.contains(m_searchString)
        && lineItems == m_searchedLineItems;
    QList<QVTLineItem *> matches =
        QVTLineItemSearch::lineItemsMatchingSearchString(narrows ? m_matches : lineItems, searchString);
    m_searchedLineItems = lineItems;
    m_searchString = searchString;
    m_matches = matches;
    return matches;
}

void QVTRegisterSearch::forget()
{
    m_searchedLineItems.clear();
    m_searchString.clear();
    m_matches.clear();
}
