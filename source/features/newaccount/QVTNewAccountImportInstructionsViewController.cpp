/*
 * Explains what comes next in a statement import, then chooses the step by whether the setup info
 * already holds a balance.
 */
#include "QVTNewAccountImportInstructionsViewController.h"

#include "QVTNewAccountSetBalanceViewController.h"
#include "QVTNewAccountTransactionsViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void QVTNewAccountImportInstructionsViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *text = new QLabel(tr("The statement's transactions are shown next. Check them, then click Continue to add "
                               "them to the new account."));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    connect(makeButtonBar(true, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewAccountImportInstructionsViewController::next);
}

void QVTNewAccountImportInstructionsViewController::next()
{
    const auto info = newAccountSetupInfo();
    // Missing setup info is treated like a missing balance, and both lead to the balance step.
    if (info && info->accountBalance) {
        auto review = std::make_unique<QVTNewAccountTransactionsViewController>();
        // The guarded pointer turns null if the step is destroyed during the push, so the pending
        // items are shown only on a step that still exists.
        QPointer<QVTNewAccountTransactionsViewController> pushed = review.get();
        push(std::move(review));
        if (pushed)
            pushed->showPendingLineItems();
        return;
    }
    // No date is given for the balance.
    push(std::make_unique<QVTNewAccountSetBalanceViewController>(QVTNewAccountSetBalanceOptions{{}, true, false}));
}
