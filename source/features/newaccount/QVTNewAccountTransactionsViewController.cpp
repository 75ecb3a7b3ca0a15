#include "QVTNewAccountTransactionsViewController.h"

#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountPositions.h"
#include "QVTNewAccountStatusViewController.h"

#include "QVTImportLineItemsOperation.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "runloop/OperationQueue.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

void QVTNewAccountTransactionsViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("These transactions will be added to the new account.")));
    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("transactionsTable"));
    m_table->setHorizontalHeaderLabels({tr("Date"), tr("Payee"), tr("Amount")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);
    connect(makeButtonBar(false, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewAccountTransactionsViewController::next);
}

QWidget *QVTNewAccountTransactionsViewController::fullWindowViewForAssistantWindowController(QVTAssistantWindowController &)
{
    if (!m_fullWindow) {
        m_fullWindow = new QWidget;
        m_fullWindow->setObjectName(QStringLiteral("QVTNewAccountTransactionsView"));
        m_fullWindow->setMinimumSize(760, 520);
        auto *layout = new QVBoxLayout(m_fullWindow);
        layout->addWidget(view(), 1);
        layout->addWidget(buttonBarView());
    }
    return m_fullWindow;
}

void QVTNewAccountTransactionsViewController::insertLineItemsIntoScratchPadAccount()
{
    const auto info = newAccountSetupInfo();
    if (!info || !info->scratchPadAccount || info->importDictionaries.isEmpty())
        return;
    QList<QVariantMap> items;
    for (const QVariant &item : std::as_const(info->importDictionaries))
        items.append(item.toMap());
    auto operation = std::make_shared<QVTImportLineItemsOperation>();
    operation->setAccount(info->scratchPadAccount);
    operation->setItemsToImport(items);
    mirvo::OperationQueue queue;
    queue.addOperation(operation);
    operation->waitUntilFinishedServingCallbacks();
}

void QVTNewAccountTransactionsViewController::showPendingLineItems()
{
    QVTPrimaryAccount *account = scratchPadAccount();
    if (!account)
        return;
    view();
    if (account->orderedLineItems().isEmpty())
        insertLineItemsIntoScratchPadAccount();
    QVTNewAccountFinishedController::createLineItemForBalance(newAccountSetupInfo()->accountBalance, QDateTime(), account);
    const QList<QVTLineItem *> items = account->orderedLineItems();
    m_table->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        QVTTransaction *transaction = items[row]->transaction();
        m_table->setItem(row, 0, new QTableWidgetItem(QLocale().toString(transaction->date().date(), QLocale::ShortFormat)));
        m_table->setItem(row, 1, new QTableWidgetItem(transaction->title()));
        m_table->setItem(row, 2, new QTableWidgetItem(items[row]->accountAmount().toString()));
    }
}

bool QVTNewAccountTransactionsViewController::commitPendingLineItems()
{
    mirvo::Error error;
    if (QVTNewAccountFinishedController::commitAccount(scratchPadAccount(), &error))
        return true;
    showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
    return false;
}

void QVTNewAccountTransactionsViewController::next()
{
    const auto info = newAccountSetupInfo();
    if (!info || !commitPendingLineItems())
        return;
    QVTPrimaryAccount *account = scratchPadAccount();
    if (account->supportsSecurityLineItems() && !info->investmentPositions.isEmpty()) {
        info->investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(info->investmentPositions, account);
        push(std::make_unique<QVTNewAccountStatusViewController>());
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}
