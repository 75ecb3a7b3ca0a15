/*
 * Takes the opening balance, with a date if the options ask for one, and finishes the new account
 * with it. next stores both in the shared setup info and then takes one of three ways: an account
 * with securities gets its downloaded items and positions merged, one with import dictionaries
 * goes to the insertion progress step, and any other gets a balance line item at once. Unless
 * positions need fixing up, the first and last ways commit the account and push the finished step.
 * Unreadable input or a failed commit keeps this step.
 */
#include "QVTNewAccountSetBalanceViewController.h"

#include "primary/QVTAccountsPackage.h"

#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountInsertLineItemProgressViewController.h"
#include "QVTNewAccountPositions.h"
#include "QVTNewAccountStatusViewController.h"
#include "QVTNewAccountTransactionsViewController.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QApplication>
#include "controls/QVTDateTextField.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

QVTNewAccountSetBalanceViewController::QVTNewAccountSetBalanceViewController(const QVTNewAccountSetBalanceOptions &options,
                                                                             QObject *parent)
    : QVTNewAccountAssistantViewController(parent), m_options(options)
{
}

void QVTNewAccountSetBalanceViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    form->addRow(new QLabel(tr("What is the balance of this account?")));
    m_balance = new QLineEdit;
    m_balance->setObjectName(QStringLiteral("balanceTextField"));
    form->addRow(tr("Balance:"), m_balance);
    // The kit's date field: a calendar under it, the arrow and bracket keys step the day.
    m_date = new QVTDateTextField;
    m_date->setObjectName(QStringLiteral("dateField"));
    // A valid date from the options comes first, otherwise today is used. The time is fixed at
    // 12:00, so an option of 3 May 18:45 shows as 3 May 12:00.
    m_date->setObjectValue(QDateTime(m_options.date.isValid() ? m_options.date.date() : QDate::currentDate(), QTime(12, 0)));
    // The field is created even when no date is asked for, because next uses m_date without a null
    // check; it is then hidden and left out of the form.
    m_date->setVisible(m_options.showDateField);
    if (m_options.showDateField)
        form->addRow(tr("As of:"), m_date);
    connect(makeButtonBar(m_options.showBackButton, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewAccountSetBalanceViewController::next);
}

bool QVTNewAccountSetBalanceViewController::commitEditing()
{
    // An amount the field cannot read keeps the step.
    std::optional<mirvo::Decimal> value;
    // Blank text passes, since next takes it as "no balance given". No error is asked for because
    // only yes or no matters here.
    return m_balance->text().trimmed().isEmpty() || evaluateAmountExpression(m_balance->text(), &value, nullptr);
}

void QVTNewAccountSetBalanceViewController::next()
{
    const auto info = newAccountSetupInfo();
    QVTPrimaryAccount *account = scratchPadAccount();
    if (!info || !account) {
        QApplication::beep();
        return;
    }
    // Stays without a value when the field is blank, so the setup info can tell "no balance" from
    // a balance of zero.
    std::optional<mirvo::Decimal> balance;
    mirvo::Error unreadable;
    if (!m_balance->text().trimmed().isEmpty() && !evaluateAmountExpression(m_balance->text(), &balance, &unreadable)) {
        // The step stays, saying what it could not read.
        showAlert({unreadable.localizedDescription(), tr("Type the balance as an amount, with or without its thousands separators.")},
                  QVTNewAccountAlerts::Kind::Warning);
        m_balance->setFocus();
        m_balance->selectAll();
        return;
    }
    info->accountBalance = balance;
    // Text still being edited in the date field has to be taken in before dateValue is read.
    m_date->commitEditing();
    const std::optional<QDateTime> day = m_date->dateValue();
    // A null date means that none was asked for or none was given. Otherwise only the day is kept,
    // again at 12:00.
    info->accountBalanceDate = m_options.showDateField && day ? QDateTime(day->date(), QTime(12, 0)) : QDateTime();
    mirvo::Error error;
    if (account->supportsSecurityLineItems()) {
        // Inserted and merged out of sight; the review is not shown.
        QVTNewAccountTransactionsViewController hidden;
        // This controller is never pushed into the assistant, so it is handed the setup info
        // directly. The insertion does nothing when there are no import dictionaries, and it must
        // come before the merge, which works on the account's contents.
        hidden.setNewAccountSetupInfo(info);
        hidden.insertLineItemsIntoScratchPadAccount();
        info->investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(info->investmentPositions, account);
        // Positions that need fixing up end the work here, with no balance line item and no
        // commit. The status step does both later, from the balance stored in the setup info.
        if (!info->investmentPositionFixups.isEmpty()) {
            push(std::make_unique<QVTNewAccountStatusViewController>());
            return;
        }
        // The date typed on this step holds here too; without one the
        // opening balance goes before the first position's transaction.
        QVTNewAccountFinishedController::createLineItemForBalance(balance, info->accountBalanceDate, account);
    } else if (!info->importDictionaries.isEmpty()) {
        // The step has to be in the assistant before it starts inserting. push takes over its
        // ownership, so the guarded pointer shows afterwards whether the step still exists.
        auto insertion = std::make_unique<QVTNewAccountInsertLineItemProgressViewController>();
        QPointer<QVTNewAccountInsertLineItemProgressViewController> pushed = insertion.get();
        push(std::move(insertion));
        if (pushed)
            pushed->insertLineItems();
        return;
    } else {
        QVTNewAccountFinishedController::createLineItemForBalance(balance, info->accountBalanceDate, account);
    }
    // The balance line item has been dealt with by now on both ways that reach this point, so it
    // is part of what is committed.
    if (!QVTNewAccountFinishedController::commitAccount(account, &error)) {
        // A change the person took back when asked needs no word; the step stays.
        if (!qvtIsChangeTakenBack(error))
            showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}
