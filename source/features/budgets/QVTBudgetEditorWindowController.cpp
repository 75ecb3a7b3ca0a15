/*
 * Edits a budget's name and source accounts through a QVTBudgetEditorSession. Typing and ticking
 * go straight into the session, and save() has the session write them, closing the editor only if
 * that succeeds. The account list and the session's nodes are tied together by position alone, so
 * row n must stay node n. Without a budget there is no session: the fields come up empty and
 * save() does nothing.
 */
#include "QVTBudgetEditorWindowController.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTPrimaryAccount.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

QVTBudgetEditorWindowController::QVTBudgetEditorWindowController(std::shared_ptr<QVTAccountsPackage> package, QVTBudget *budget,
                                                                 QObject *parent)
    : QVTMainSourceListItemEditorWindowController(std::move(package), parent)
    , m_budget(budget)
    , m_session(budget ? std::make_unique<QVTBudgetEditorSession>(*budget) : nullptr)
{
}

QString QVTBudgetEditorWindowController::saveChangesDialog() const
{
    return QVTBudgetText::localized("Would you like to save the changes to this budget?");
}

QString QVTBudgetEditorWindowController::errorText() const
{
    // The label does not exist until loadContentView has run, so it is checked first.
    return m_error && !m_error->isHidden() ? m_error->text() : QString();
}

QWidget *QVTBudgetEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTBudgetEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    m_name = new QLineEdit(view);
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(new QLabel(QVTBudgetText::localized("Name:"), view));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(QVTBudgetText::localized("Source accounts:"), view));
    m_accounts = new QListWidget(view);
    m_accounts->setObjectName(QStringLiteral("sourceAccounts"));
    layout->addWidget(m_accounts, 1);
    m_error = new QLabel(view);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    layout->addWidget(m_error);
    addCancelAndSaveButtons(layout);
    if (m_session) {
        m_name->setText(m_session->name());
        for (const QVTBudgetAccountSelectionNode &node : m_session->sourceAccountNodes()) {
            // Passing the list as parent appends the item, which puts it in the row matching its
            // node's index.
            auto *item = new QListWidgetItem(node.account->name(), m_accounts);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        // An item shows its check box only once a check state is set, so this call also makes the
        // boxes appear.
        refreshTicks();
    }
    // textEdited fires for the user's typing and not for setText, so filling the field in code
    // does not count as an edit.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        controlTextDidBeginEditing();
        if (m_session)
            m_session->setName(text);
    });
    connect(m_accounts, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // The row number serves as the node index in the session.
        if (m_session)
            m_session->setSelected(m_accounts->row(item), item->checkState() == Qt::Checked);
    });
    return view;
}

void QVTBudgetEditorWindowController::refreshTicks()
{
    // setCheckState emits itemChanged, which would write back into the session while its nodes are
    // being read.
    const QSignalBlocker quiet(m_accounts);
    const QList<QVTBudgetAccountSelectionNode> &nodes = m_session->sourceAccountNodes();
    // Bounded by both counts, so a difference between nodes and rows cannot reach a missing item.
    for (int row = 0; row < nodes.size() && row < m_accounts->count(); ++row)
        m_accounts->item(row)->setCheckState(nodes[row].selected ? Qt::Checked : Qt::Unchecked);
}

void QVTBudgetEditorWindowController::save()
{
    // Stops before touching the session if the window will not give up its current field.
    if (!m_session || !makeWindowFirstResponder())
        return;
    // Taken from the field once more, because text put there in code did not pass through
    // textEdited.
    if (m_name)
        m_session->setName(m_name->text());
    mirvo::Error refused;
    if (!m_session->save(&refused)) {
        // A refused account is unticked; the editor stays open.
        if (m_accounts)
            refreshTicks();
        if (m_error) {
            m_error->setText(refused.localizedDescription() + QLatin1Char('\n') + refused.localizedRecoverySuggestion());
            m_error->show();
        }
        return;
    }
    // Reached only after a successful save; a refusal returns above with the editor still marked
    // as edited.
    setEdited(false);
    reportSaveAndClose(true, m_budget, &QVTMainSourceListItemEditorDelegate::budgetEditorControllerDidCommitChanges);
}

void QVTBudgetEditorWindowController::cancel()
{
    // Cancelling reports through the same delegate method as saving, so the delegate tells the two
    // apart by the flag it receives.
    cancelAndReport(m_budget, &QVTMainSourceListItemEditorDelegate::budgetEditorControllerDidCommitChanges);
}
