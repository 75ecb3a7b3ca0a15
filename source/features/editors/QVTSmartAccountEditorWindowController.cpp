#include "QVTSmartAccountEditorWindowController.h"

#include "QVTEditorSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSmartAccount.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using mirvo::ComparisonModifier;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

const QLatin1String kCategoryKeyPath("transaction.lineItems.account.uniqueID");

Predicate withCategoryModifier(const Predicate &member)
{
    if (member.kind() != Predicate::Kind::Comparison
        || member.leftExpression().type() != mirvo::Expression::Type::KeyPath
        || member.leftExpression().keyPath() != kCategoryKeyPath)
        return member;
    ComparisonModifier modifier = member.comparisonModifier();
    if (member.operatorType() == PredicateOperator::NotEqualTo)
        modifier = ComparisonModifier::All;
    else if (member.operatorType() == PredicateOperator::EqualTo)
        modifier = ComparisonModifier::Any;
    return Predicate::comparison(member.leftExpression(), member.rightExpression(), member.operatorType(), modifier,
                                 member.options());
}

} // namespace

Predicate QVTSmartAccountEditorWindowController::predicateWithCategoryModifiers(const Predicate &predicate)
{
    // One level only: conditions inside nested groups keep what the rows gave them.
    if (predicate.kind() != Predicate::Kind::Compound)
        return withCategoryModifier(predicate);
    QList<Predicate> members;
    for (const Predicate &member : predicate.subpredicates())
        members.append(withCategoryModifier(member));
    return Predicate::compound(predicate.compoundType(), members);
}

void QVTSmartAccountEditorWindowController::setupScratchPadForSmartAccount(QVTSmartAccount *account)
{
    m_smartAccount = account;
    m_scratchPadSmartAccount = qvtObjectForForeignObject(scratchPadAccountsPackage(), account);
}

void QVTSmartAccountEditorWindowController::applyChanges()
{
    if (!m_smartAccount || !m_scratchPadSmartAccount)
        return;
    m_smartAccount->setName(m_scratchPadSmartAccount->name());
    const Predicate predicate = m_scratchPadSmartAccount->lineItemPredicate();
    if (!predicate.isNull())
        m_smartAccount->setLineItemPredicate(predicateWithCategoryModifiers(predicate));
}

bool QVTSmartAccountEditorWindowController::saveSmartAccount(mirvo::Error *)
{
    setEdited(false);
    applyChanges();
    return true;
}

void QVTSmartAccountEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    setupScratchPadForSmartAccount(m_smartAccount);
    window();
    if (m_scratchPadSmartAccount && m_nameField) {
        m_loadingPredicate = true;
        m_nameField->setText(m_scratchPadSmartAccount->name());
        m_predicateEditor->setPredicate(m_scratchPadSmartAccount->lineItemPredicate());
        m_loadingPredicate = false;
    }
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
    // Filling the rule editor is no edit.
    setEdited(false);
}

void QVTSmartAccountEditorWindowController::save()
{
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    saveSmartAccount(&error);
    QPointer<QVTSmartAccountEditorWindowController> self(this);
    if (delegate())
        delegate()->smartAccountEditorControllerDidCommitChanges(this, true, m_smartAccount);
    if (self)
        QVTMainSourceListItemEditorWindowController::save();
}

void QVTSmartAccountEditorWindowController::cancel()
{
    QVTSmartAccount *account = m_smartAccount;
    QPointer<QVTSmartAccountEditorWindowController> self(this);
    QVTMainSourceListItemEditorWindowController::cancel();
    if (self && delegate())
        delegate()->smartAccountEditorControllerDidCommitChanges(this, false, account);
}

void QVTSmartAccountEditorWindowController::closeWindow()
{
    m_scratchPadSmartAccount = nullptr;
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

void QVTSmartAccountEditorWindowController::refreshPredicateEditor()
{
    if (!m_predicateEditor)
        return;
    QVTAccountsPackage *package = accountsPackage();
    QVTRowTemplateList rows = m_predicateEditor->rowTemplates();
    rows += smartAccountRowTemplatesForPredicateEditor(m_predicateEditor, package,
                                                       package && package->smartAccountUseHiddenAccounts());
    m_predicateEditor->setRowTemplates(rows);
}

void QVTSmartAccountEditorWindowController::predicateEditorDidChange()
{
    if (m_loadingPredicate || !m_predicateEditor)
        return;
    const Predicate predicate = m_predicateEditor->predicate();
    if (m_scratchPadSmartAccount && !predicate.isNull())
        m_scratchPadSmartAccount->setLineItemPredicate(predicate);
    setEdited(true);
}

QWidget *QVTSmartAccountEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTSmartAccountEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    form->addRow(qvtEditorText("Smart Account Name:"), m_nameField);
    layout->addLayout(form);
    m_predicateEditor = new QVTMRuleEditor;
    m_predicateEditor->setObjectName(QStringLiteral("predicateEditor"));
    m_predicateEditor->setMinimumSize(680, 220);
    m_predicateEditor->setRowTemplates(qvtSmartAccountWindowRowTemplates());
    layout->addWidget(m_predicateEditor, 1);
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
        if (m_scratchPadSmartAccount)
            m_scratchPadSmartAccount->setName(text);
        setEdited(true);
    });
    // Rows added, removed or changed, and typing into a row's field.
    connect(m_predicateEditor, &QVTMRuleEditor::predicateChanged, this,
            &QVTSmartAccountEditorWindowController::predicateEditorDidChange);
    refreshPredicateEditor();
    return view;
}
