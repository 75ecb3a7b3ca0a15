/*
 * Lists the package's active source accounts in a table, with a combo box per row for the
 * account's type. A choice is written to the account object as soon as the combo box changes,
 * while the package is saved when Continue calls next(). A successful save pushes the finished
 * step; a failed one shows the error and stays here with the choices intact.
 */
#include "QVTNewDocumentAccountTypeSelectionViewController.h"

#include "QVTNewDocumentFinishedViewController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

void QVTNewDocumentAccountTypeSelectionViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("Check the type of each imported account.")));
    const QList<QVTPrimaryAccount *> accounts = run()->host.package->orderedActiveSourceAccounts();
    m_table = new QTableWidget(int(accounts.size()), 2);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setHorizontalHeaderLabels({tr("Account"), tr("Type")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < accounts.size(); ++row) {
        auto *name = new QTableWidgetItem(accounts[row]->name());
        // The row carries the account's ID, which setAccountType() looks up in the package again,
        // so an ID that finds no account is skipped.
        name->setData(Qt::UserRole, accounts[row]->uniqueID());
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, 0, name);
        auto *types = new QComboBox;
        for (qint32 type : QVTPrimaryAccount::sourceAccountTypes()) {
            QImage image = QVTPrimaryAccount::imageForAccountType(type);
            if (!image.isNull())
                image = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            types->addItem(QIcon(QPixmap::fromImage(image)), QVTPrimaryAccount::displayNameForAccountType(type), type);
        }
        // findData() gives -1 for a type that isn't in the list, which leaves the box with no
        // selection. Connecting after this line keeps the initial selection from being written
        // back as a user's choice.
        types->setCurrentIndex(types->findData(accounts[row]->accountType()));
        connect(types, &QComboBox::currentIndexChanged, this,
                [this, row, types](int) { setAccountType(row, types->currentData().toInt()); });
        m_table->setCellWidget(row, 1, types);
    }
    layout->addWidget(m_table, 1);
    connect(makeButtonBar(false, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewDocumentAccountTypeSelectionViewController::next);
}

void QVTNewDocumentAccountTypeSelectionViewController::setAccountType(int row, qint32 type)
{
    // A missing table or an out-of-range row gives a null item, and the call then does nothing.
    const QTableWidgetItem *item = m_table ? m_table->item(row, 0) : nullptr;
    if (QVTPrimaryAccount *account = item ? run()->host.package->primaryAccountForId(item->data(Qt::UserRole).toString()) : nullptr)
        account->setAccountType(type);
}

void QVTNewDocumentAccountTypeSelectionViewController::cancel()
{
    if (m_table)
        m_table->setRowCount(0);
    QVTNewDocumentAssistantViewControllerBase::cancel();
}

void QVTNewDocumentAccountTypeSelectionViewController::next()
{
    mirvo::Error error;
    if (!run()->host.package->save(&error)) {
        alert(error.localizedDescription(), error.localizedRecoverySuggestion());
        return;
    }
    push(std::make_unique<QVTNewDocumentFinishedViewController>(run()));
}
