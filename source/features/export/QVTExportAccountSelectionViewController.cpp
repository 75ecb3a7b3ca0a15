/*
 * Lets the user tick the accounts to export and then moves on to the next export step. The ticks
 * live in the export info and the table only mirrors them: a click is read in itemChanged, passed
 * to the step rules by setAccountTicked, and the table is then rebuilt from the result. Table rows
 * and m_accounts share the same index, so both must change together.
 */
#include "QVTExportAccountSelectionViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTExportCategorySelectionViewController.h"
#include "QVTExportChooseSaveLocationViewController.h"
#include "QVTExportStepRules.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Only TXF exports may mix currencies. Without an export info the answer is false.
bool QVTExportAccountSelectionViewController::allowMultiCurrencies() const
{
    return exportInfo() && exportInfo()->exportType() == QVTExportInfo::TXF;
}

void QVTExportAccountSelectionViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *hint = new QLabel(allowMultiCurrencies() ? qvtLocalizedString(QStringLiteral("Choose the accounts whose tax data to export:"))
                                                   : qvtLocalizedString(QStringLiteral("Choose the accounts to export (all in one currency):")));
    layout->addWidget(hint);
    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("accountsController"));
    m_table->setHorizontalHeaderLabels({qvtLocalizedString(QStringLiteral("Export")), qvtLocalizedString(QStringLiteral("Account")), qvtLocalizedString(QStringLiteral("Currency"))});
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    // The button has to exist before the first reloadData call, which sets its enabled state.
    m_continue = makeButtonBar(true);
    if (exportInfo()) {
        m_accounts = QVTExportStepRules::listedAccounts(*exportInfo());
        QVTExportStepRules::preselectAccounts(*exportInfo());
    }
    connect(m_table, &QTableWidget::itemChanged, this, &QVTExportAccountSelectionViewController::itemChanged);
    reloadData();
}

// Rebuilds the whole table, because whether an account can be ticked depends on the export info as
// well as on the account.
void QVTExportAccountSelectionViewController::reloadData()
{
    // Filling cells also emits itemChanged. Without this flag each rebuild would queue new ticks,
    // and those would cause further rebuilds.
    m_reloading = true;
    m_table->setRowCount(int(m_accounts.size()));
    for (int row = 0; row < m_accounts.size(); ++row) {
        QVTPrimaryAccount *account = m_accounts.at(row);
        const bool enabled = QVTExportStepRules::isAccountEnabled(*exportInfo(), account);
        auto *active = new QTableWidgetItem;
        active->setFlags(Qt::ItemIsUserCheckable | (enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags));
        active->setCheckState(exportInfo()->exportAccounts().contains(account) ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, 0, active);
        for (int column : {1, 2}) {
            // An account without a currency gets an empty cell.
            const QString text = column == 1 ? account->name() : (account->currency() ? account->currency()->code() : QString());
            auto *item = new QTableWidgetItem(text);
            item->setFlags(enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags);
            m_table->setItem(row, column, item);
        }
    }
    m_reloading = false;
    m_continue->setEnabled(!exportInfo()->exportAccounts().isEmpty());
}

// The table is reloaded even when the rules refuse the change, so a checkbox that was just clicked
// goes back to the real state. Returns whether the selection changed.
bool QVTExportAccountSelectionViewController::setAccountTicked(QVTPrimaryAccount *account, bool ticked)
{
    const bool changed = exportInfo() && QVTExportStepRules::setAccountTicked(*exportInfo(), account, ticked);
    reloadData();
    return changed;
}

void QVTExportAccountSelectionViewController::itemChanged(QTableWidgetItem *item)
{
    if (m_reloading || item->column() != 0 || item->row() >= m_accounts.size())
        return;
    // Reloaded after the click is done with the item.
    QVTPrimaryAccount *account = m_accounts.at(item->row());
    // The tick state is copied now because the reload replaces the item. The call is bound to this
    // controller, so Qt drops it if the controller is destroyed first.
    const bool ticked = item->checkState() == Qt::Checked;
    QMetaObject::invokeMethod(this, [this, account, ticked] { setAccountTicked(account, ticked); }, Qt::QueuedConnection);
}

void QVTExportAccountSelectionViewController::next()
{
    // Same condition as the enabled state of the continue button, repeated for calls that do not
    // come from it.
    if (!exportInfo() || exportInfo()->exportAccounts().isEmpty())
        return;
    // TXF has an extra step for choosing categories, while other types go straight to the save
    // location.
    if (exportInfo()->exportType() == QVTExportInfo::TXF)
        push(std::make_unique<QVTExportCategorySelectionViewController>());
    else
        push(std::make_unique<QVTExportChooseSaveLocationViewController>());
}
