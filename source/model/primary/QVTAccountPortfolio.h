#pragma once

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>

#include <vector>

class QVTPrimaryAccount;
class QVTSecurity;

// What one investment account holds of one security: the share movements
// of its line items, each dated by its transaction.
class QVTAccountPortfolioSecurityItem
{
public:
    explicit QVTAccountPortfolioSecurityItem(QVTSecurity *security) : m_security(security) { }

    QVTSecurity *security() const { return m_security; }
    // The shares held at `date`: every movement dated before it, and those
    // dated exactly at it when `inclusive`; all movements without a date.
    mirvo::Decimal numberOfSharesOnDate(const QDateTime &date, bool inclusive) const;

    void addMovement(const QDateTime &date, const mirvo::Decimal &shares) { m_movements.push_back({date, shares}); }

private:
    struct Movement
    {
        QDateTime date;
        mirvo::Decimal shares;
    };
    QVTSecurity *m_security;
    std::vector<Movement> m_movements;
};

// The securities of one investment account, built once from its line items.
// The share counts are the plain sums of the movements; lots, sales and
// splits are the investments subsystem's own.
class QVTAccountPortfolio
{
public:
    explicit QVTAccountPortfolio(QVTPrimaryAccount *account) : m_account(account) { }

    // Builds the items from the account's ordered line items; only the first call does.
    void loadData();
    // One item per security held, by security name.
    const std::vector<QVTAccountPortfolioSecurityItem> &orderedSecurityItems() const { return m_items; }

private:
    QVTPrimaryAccount *m_account;
    std::vector<QVTAccountPortfolioSecurityItem> m_items;
    bool m_loaded = false;
};
