#pragma once

#include "QVTExportViewControllerBase.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVTPrimaryAccount;

// The accounts to export: every active account, preselected by the export
// type's rules; a QIF export holds accounts of one currency only.
class QVTExportAccountSelectionViewController : public QVTExportViewControllerBase
{
    Q_OBJECT

public:
    using QVTExportViewControllerBase::QVTExportViewControllerBase;

    bool allowMultiCurrencies() const;
    QTableWidget *accountsController() const { return m_table; }
    // Off while no account is ticked: an export of nothing is no export.
    QPushButton *continueButton() const { return m_continue; }
    // As a click on the row's "active" box does; false for a disabled row.
    bool setAccountTicked(QVTPrimaryAccount *account, bool ticked);
    void next() override;

protected:
    void loadView(QWidget *view) override;

private:
    void reloadData();
    void itemChanged(QTableWidgetItem *item);

    QTableWidget *m_table = nullptr;
    QPushButton *m_continue = nullptr;
    QList<QVTPrimaryAccount *> m_accounts;
    bool m_reloading = false;
};
