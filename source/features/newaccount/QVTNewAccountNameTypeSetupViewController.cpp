/*
 * Asks for the name, type and currency of the new account and sends the assistant down the path
 * that fits the type. loadView() stores the type number and currency code as item data in the
 * popups, and next() reads them back from there. QVTNewAccountNameTypeController must accept the
 * entries before a new step is pushed; if it refuses, a warning is shown and the form stays as it
 * was.
 */
#include "QVTNewAccountNameTypeSetupViewController.h"

#include "QVTNewAccountLoanSettingsViewController.h"
#include "QVTNewAccountNameTypeController.h"
#include "QVTNewAccountSetInterestRateViewController.h"
#include "QVTNewAccountFIListViewController.h"

#include "primary/QVTPrimaryAccount.h"
#include "securities/QVTCurrencyInfo.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

void QVTNewAccountNameTypeSetupViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    form->addRow(new QLabel(tr("Name the new account and choose its type and currency.")));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("accountName"));
    form->addRow(tr("Account name:"), m_name);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("accountTypePopup"));
    for (qint32 type : QVTPrimaryAccount::sourceAccountTypes()) {
        // The type's image, no wider than 16 points.
        QImage image = QVTPrimaryAccount::imageForAccountType(type);
        // Only the width is tested. An image of 32 by 24 becomes 16 by 12, while one of 16 by 20
        // keeps its size.
        if (image.width() > 16)
            image = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_type->addItem(QIcon(QPixmap::fromImage(image)), QVTPrimaryAccount::displayNameForAccountType(type), type);
    }
    form->addRow(tr("Account type:"), m_type);
    m_currency = new QComboBox;
    m_currency->setObjectName(QStringLiteral("currencyPopup"));
    // The document's own currency first; a document without one, the locale's.
    QVTCurrency *documentCurrency = accountsPackage() ? accountsPackage()->documentCurrency() : nullptr;
    // Both sources give a currency code, which is what the loop below compares with info.code.
    const QString own = documentCurrency ? documentCurrency->code() : QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    for (const QVTCurrencyInfo &info : QVTCurrencyInfo::commonCurrencyInfos()) {
        m_currency->addItem(info.displayName(), info.code);
        // The item just added is the last one, at count() - 1: a match on the third currency
        // selects index 2. Without a match the first item stays selected, as a combo box selects
        // the first item it is given.
        if (info.code == own)
            m_currency->setCurrentIndex(m_currency->count() - 1);
    }
    form->addRow(tr("Currency:"), m_currency);
    m_forward = makeButtonBar(false, tr("Continue"));
    m_forward->setEnabled(false);
    // textChanged also fires when code sets the name, so the button follows that as well as
    // typing.
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_forward->setEnabled(canGoForward()); });
    connect(m_forward, &QPushButton::clicked, this, &QVTNewAccountNameTypeSetupViewController::next);
}

bool QVTNewAccountNameTypeSetupViewController::canGoForward() const
{
    // False before loadView() has made the field, and for a name of nothing but spaces.
    return m_name && !m_name->text().trimmed().isEmpty();
}

void QVTNewAccountNameTypeSetupViewController::next()
{
    // Tested again here because next() is public and can be called without the button.
    if (!newAccountSetupInfo() || !canGoForward())
        return;
    const QString code = m_currency->currentData().toString();
    const QVTCurrencyInfo *info = QVTCurrencyInfo::commonCurrencyInfoForCode(code);
    // A code that the common list does not know still gives a usable record, with the code itself
    // in all three fields.
    const QVTCurrencyInfo currency = info ? *info : QVTCurrencyInfo{code, code, code};
    const qint32 type = m_type->currentData().toInt();
    mirvo::Error error;
    // The name is passed as typed; trimming serves only the test in canGoForward().
    if (!QVTNewAccountNameTypeController::next(*newAccountSetupInfo(), m_name->text(), type, currency, &error)) {
        showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Warning);
        return;
    }
    // The numbers are the type values stored in the popup: 2 and 12 lead to the interest rate, 10
    // to the loan terms and the others to the list step. A new account type takes that last path
    // unless it is added here.
    if (type == 2 || type == 12)
        push(std::make_unique<QVTNewAccountSetInterestRateViewController>());
    else if (type == 10)
        push(std::make_unique<QVTNewAccountLoanSettingsViewController>());
    else
        push(std::make_unique<QVTNewAccountFIListViewController>());
}
