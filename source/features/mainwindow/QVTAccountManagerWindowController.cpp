/*
 * Shows the top-level groups and accounts of a package in a dialog, with a box to hide each one,
 * its balance, and a switch that lets hidden accounts count in reports and smart accounts. Boxes
 * and switch change the model at once, so closing the dialog does not apply anything; it saves the
 * package and then tells the caller. The table's rows and the account list run in parallel, and a
 * changed box finds its account by row number.
 */
#include "QVTAccountManagerWindowController.h"

#include "calculations/QVTListedBalance.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "QVTUserInteraction.h"

#include "base/QVTFNumberFormatter.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace mirvo;

QVTAccountManagerWindowController::QVTAccountManagerWindowController(const std::shared_ptr<QVTAccountsPackage> &package,
                                                                     QWidget *parent)
    : QDialog(parent), m_package(package)
{
    setObjectName(QStringLiteral("QVTAccountManagerWindow"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Account Manager")));
    m_hiddenAccountsUsedInReports =
        m_package->settingsObjectForKey(QString::fromLatin1(QVTUseHiddenAccountsInCalculations)).toBool();

    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("accountsTable"));
    m_table->setHorizontalHeaderLabels({qvtLocalizedString(QStringLiteral("Hidden")),
                                        qvtLocalizedString(QStringLiteral("Account")),
                                        qvtLocalizedString(QStringLiteral("Balance"))});
    m_table->verticalHeader()->hide();
    // The names take the room; the switch and the balances are as wide as their longest value.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    m_switch = new QCheckBox(qvtLocalizedString(QStringLiteral("Include hidden accounts in reports and smart accounts")), this);
    m_switch->setObjectName(QStringLiteral("hiddenAccountsSwitch"));
    // The box gets its stored state before the signal is connected, so opening the dialog does not
    // write the setting back.
    m_switch->setChecked(m_hiddenAccountsUsedInReports);
    connect(m_switch, &QCheckBox::toggled, this, &QVTAccountManagerWindowController::setHiddenAccountsUsedInReports);
    layout->addWidget(m_switch);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *doneButton = buttons->addButton(qvtLocalizedString(QStringLiteral("Done")), QDialogButtonBox::AcceptRole);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    connect(doneButton, &QPushButton::clicked, this, [this] { done(1); });
    layout->addWidget(buttons);
    resize(520, 380);
    // The rows are filled before the change signal is connected, so filling them cannot set hidden
    // flags or name undo steps.
    fillList();
    // A hidden box is a property of the account, applied at once.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // The signal comes for a change to any cell, but only column 0 holds the hidden box. The
        // row check keeps the index inside the account list.
        if (item->column() != 0 || item->row() >= m_accounts.size())
            return;
        const bool hide = item->checkState() == Qt::Checked;
        m_accounts[item->row()]->setHidden(hide);
        qvtNameUndoStep(m_package->managedObjectContext(), hide ? "Hide Account" : "Show Account");
    });
    QVTInterfaceLocalizer::localizeInterface(this); // -- interface localisation
}

// The early return ends the loop between field and box. When code passes true, the box is checked
// below, its signal calls this method again with true, and that call finds the field already equal
// and returns. After a click the box already agrees, so it is not set again.
void QVTAccountManagerWindowController::setHiddenAccountsUsedInReports(bool used)
{
    if (used == m_hiddenAccountsUsedInReports)
        return;
    m_hiddenAccountsUsedInReports = used;
    // The choice is kept in two settings, one for calculations and one for smart accounts. They
    // are written together because the constructor reads only the first.
    m_package->setUseHiddenAccountsInCalculations(used);
    m_package->setSmartAccountUseHiddenAccounts(used);
    if (m_switch->isChecked() != used)
        m_switch->setChecked(used);
}

QString QVTAccountManagerWindowController::displayBalanceForAccountManager(QVTAccountsPackage *package,
                                                                           QVTPrimaryAccount *account)
{
    const auto balance = QVTListedBalance::of(package, account);
    // Without a listed balance the text is empty, not zero.
    return balance ? balance->text() : QString();
}

void QVTAccountManagerWindowController::fillList()
{
    m_accounts.clear();
    // Groups come first, then accounts; whatever lies inside a group is left out. With two
    // top-level groups and three ungrouped accounts, rows 0 and 1 are groups and rows 2 to 4 are
    // accounts. The list must keep this order as long as the table shows it.
    for (QVTGroupAccount *group : m_package->orderedAllGroupAccounts())
        if (!group->parentGroup())
            m_accounts.append(group);
    for (QVTPrimaryAccount *account : m_package->orderedAllSourceAccounts())
        if (!account->parentGroup())
            m_accounts.append(account);
    m_table->setRowCount(int(m_accounts.size()));
    for (int row = 0; row < m_accounts.size(); ++row) {
        QVTPrimaryAccount *account = m_accounts[row];
        auto *hidden = new QTableWidgetItem;
        // The box can be ticked, but its cell can be neither selected nor edited.
        hidden->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        hidden->setCheckState(account->isHidden() ? Qt::Checked : Qt::Unchecked);
        // The table takes ownership of the items, and setting a new one deletes the item that was
        // in that cell.
        m_table->setItem(row, 0, hidden);
        m_table->setItem(row, 1, new QTableWidgetItem(account->name()));
        const auto listed = QVTListedBalance::of(m_package.get(), account);
        auto *balance = new QTableWidgetItem(listed ? listed->text() : QString());
        balance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (listed)
            balance->setToolTip(listed->missingRates.note());
        m_table->setItem(row, 2, balance);
    }
}

void QVTAccountManagerWindowController::beginSheetModalForWindow(
    QWidget *window, std::function<void(QVTAccountManagerWindowController *, int)> done)
{
    // The callback is stored before the dialog opens, since open returns at once and the result
    // arrives only through it.
    m_done = std::move(done);
    // Giving a new parent without flags would turn the dialog into a plain child widget, so its
    // window flags are passed along with the sheet flag. Changing the parent also hides it, and
    // open shows it again.
    setParent(window, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    open();
}

// The Done button and Qt's own reject, as on Escape, both end here, so the package is saved
// whatever the code. A failed save is shown over the parent, as the dialog is already hidden, and
// the callback still runs.
void QVTAccountManagerWindowController::done(int code)
{
    QDialog::done(code);
    Error error;
    if (!m_package->save(&error))
        QVTUserInteraction::current().presentError(error, parentWidget());
    // The stored callback is emptied before it is called, so a second call to done cannot run it
    // twice and the callback may open the dialog again with a new one. It comes last, so nothing
    // here uses the dialog after it.
    if (auto callback = std::exchange(m_done, {}))
        callback(this, code);
}
