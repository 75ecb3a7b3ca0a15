#pragma once

#include "core/Error.h"

#include <QList>
#include <QString>

class QVTAccountsPackage;
class QVTBudget;
class QVTPrimaryAccount;

// One row of the budget editor's account list.
struct QVTBudgetAccountSelectionNode
{
    QVTPrimaryAccount *account = nullptr;
    qint64 selected = 0;
};

// The budget editor without its window: the budget's name and the source
// accounts of its current snapshot, changed in the document only on Save.
class QVTBudgetEditorSession
{
public:
    // The budget is the document's; it must outlive the session.
    explicit QVTBudgetEditorSession(QVTBudget &budget);

    QVTBudget &budget() const { return m_budget; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isEdited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

    // One per active source account, by name; the snapshot's source
    // accounts ticked (every one when it stores none).
    const QList<QVTBudgetAccountSelectionNode> &sourceAccountNodes() const { return m_nodes; }
    void setSelected(qsizetype node, bool selected);

    // An account that is already an envelope of the budget is refused
    // ("Account In Use", code 5).
    bool validateSourceAccount(const QVTPrimaryAccount *account, mirvo::Error *error) const;
    // Validates the name and the ticked accounts (every account when none
    // is ticked), stores both and saves the document. A refused account is
    // unticked; on any failure the session stays open with the error.
    bool save(mirvo::Error *error);

private:
    void setupForBudget();

    QVTBudget &m_budget;
    QString m_name;
    QList<QVTBudgetAccountSelectionNode> m_nodes;
    bool m_edited = false;
};
