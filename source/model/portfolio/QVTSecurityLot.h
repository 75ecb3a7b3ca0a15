#pragma once

#include "calendar/Calendar.h"
#include "calendar/DateComponents.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class QVTPortfolioSecurityItem;
class QVTLineItem;
class QVTSecurityLot;
class QVTSecurityLotSale;
class QVTSecurityLotSplit;

// What happens to a lot after it opens: a sale (type 0) closes shares, a
// split (type 1) adds or removes them. Dated by its transaction.
class QVTSecurityLotItem
{
public:
    QVTSecurityLotItem(const QDateTime &itemDate, QVTSecurityLot *lot) : m_itemDate(itemDate), m_securityLot(lot) {}
    virtual ~QVTSecurityLotItem() = default;

    const QDateTime &itemDate() const { return m_itemDate; }
    QVTSecurityLot *securityLot() const { return m_securityLot; }
    QVTLineItem *lineItem() const { return m_lineItem; }
    void setLineItem(QVTLineItem *lineItem) { m_lineItem = lineItem; }

    // 0 for a sale, 1 for a split; the base reports an assertion and answers 0.
    virtual int securityLotItemType() const;

private:
    QDateTime m_itemDate;
    QVTSecurityLot *m_securityLot;
    QVTLineItem *m_lineItem = nullptr;
};

// Shares closed out of a lot. Signs follow the account's cash and position:
// selling long shares has negative sold shares and positive proceeds.
class QVTSecurityLotSale : public QVTSecurityLotItem
{
public:
    static constexpr int kItemType = 0;

    QVTSecurityLotSale(const QDateTime &saleDate, QVTSecurityLot *lot) : QVTSecurityLotItem(saleDate, lot) {}

    int securityLotItemType() const override { return kItemType; }
    const QDateTime &saleDate() const { return itemDate(); }

    std::optional<mirvo::Decimal> grossProceeds() const { return m_grossProceeds; }
    void setGrossProceeds(const std::optional<mirvo::Decimal> &proceeds) { m_grossProceeds = proceeds; }
    std::optional<mirvo::Decimal> commission() const { return m_commission; }
    void setCommission(const std::optional<mirvo::Decimal> &commission) { m_commission = commission; }
    std::optional<mirvo::Decimal> numberOfSoldShares() const { return m_numberOfSoldShares; }
    void setNumberOfSoldShares(const std::optional<mirvo::Decimal> &shares) { m_numberOfSoldShares = shares; }

    // Gross proceeds (zero when empty) plus the commission when set.
    mirvo::Decimal netProceeds() const;
    // The part of the lot's cost this sale carries.
    mirvo::Decimal costBasis() const;
    mirvo::Decimal realizedCapitalGainsFromDate(const std::optional<QDateTime> &fromDate,
                                                const std::optional<QDateTime> &toDate,
                                                const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                const std::optional<mirvo::DateComponents> &after,
                                                const mirvo::Calendar &calendar) const;

private:
    std::optional<mirvo::Decimal> m_grossProceeds;
    std::optional<mirvo::Decimal> m_commission;
    std::optional<mirvo::Decimal> m_numberOfSoldShares;
};

// Shares added to a lot (negative: removed) by a split.
class QVTSecurityLotSplit : public QVTSecurityLotItem
{
public:
    static constexpr int kItemType = 1;

    QVTSecurityLotSplit(const QDateTime &splitDate, QVTSecurityLot *lot) : QVTSecurityLotItem(splitDate, lot) {}

    int securityLotItemType() const override { return kItemType; }
    const QDateTime &splitDate() const { return itemDate(); }

    std::optional<mirvo::Decimal> shareAdjustment() const { return m_shareAdjustment; }
    void setShareAdjustment(const std::optional<mirvo::Decimal> &adjustment) { m_shareAdjustment = adjustment; }

private:
    std::optional<mirvo::Decimal> m_shareAdjustment;
};

// A block of shares opened by one line item at one date and cost, with the
// sales and splits that followed, in date order. Rebuilt from the line
// items whenever a portfolio is made; never stored. Nothing is cached:
// every query walks the items, which are few.
//
// Queries at a date D count what happened before D, and at D itself when
// `inclusive`; no date counts everything. A lot not yet opened at D holds
// nothing.
class QVTSecurityLot
{
public:
    QVTSecurityLot(const QDateTime &purchaseDate, QVTPortfolioSecurityItem *secuirtyItem)
        : m_purchaseDate(purchaseDate), m_secuirtyItem(secuirtyItem)
    {
    }
    QVTSecurityLot(const QVTSecurityLot &) = delete;
    QVTSecurityLot &operator=(const QVTSecurityLot &) = delete;

