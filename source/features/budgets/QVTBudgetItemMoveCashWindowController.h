#pragma once

#include "QVTBudgetItemMoveCash.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The move-cash sheet: how much of the dragged envelopes' cash goes into
// the envelope dropped on. Ends with the amount (accepted) or none. Opened
// by keys on the chosen envelopes, it asks where the cash goes too.
class QVTBudgetItemMoveCashWindowController : public QDialog
{
    Q_OBJECT

public:
    QVTBudgetItemMoveCashWindowController(QVTBudgetItemController *destination, QList<QVTBudgetItemController *> sources,
                                          QWidget *parent = nullptr);
    // The sources' cash goes to one of `destinations` (the first at the
    // start), chosen in the sheet.
    QVTBudgetItemMoveCashWindowController(const QList<QVTBudgetItemController *> &destinations,
                                          QList<QVTBudgetItemController *> sources, QWidget *parent = nullptr);

    const QVTBudgetItemMoveCash &sheet() const { return m_sheet; }
    QLineEdit *movedAmountTextField() const { return m_amountField; }
    // The destination choice; null for a sheet opened by a drop.
    QComboBox *destinationPopUp() const { return m_destinations; }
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
    void build(QVTBudgetItemController *destination, const QList<QVTBudgetItemController *> &destinations);
    // Title, destination panel and proposed amount follow the destination.
    void showDestination();
    void chooseDestination(int index);
    void showError(const QString &text);
    void fitHeight();

    QVTBudgetItemMoveCash m_sheet;
    // The period controller, which outlives the sheet; null without a destination.
    QVTBudgetController *m_controller = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_destination = nullptr;
    QComboBox *m_destinations = nullptr;
    QLineEdit *m_amountField = nullptr;
    QLabel *m_from = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_okButton = nullptr;
    std::optional<mirvo::Decimal> m_accepted;
};
