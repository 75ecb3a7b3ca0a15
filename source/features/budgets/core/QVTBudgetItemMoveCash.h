#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>
#include <QString>

#include <optional>

class QVTBudgetController;
class QVTBudgetItem;
class QVTBudgetItemController;

inline constexpr auto kQVTBudgetDragAndDropErrorDomain = "Budget Drag and Drop Domain";
enum QVTBudgetDragAndDropErrorCode {
    QVTBudgetDragAndDropErrorAmountTooLarge = 1,
    QVTBudgetDragAndDropErrorAmountNotPositive = 2,
    QVTBudgetDragAndDropErrorNotCovered = 3,
    QVTBudgetDragAndDropErrorUnknownEnvelopes = 4,
};

// What the move-cash sheet asks and checks: how much of the cash the dragged
// envelopes hold goes into the envelope dropped on. Amounts are cash held,
// positive while an envelope holds money. The envelope controllers are not
// owned; the period controller keeps them until its next refresh, which
// the sheet must follow (followRefresh).
class QVTBudgetItemMoveCash
{
public:
    QVTBudgetItemMoveCash(QVTBudgetItemController *destination, QList<QVTBudgetItemController *> sources);

    // A refresh of the period controller replaces its envelope controllers:
    // looks the envelopes up again by their stored objects, dropping sources
    // that are gone. False (and nothing left to move) once the destination
    // or every source is gone; the amount typed is kept either way.
    bool followRefresh(QVTBudgetController &controller);
    bool isStale() const { return !m_destination || m_sources.isEmpty(); }

    QVTBudgetItemController *destinationBudgetItemController() const { return m_destination; }
    const QList<QVTBudgetItemController *> &sourceBudgetItemControllers() const { return m_sources; }
    bool destinationIsExpense() const;

    // What the sources hold together, summed in the currency's rounding.
    mirvo::Decimal availableToMove() const;
    // The destination's positive requirement, at most what is available;
    // zero when it requires nothing.
    void refreshAmountToMove();
    const std::optional<mirvo::Decimal> &movedAmount() const { return m_movedAmount; }
    void setMovedAmount(const std::optional<mirvo::Decimal> &amount) { m_movedAmount = amount; }
    // Only amounts above zero and within what is available are moved: a
    // negative amount would make the destination pay the sources.
    bool validateMovedAmount(const std::optional<mirvo::Decimal> &amount, mirvo::Error *error) const;

    QString title() const;
    QString sourceDescription() const;

private:
    QString currencyString(const mirvo::Decimal &amount) const;

    QVTBudgetItemController *m_destination = nullptr;
    QList<QVTBudgetItemController *> m_sources;
    // Compared only, never read: an envelope deleted meanwhile is not found.
    const QVTBudgetItem *m_destinationItem = nullptr;
    QList<const QVTBudgetItem *> m_sourceItems;
    std::optional<mirvo::Decimal> m_movedAmount;
};
