/*
 * Shows a form for a new account and makes the account in the document's package when Create is
 * pressed. The fields start from the proposed name and type; createAccount() reads them, inserts
 * the account, names the undo step and saves. Success closes the dialog and emits accountCreated,
 * while a failure shows the reason and leaves the form open for another try.
 */
#include "review/QVTImportNewAccountSheet.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"

#include "primary/QVTAccountModelErrors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QVTImportNewAccountSheet::QVTImportNewAccountSheet(QVTAccountsPackage *package, const QString &proposedName,
                                                   qint32 proposedType, QWidget *parent)
    : QDialog(parent), m_package(package)
{
    setObjectName(QStringLiteral("importNewAccountSheet"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("New Account")));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = new QLineEdit(proposedName);
    m_name->setObjectName(QStringLiteral("accountNameField"));
    form->addRow(qvtLocalizedString(QStringLiteral("Account name:")), m_name);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("accountTypePopUp"));
    for (const qint32 type : QVTPrimaryAccount::sourceAccountTypes())
        m_type->addItem(qvtLocalizedString(QVTPrimaryAccount::displayNameForAccountType(type)), type);
    const int proposed = m_type->findData(proposedType);
    // findData() gives -1 for a type the pop-up does not offer; the first entry is then chosen, so
    // selectedType() has something to read.
    m_type->setCurrentIndex(proposed >= 0 ? proposed : 0);
    form->addRow(qvtLocalizedString(QStringLiteral("Account type:")), m_type);
    layout->addLayout(form);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("newAccountError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setVisible(false);
    layout->addWidget(m_error);
    setMinimumWidth(380);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // Return makes the account, not Cancel.
    m_create = buttons->addButton(qvtLocalizedString(QStringLiteral("Create")), QDialogButtonBox::AcceptRole);
    m_create->setObjectName(QStringLiteral("createAccountButton"));
    m_create->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // accept() comes before the signal, so the sheet is already closed when a listener gets
        // the account. A null result skips both and the sheet stays.
        if (QVTPrimaryAccount *made = createAccount()) {
            accept();
            emit accountCreated(made);
        }
    });
}

qint32 QVTImportNewAccountSheet::selectedType() const
{
    return m_type->currentData().toInt();
}

QVTPrimaryAccount *QVTImportNewAccountSheet::createAccount(mirvo::Error *error)
{
    mirvo::Error failure;
    QVTPrimaryAccount *made = nullptr;
    if (m_package) {
        made = m_package->insertNewPrimaryAccount(m_name->text().trimmed(), selectedType(), m_package->documentCurrency(),
                                                  &failure);
        if (made)
            qvtNameUndoStep(m_package->managedObjectContext(), "New Account");
        // An account that was inserted but could not be saved is taken out again, so a failed try
        // does not leave it in the document for the next press of Create to meet.
        if (made && !m_package->save(&failure)) {
            m_package->deletePrimaryAccount(made);
            made = nullptr;
        }
    }
    if (!made) {
        // With no package nothing fills in failure, so a general sentence is shown in place of a
        // reason.
        m_error->setText(failure ? failure.localizedDescription()
                                 : qvtLocalizedString(QStringLiteral("The account could not be made.")));
        m_error->setVisible(true);
        if (error)
            *error = failure;
    }
    return made;
}
