#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QTableWidget;
class QVTAccountsPackage;
class QVTPrimaryAccount;

// The account manager: a sheet over the document window listing the
// top-level groups and accounts with their balances, whose Hidden column
// hides accounts and whose switch decides whether hidden accounts still
// count in calculations and smart accounts. Changes apply at once; the
// package is saved when the sheet ends. There is no cancel.
class QVTAccountManagerWindowController : public QDialog
{
    Q_OBJECT

public:
    explicit QVTAccountManagerWindowController(const std::shared_ptr<QVTAccountsPackage> &package,
                                               QWidget *parent = nullptr);

    bool hiddenAccountsUsedInReports() const { return m_hiddenAccountsUsedInReports; }
    void setHiddenAccountsUsedInReports(bool used);

    // The rows: groups without a parent, then source accounts without one.
    QList<QVTPrimaryAccount *> listedAccounts() const { return m_accounts; }
    static QString displayBalanceForAccountManager(QVTAccountsPackage *package, QVTPrimaryAccount *account);

    QCheckBox *hiddenAccountsSwitch() const { return m_switch; }
    QTableWidget *table() const { return m_table; }

    // Runs as a window-modal sheet; `done` gets the return code (1).
    void beginSheetModalForWindow(QWidget *window, std::function<void(QVTAccountManagerWindowController *, int)> done);
    void done(int code) override;

private:
    void fillList();

    std::shared_ptr<QVTAccountsPackage> m_package;
    bool m_hiddenAccountsUsedInReports = false;
    QList<QVTPrimaryAccount *> m_accounts;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_switch = nullptr;
    std::function<void(QVTAccountManagerWindowController *, int)> m_done;
};
