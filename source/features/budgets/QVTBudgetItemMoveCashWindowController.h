#pragma once

#include "QVTBudgetItemMoveCash.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

// The move-cash sheet: how much of the dragged envelopes' cash goes into
// the envelope dropped on. Ends with the amount (accepted) or none.
class QVTBudgetItemMoveCashWindowController : public QDialog
{
    Q_OBJECT

public:
    QVTBudgetItemMoveCashWindowController(QVTBudgetItemController *destination, QList<QVTBudgetItemController *> sources,
                                          QWidget *parent = nullptr);

    const QVTBudgetItemMoveCash &sheet() const { return m_sheet; }
    QLineEdit *movedAmountTextField() const { return m_amountField; }
    QString errorText() const;
    // The amount once OK was accepted; none otherwise.
    std::optional<mirvo::Decimal> movedAmount() const { return m_accepted; }

    // Ends the sheet only with an amount the sources can give.
    void ok();

private:
    QVTBudgetItemMoveCash m_sheet;
    QLineEdit *m_amountField = nullptr;
    QLabel *m_error = nullptr;
    std::optional<mirvo::Decimal> m_accepted;
};
