/*
 * Sorts line items by security, passing each to the one item kept for its security, created on
 * first sight. m_items owns the items in order of first appearance and m_itemsBySecurity finds
 * them by pointer, so the two must change together. Line items count in the order they are handed
 * in.
 */
#include "QVTAccountPortfolio.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

#include <algorithm>

void QVTAccountPortfolio::loadData()
{
    if (!m_items.empty() || !m_account)
        return;
    processLineItems(m_account->orderedLineItems());
}

void QVTAccountPortfolio::processLineItems(const QList<QVTLineItem *> &lineItems)
{
    for (QVTLineItem *lineItem : lineItems)
        processLineItem(lineItem);
}

void QVTAccountPortfolio::processLineItem(QVTLineItem *lineItem)
{
    if (QVTSecurity *security = lineItem ? lineItem->security() : nullptr)
        securityItemForSecutiry(security)->processLineItem(lineItem);
}

QVTPortfolioSecurityItem *QVTAccountPortfolio::securityItemForSecutiry(QVTSecurity *security)
{
    if (QVTPortfolioSecurityItem *item = m_itemsBySecurity.value(security))
        return item;
    // Held by pointer, so addresses in the hash and with callers survive growth of the vector.
    m_items.push_back(std::make_unique<QVTPortfolioSecurityItem>(security, this));
    QVTPortfolioSecurityItem *item = m_items.back().get();
    m_itemsBySecurity.insert(security, item);
    return item;
}

QList<QVTPortfolioSecurityItem *> QVTAccountPortfolio::orderedSecurityItems() const
{
    QList<QVTPortfolioSecurityItem *> items;
    items.reserve(qsizetype(m_items.size()));
    for (const auto &item : m_items)
        items.append(item.get());
    // Stable, so securities with equal names keep their order of first appearance.
    std::stable_sort(items.begin(), items.end(), [](const QVTPortfolioSecurityItem *a, const QVTPortfolioSecurityItem *b) {
        return a->security()->name() < b->security()->name();
    });
    return items;
}
