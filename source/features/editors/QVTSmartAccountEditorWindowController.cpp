/*
 * Edits a smart account's name and saved search on a copy in the scratch pad, and writes them to
 * the account itself when the user saves. Showing the editor fetches the copy, gets the window and
 * fills the fields; later typing and rule changes go to the copy and mark the editor as edited.
 * Saving carries the copy's values over, adjusts the top-level category conditions, names the undo
 * step and reports to the delegate. Closing drops the pointer to the copy, so a later show has to
 * fetch it again.
 */
#include "QVTSmartAccountEditorWindowController.h"

#include "QVTEditorSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTUndoStepName.h"
#include "popup/QVTMPopupWindow.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using mirvo::ComparisonModifier;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

// Has to stay the same string as the key path of the Category row, or its conditions are no longer
// recognised here.
const QLatin1String kCategoryKeyPath("transaction.lineItems.account.uniqueID");

// Take a transaction with line items in A and B. "ANY category != A" would hold because of B; "ALL
// category != A" fails because of A, which is what "is not A" should mean to the user.
Predicate withCategoryModifier(const Predicate &member)
{
    if (member.kind() != Predicate::Kind::Comparison
        || member.leftExpression().type() != mirvo::Expression::Type::KeyPath
        || member.leftExpression().keyPath() != kCategoryKeyPath)
        return member;
    // Operators other than == and != keep the modifier they came with.
    ComparisonModifier modifier = member.comparisonModifier();
    if (member.operatorType() == PredicateOperator::NotEqualTo)
        modifier = ComparisonModifier::All;
    else if (member.operatorType() == PredicateOperator::EqualTo)
        modifier = ComparisonModifier::Any;
    return Predicate::comparison(member.leftExpression(), member.rightExpression(), member.operatorType(), modifier,
                                 member.options());
}

} // namespace

// In "category == A AND (category != B OR memo contains x)" the first condition gets ANY, while
// the bracketed group is passed on as it is. A lone comparison counts as its own top level.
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
    // A result that is no smart account becomes null here, and the methods that use the copy test
    // for that.
    m_scratchPadSmartAccount = dynamic_cast<QVTSmartAccount *>(scratchPadAccountsPackage()->objectForForeignObject(account));
}

void QVTSmartAccountEditorWindowController::applyChanges()
{
    // After closeWindow the copy is null, so a late call changes nothing.
    if (!m_smartAccount || !m_scratchPadSmartAccount)
        return;
    m_smartAccount->setName(m_scratchPadSmartAccount->name());
    const Predicate predicate = m_scratchPadSmartAccount->lineItemPredicate();
    // A null search leaves the account's stored one in place, though the name has been written by
    // then.
    if (!predicate.isNull())
        m_smartAccount->setLineItemPredicate(predicateWithCategoryModifiers(predicate));
}

bool QVTSmartAccountEditorWindowController::saveSmartAccount(mirvo::Error *)
{
    setEdited(false);
    applyChanges();
    if (m_smartAccount)
        qvtNameUndoStep(m_smartAccount->managedObjectContext(), "Account Change");
    return true;
}

void QVTSmartAccountEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    setupScratchPadForSmartAccount(m_smartAccount);
    // Called for its effect: the fields tested next are made in loadContentView.
    window();
    if (m_scratchPadSmartAccount && m_nameField) {
        // Keeps predicateEditorDidChange from writing the search back to the copy while it is
        // being filled in. The name needs no such guard, as setText does not emit textEdited.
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
    reportSaveAndClose(true, m_smartAccount,
                       &QVTMainSourceListItemEditorDelegate::smartAccountEditorControllerDidCommitChanges);
}

void QVTSmartAccountEditorWindowController::cancel()
{
    cancelAndReport(m_smartAccount, &QVTMainSourceListItemEditorDelegate::smartAccountEditorControllerDidCommitChanges);
}

void QVTSmartAccountEditorWindowController::closeWindow()
{
    // Cleared before the base closes, so a change signalled during closing finds no copy to write
    // to.
    m_scratchPadSmartAccount = nullptr;
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

void QVTSmartAccountEditorWindowController::refreshPredicateEditor()
{
    if (m_predicateEditor)
        qvtAppendDocumentRowTemplates(m_predicateEditor, accountsPackage());
}

void QVTSmartAccountEditorWindowController::fitRows()
{
    // Every condition shows with its "+" while the screen has room for the
    // rows; beyond that the list scrolls.
    if (!m_predicateEditor)
        return;
    auto *scroll = m_predicateEditor->findChild<QScrollArea *>();
    if (!scroll || !scroll->widget())
        return;
    const int rows = scroll->widget()->sizeHint().height() + 2 * scroll->frameWidth();
    const QScreen *screen = m_predicateEditor->screen();
    const int room = screen ? screen->availableGeometry().height() / 2 : kMinimumRulesHeight;
    // With 900 pixels available the room is 450: rows of 300 get 300, rows of 600 get 450 and rows
    // of 100 get 220. The inner max matters on a low screen, since std::clamp needs an upper bound
    // no smaller than the lower one.
    const int height = std::clamp(rows, kMinimumRulesHeight, std::max(room, kMinimumRulesHeight));
    m_predicateEditor->setMinimumHeight(height);
    // The pop-up follows its content's size.
    if (QWidget *content = window() ? window()->contentView() : nullptr) {
        // Without this the size hint below could still reflect the old minimum height.
        if (content->layout())
            content->layout()->activate();
        // Grows the content but does not shrink it when rows are removed.
        content->resize(content->width(), std::max(content->height(), content->minimumSizeHint().height()));
    }
}

void QVTSmartAccountEditorWindowController::predicateEditorDidChange()
{
    // Rows come and go with the change: laid out first, then fitted.
    QTimer::singleShot(0, m_predicateEditor, [this] { fitRows(); });
    // Stands after the timer, because rows filled in by loading need fitting too.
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
    m_predicateEditor->setMinimumSize(680, kMinimumRulesHeight);
    // Set before refreshPredicateEditor, which appends to the rows already there.
    m_predicateEditor->setRowTemplates(qvtSmartAccountWindowRowTemplates());
    layout->addWidget(m_predicateEditor, 1);
    addCancelAndSaveButtons(layout);
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_scratchPadSmartAccount)
            m_scratchPadSmartAccount->setName(text);
        setEdited(true);
    });
    // Rows added, removed or changed, and typing into a row's field.
    connect(m_predicateEditor, &QVTMRuleEditor::predicateChanged, this,
            &QVTSmartAccountEditorWindowController::predicateEditorDidChange);
    refreshPredicateEditor();
    // Deferred, so that fitRows asks for the window after this view has been returned.
    QTimer::singleShot(0, m_predicateEditor, [this] { fitRows(); });
    return view;
}
