#pragma once

#include "QVTBudgetCashFlowFill.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QTableWidget;
#include "budgets/QVTBudgetCashFlowTransaction.h"

// The fill sheet: per expense envelope the cash to put in, editable, the
// unallocated and remaining cash, and Done, refused with a message while
// more is asked than there is or a cell holds text that is no amount.
class QVTBudgetCashFlowTransactionWindowController : public QDialog
{
    Q_OBJECT

public:
    // The period controller must outlive the sheet.
    explicit QVTBudgetCashFlowTransactionWindowController(QVTBudgetController &controller, QWidget *parent = nullptr);

    QTableWidget *tableView() const { return m_table; }
    QString unallocatedText() const;
    QString remainingText() const;
    QString errorText() const;
    // The move Done made; null when none was needed or before Done.
    QVTBudgetCashFlowTransaction *transaction() const { return m_transaction; }

    void done();
    // After the budget view refreshed its envelopes (a save of the document
    // from any window, an autosave): the rows stay by their envelopes with
    // the amounts typed; only a row whose envelope is gone leaves.
    void followRefresh();

Q_SIGNALS:
    // Ended with Done (true) or Cancel.
    void sheetEnded(bool done, QVTBudgetCashFlowTransaction *transaction);

private:
    void reloadRows();
    void refreshTotals();
    // Says which typed text is no amount, the first row's; false when all read.
    bool showUnreadAmount();
    QString money(const mirvo::Decimal &amount) const;

    QVTBudgetCashFlowFill m_fill;
    QTableWidget *m_table = nullptr;
    QLabel *m_unallocated = nullptr;
    QLabel *m_remaining = nullptr;
    QLabel *m_error = nullptr;
    QVTBudgetCashFlowTransaction *m_transaction = nullptr;
    bool m_loading = false;
    // Rows whose cell holds text that is no amount.
    QSet<int> m_unreadRows;
};
