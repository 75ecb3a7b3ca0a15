/*
 * Ends a run: it says that the document is ready, lists the conversion's issues if there are any,
 * saves the package and closes the sheet. Both buttons of the bar go through done(); the one for
 * accounts asks for a new account afterwards. The issues come in through the constructor and are
 * shown as text on the page and, through the host, in a window of their own.
 */
#include "QVTNewDocumentFinishedViewController.h"

#include "primary/QVTAccountsPackage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

QVTNewDocumentFinishedViewController::QVTNewDocumentFinishedViewController(
    std::shared_ptr<QVTNewDocumentRun> run, QList<QVTNewDocumentConversion::Issue> warningItems)
    : QVTNewDocumentAssistantViewControllerBase(std::move(run)), m_warningItems(std::move(warningItems))
{
}

void QVTNewDocumentFinishedViewController::loadView(QWidget *view)
{
    // Read once, when the view is built: a document that already has active source accounts gets
    // no button for setting them up.
    m_hideAccountSetupButton = !run()->host.package->orderedActiveSourceAccounts().isEmpty();
    auto *layout = new QVBoxLayout(view);
    auto *text = new QLabel(tr("Your new document is ready."));
    text->setWordWrap(true);
    layout->addWidget(text);
    if (showWarningInfo()) {
        auto *warnings = new QPlainTextEdit;
        warnings->setObjectName(QStringLiteral("warningItems"));
        warnings->setReadOnly(true);
        for (const auto &issue : m_warningItems)
            warnings->appendPlainText(issue.message);
        layout->addWidget(warnings, 1);
        auto *changes = new QPushButton(tr("View Changes..."));
        changes->setObjectName(QStringLiteral("viewChangesButton"));
        connect(changes, &QPushButton::clicked, this, &QVTNewDocumentFinishedViewController::viewChanges);
        layout->addWidget(changes, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
    QPushButton *doneButton = makeButtonBar(false, tr("Done"));
    auto *accounts = new QPushButton(tr("Set Up Accounts..."));
    accounts->setObjectName(QStringLiteral("setupAccountsButton"));
    accounts->setVisible(!m_hideAccountSetupButton);
    // Goes in before the bar's last item: with three items there, it lands at index 2 and the last
    // one moves to index 3.
    buttonBarLayout()->insertWidget(buttonBarLayout()->count() - 1, accounts);
    cancelButton()->hide();
    connect(doneButton, &QPushButton::clicked, this, &QVTNewDocumentFinishedViewController::done);
    connect(accounts, &QPushButton::clicked, this, &QVTNewDocumentFinishedViewController::setupAccounts);
}

void QVTNewDocumentFinishedViewController::viewChanges()
{
    if (!run()->host.showWarnings)
        return;
    QList<std::pair<qint32, QString>> issues;
    // The host takes plain pairs of type and message, so the issues are repacked in their order.
    for (const auto &issue : m_warningItems)
        issues.append({issue.type, issue.message});
    run()->host.showWarnings(issues);
}

void QVTNewDocumentFinishedViewController::done()
{
    if (showWarningInfo())
        viewChanges();
    // Said while the sheet still shows, over it; the document stays open
    // either way with what it holds, for the next save.
    mirvo::Error error;
    if (!run()->host.package->save(&error))
        alert(error.localizedDescription(), error.localizedRecoverySuggestion());
    if (assistant())
        assistant()->done();
}

void QVTNewDocumentFinishedViewController::setupAccounts()
{
    // Copied out before done() closes the sheet, so that the call below does not rely on this step
    // or its run still being there.
    const auto makeNewAccount = run()->host.makeNewAccount;
    done();
    if (makeNewAccount)
        makeNewAccount();
}