    const QDateTime &purchaseDate() const { return m_purchaseDate; }
    QVTPortfolioSecurityItem *secuirtyItem() const { return m_secuirtyItem; }
    QVTLineItem *lineItem() const { return m_lineItem; }
    void setLineItem(QVTLineItem *lineItem) { m_lineItem = lineItem; }

    std::optional<mirvo::Decimal> shareCost() const { return m_shareCost; }
    void setShareCost(const std::optional<mirvo::Decimal> &cost) { m_shareCost = cost; }
    std::optional<mirvo::Decimal> commission() const { return m_commission; }
    void setCommission(const std::optional<mirvo::Decimal> &commission) { m_commission = commission; }
    std::optional<mirvo::Decimal> numberOfPurchasedShares() const { return m_numberOfPurchasedShares; }
    void setNumberOfPurchasedShares(const std::optional<mirvo::Decimal> &shares) { m_numberOfPurchasedShares = shares; }

    // Share cost (zero when empty) plus the commission when set.
    mirvo::Decimal costBasis() const;

    mirvo::Decimal numberOfSharesOnDate(const std::optional<QDateTime> &date, bool inclusive) const;
    mirvo::Decimal adjustedPurchasedSharesOnDate(const std::optional<QDateTime> &date, bool inclusive) const;
    mirvo::Decimal costBasisOnDate(const std::optional<QDateTime> &date, bool inclusive) const;
    // The sale's shares at the per-share cost in force at its place among
    // the items; zero for a sale of another lot.
    mirvo::Decimal costBasisAttributedToSale(const QVTSecurityLotSale *sale) const;

    // Net proceeds less the cost carried, when the sale falls in
    // [fromDate, toDate) and the purchase in the holding window made from
    // the sale's date ([sale + after, sale + acquiredBefore)); else zero.
    mirvo::Decimal realizedCapitalGainForSale(const QVTSecurityLotSale *sale, const std::optional<QDateTime> &fromDate,
                                              const std::optional<QDateTime> &toDate,
                                              const std::optional<mirvo::DateComponents> &acquiredBefore,
                                              const std::optional<mirvo::DateComponents> &after,
                                              const mirvo::Calendar &calendar) const;
    mirvo::Decimal realizedCapitalGainsFromDate(const std::optional<QDateTime> &fromDate,
                                                const std::optional<QDateTime> &toDate,
                                                const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                const std::optional<mirvo::DateComponents> &after,
                                                const mirvo::Calendar &calendar) const;
    // Market value at the price less the remaining cost, at the date
    // inclusive, for a lot whose purchase is in the window made from it.
    mirvo::Decimal unrealizedCapitalGainsOnDate(const QDateTime &date, const mirvo::Decimal &price,
                                                const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                const std::optional<mirvo::DateComponents> &after,
                                                const mirvo::Calendar &calendar) const;

    // Insert in date order; an item dated like earlier ones goes after them.
    QVTSecurityLotSale *addSale(std::unique_ptr<QVTSecurityLotSale> sale);
    QVTSecurityLotSplit *addSplit(std::unique_ptr<QVTSecurityLotSplit> split);

    QList<QVTSecurityLotSale *> sales() const;
    QList<QVTSecurityLotSplit *> splits() const;
    QList<QVTSecurityLotItem *> itemsOfType(int type) const;

private:
    void addItem(std::unique_ptr<QVTSecurityLotItem> item);
    bool existsOnDate(const std::optional<QDateTime> &date, bool inclusive) const;
    bool ownsItem(const QVTSecurityLotItem *item) const;

    QDateTime m_purchaseDate;
    QVTPortfolioSecurityItem *m_secuirtyItem;
    QVTLineItem *m_lineItem = nullptr;
    std::optional<mirvo::Decimal> m_shareCost;
    std::optional<mirvo::Decimal> m_commission;
    std::optional<mirvo::Decimal> m_numberOfPurchasedShares;
    std::vector<std::unique_ptr<QVTSecurityLotItem>> m_items;
};

// YES when the date lies in [start, end); a missing side is open.
bool qvtDateOccurrsBetweenStartDate(const QDateTime &date, const std::optional<QDateTime> &startDate,
                                    const std::optional<QDateTime> &endDate);
