/*
 * Shows the closing page with the account's name and ends the assistant. Both the Done button and
 * a dismissal of the window lead to done().
 */
#include "QVTNewAccountFinishedViewController.h"

#include "primary/QVTPrimaryAccount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void QVTNewAccountFinishedViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    // Without a scratch pad account the sentence shows an empty name.
    const QString name = scratchPadAccount() ? scratchPadAccount()->name() : QString();
    auto *text = new QLabel(tr("The account “%1” has been set up.").arg(name));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    QPushButton *done = makeButtonBar(false, tr("Done"));
    // Nothing to cancel any more: the account is stored.
    if (auto *cancelButton = buttonBarView()->findChild<QPushButton *>(QStringLiteral("cancelButton")))
        cancelButton->hide();
    connect(done, &QPushButton::clicked, this, &QVTNewAccountFinishedViewController::done);
}

void QVTNewAccountFinishedViewController::done()
{
    // The assistant is held by a guarded pointer and may be null here.
    if (assistant())
        assistant()->done();
}
