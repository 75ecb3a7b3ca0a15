#pragma once

#include "QVTPortfolioSecurityItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QVTLineItem;
class QVTPrimaryAccount;
class QVTSecurity;

// What an account holds, what it cost, what was sold and what it earned,
// worked out by replaying its line items in register order. Nothing is
// stored and later edits are not seen: make a portfolio per computation,
// on the thread that owns the account's context.
class QVTAccountPortfolio
{
public:
    explicit QVTAccountPortfolio(QVTPrimaryAccount *account) : m_account(account) {}
    QVTAccountPortfolio(const QVTAccountPortfolio &) = delete;
    QVTAccountPortfolio &operator=(const QVTAccountPortfolio &) = delete;

    QVTPrimaryAccount *account() const { return m_account; }

    // Replays the account's ordered line items once; a portfolio that found
    // a security already does nothing.
    void loadData();
    void processLineItems(const QList<QVTLineItem *> &lineItems);
    // Line items without a security are passed over.
    void processLineItem(QVTLineItem *lineItem);
    QVTPortfolioSecurityItem *securityItemForSecutiry(QVTSecurity *security);

    // By the securities' names, compared case-sensitively; empty until a
    // line item with a security was processed.
    QList<QVTPortfolioSecurityItem *> orderedSecurityItems() const;

private:
    QVTPrimaryAccount *m_account;
    std::vector<std::unique_ptr<QVTPortfolioSecurityItem>> m_items;
    // By object rather than by unique id: a security not yet given an id
    // must not share an item with another.
    QHash<const QVTSecurity *, QVTPortfolioSecurityItem *> m_itemsBySecurity;
};
