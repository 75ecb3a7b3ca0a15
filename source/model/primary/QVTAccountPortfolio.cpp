/*
 * Adds up, per security, the share movements of one account's line items and answers how many
 * shares were held on a date. One pass over the ordered line items groups the movements into one
 * item per security, and the items are then sorted by security name.
 */
#include "primary/QVTAccountPortfolio.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include <QHash>

#include <algorithm>

using namespace mirvo;

// Movements of +10 on 1 May and -4 on 3 May give 10 for 3 May exclusive and 6 inclusive.
Decimal QVTAccountPortfolioSecurityItem::numberOfSharesOnDate(const QDateTime &date, bool inclusive) const
{
    Decimal shares;
    for (const Movement &movement : m_movements) {
        const bool counts = !date.isValid() || movement.date < date || (inclusive && movement.date == date);
        if (counts)
            shares += movement.shares;
    }
    return shares;
}

void QVTAccountPortfolio::loadData()
{
    if (m_loaded || !m_account)
        return;
    m_loaded = true;
    // Keeps positions, not pointers, because m_items may reallocate while it grows.
    QHash<QVTSecurity *, qsizetype> itemIndex;
    for (QVTLineItem *lineItem : m_account->orderedLineItems()) {
        QVTSecurity *security = lineItem->security();
        const std::optional<Decimal> shares = lineItem->securityShares();
        if (!security || !shares || shares->isNaN())
            continue;
        auto found = itemIndex.constFind(security);
        if (found == itemIndex.constEnd()) {
            found = itemIndex.insert(security, qsizetype(m_items.size()));
            m_items.emplace_back(security);
        }
        const QVTTransaction *transaction = lineItem->transaction();
        m_items[size_t(*found)].addMovement(transaction ? transaction->date() : QDateTime(), *shares);
    }
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto &a, const auto &b) {
        return a.security()->name() < b.security()->name();
    });
}
