#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QVTBudgetCashFlowTransaction;
class QVTBudgetController;
class QVTBudgetItem;

inline constexpr auto kQVTBudgetFillErrorDomain = "Budget Fill Domain";
enum QVTBudgetFillErrorCode {
    QVTBudgetFillErrorNotEnoughCash = 1,
    QVTBudgetFillErrorUnbalanced = 2,
};

// What the fill sheet shows and does: per expense envelope of the visible
// period the cash to put in, proposed from the unallocated cash of the
// income envelopes and editable, and the one move that applies it. Cash is
// never made: Done is refused while the rows ask for more than is
// unallocated, and income envelopes give only the cash they hold.
// A row is its envelope's stored object, never an envelope controller: the
// period controller replaces those at every refresh (a save from any window
// of the document), and the sheet outlives them.
class QVTBudgetCashFlowFill
{
public:
    struct Row
    {
        // Compared only, never read: an envelope deleted meanwhile is not found.
        const QVTBudgetItem *budgetItem = nullptr;
        QString name;
        std::optional<mirvo::Decimal> amount;
    };

    // The controller is not owned and must outlive the sheet.
    explicit QVTBudgetCashFlowFill(QVTBudgetController &controller);

    QVTBudgetController &budgetController() const { return m_controller; }
    // Proposed on first read: the envelopes in order take what they still
    // need until the cash runs out.
    const QList<Row> &tempBudgetItems();
    void reloadTempBudgetItems();
    // After a refresh of the period controller: drops the rows whose
    // envelope is gone and keeps every other row's amount. True when a row
    // was dropped.
    bool followRefresh();
    void setAmount(qsizetype row, const std::optional<mirvo::Decimal> &amount);

    mirvo::Decimal unallocatedCash() const;
    mirvo::Decimal remainingCash();

    // Done: the rows become one move dated `date` (null when every row is
    // zero). False with the error, and nothing changed, while the remaining
    // cash is negative or the income envelopes cannot give what is put in;
    // the sheet then stays up. The envelopes are refreshed after a move.
    bool done(const QDateTime &date, QVTBudgetCashFlowTransaction **transaction, mirvo::Error *error);

private:
    QVTBudgetController &m_controller;
    std::optional<QList<Row>> m_rows;
};
