#pragma once

#include "QVTBudgetItemMoveCash.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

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
    // After the budget view refreshed its envelopes: the sheet reads the new
    // ones, or, with its destination or every source gone, says so and
    // offers only Cancel.
    void followRefresh(QVTBudgetController &controller);

private:
    QVTBudgetItemMoveCash m_sheet;
    QLineEdit *m_amountField = nullptr;
    QLabel *m_from = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_okButton = nullptr;
    std::optional<mirvo::Decimal> m_accepted;
};
