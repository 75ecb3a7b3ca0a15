#pragma once

#include "primary/QVTModelObject.h"

#include "base/QVTFCalendarInterval.h"
#include "core/Error.h"

#include <QImage>
#include <QList>

class QVTBudgetSnapshot;
class QVTCurrency;

// An envelope budget: a name, the currency its figures are shown in, and
// its dated snapshots, of which the last is the one shown and edited.
class QVTBudget : public QVTModelObject
{
public:
    // The picture of a budget's row in lists and menus.
    static QImage imageForBudget();

    QString name() const { return stringValue(QStringLiteral("name")); }
    void setName(const QString &name) { setStringValue(QStringLiteral("name"), name); }
    QString currencyID() const { return stringValue(QStringLiteral("currencyID")); }
    void setCurrencyID(const QString &currencyID) { setStringValue(QStringLiteral("currencyID"), currencyID); }
    // The package's currency of `currencyID`, looked up once per id.
    QVTCurrency *currency() const;

    QList<QVTBudgetSnapshot *> budgetSnapshots() const;
    // By start date, oldest first (a snapshot without one first).
    QList<QVTBudgetSnapshot *> orderedBudgetSanpshots() const;
    // The latest snapshot; null for a budget without any.
    QVTBudgetSnapshot *currentSnapShot() const;
    // A snapshot of this budget in its context with the period and start
    // date. The error place is never set.
    QVTBudgetSnapshot *insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalType period, const QDateTime &startDate,
                                                         mirvo::Error *error = nullptr);

    // Whether the name has characters besides white space; the name is kept untrimmed.
    bool validateName(const QString &name, mirvo::Error *error) const;

    QVariant valueForKey(const QString &key) const override;
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;

private:
    mutable QString m_cachedCurrencyID;
    mutable QVTCurrency *m_cachedCurrency = nullptr;
};
