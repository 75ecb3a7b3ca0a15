/*
 * Renames one group account by way of its counterpart in the scratch pad. Typing changes only the
 * scratch object; saving copies its name to the real account, names the undo step and reports to
 * the delegate. The account must be set before showAccountEditorForWindow(), which looks up the
 * scratch object from it and fills the field.
 */
#include "QVTGroupAccountEditorWindowController.h"

#include "QVTEditorSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTUndoStepName.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// Needs the scratch pad package, so it must run before closeWindow(), where the base class
// releases it. The scratch account is null when no counterpart is found, and applyChanges() then
// does nothing.
void QVTGroupAccountEditorWindowController::setupScratchPadForGroupAccount(QVTGroupAccount *account)
{
    m_groupAccount = account;
    m_scratchPadGroupAccount = dynamic_cast<QVTGroupAccount *>(scratchPadAccountsPackage()->objectForForeignObject(account));
}

void QVTGroupAccountEditorWindowController::applyChanges()
{
    if (m_groupAccount && m_scratchPadGroupAccount)
        m_groupAccount->setName(m_scratchPadGroupAccount->name());
}

bool QVTGroupAccountEditorWindowController::saveGroupAccount(mirvo::Error *)
{
    setEdited(false);
    applyChanges();
    if (m_groupAccount)
        qvtNameUndoStep(m_groupAccount->managedObjectContext(), "Account Change");
    return true;
}

void QVTGroupAccountEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    // The scratch account has to be found first, since its name is shown; window() then builds the
    // field on first use.
    setupScratchPadForGroupAccount(m_groupAccount);
    window();
    if (m_nameField && m_scratchPadGroupAccount)
        m_nameField->setText(m_scratchPadGroupAccount->name());
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
}

void QVTGroupAccountEditorWindowController::save()
{
    // Text that a validator refuses keeps the window open, with the real account unchanged.
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    const bool saved = saveGroupAccount(&error);
    // The delegate hears before the window closes.
    reportSaveAndClose(saved, m_groupAccount,
                       &QVTMainSourceListItemEditorDelegate::groupAccountEditorControllerDidCommitChanges);
}

void QVTGroupAccountEditorWindowController::cancel()
{
    cancelAndReport(m_groupAccount, &QVTMainSourceListItemEditorDelegate::groupAccountEditorControllerDidCommitChanges);
}

void QVTGroupAccountEditorWindowController::closeWindow()
{
    // The pointer leads into the scratch pad that the base class is about to release, so it is
    // cleared first.
    m_scratchPadGroupAccount = nullptr;
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

QWidget *QVTGroupAccountEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTGroupAccountEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(220);
    form->addRow(qvtEditorText("Group Name:"), m_nameField);
    layout->addLayout(form);
    addCancelAndSaveButtons(layout);
    // textEdited comes only from the user's typing. The setText() that fills the field on showing
    // therefore does not mark the editor as edited.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_scratchPadGroupAccount)
            m_scratchPadGroupAccount->setName(text);
        setEdited(true);
    });
    return view;
}
