#include "QVTGroupAccountEditorWindowController.h"

#include "QVTEditorSupport.h"

#include "primary/QVTGroupAccount.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void QVTGroupAccountEditorWindowController::setupScratchPadForGroupAccount(QVTGroupAccount *account)
{
    m_groupAccount = account;
    m_scratchPadGroupAccount = qvtObjectForForeignObject(scratchPadAccountsPackage(), account);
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
    return true;
}

void QVTGroupAccountEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    setupScratchPadForGroupAccount(m_groupAccount);
    window();
    if (m_nameField && m_scratchPadGroupAccount)
        m_nameField->setText(m_scratchPadGroupAccount->name());
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
}

void QVTGroupAccountEditorWindowController::save()
{
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    const bool saved = saveGroupAccount(&error);
    // The delegate hears before the window closes.
    QPointer<QVTGroupAccountEditorWindowController> self(this);
    if (delegate())
        delegate()->groupAccountEditorControllerDidCommitChanges(this, saved, m_groupAccount);
    if (self)
        QVTMainSourceListItemEditorWindowController::save();
}

void QVTGroupAccountEditorWindowController::cancel()
{
    QVTGroupAccount *account = m_groupAccount;
    QPointer<QVTGroupAccountEditorWindowController> self(this);
    QVTMainSourceListItemEditorWindowController::cancel();
    if (self && delegate())
        delegate()->groupAccountEditorControllerDidCommitChanges(this, false, account);
}

void QVTGroupAccountEditorWindowController::closeWindow()
{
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
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(qvtEditorText("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *saveButton = new QPushButton(qvtEditorText("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_scratchPadGroupAccount)
            m_scratchPadGroupAccount->setName(text);
        setEdited(true);
    });
    return view;
}
