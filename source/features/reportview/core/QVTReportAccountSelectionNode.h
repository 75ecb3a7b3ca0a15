#pragma once

#include <QList>

#include <memory>
#include <vector>

class QVTAccount;

// One account or category in a checked list or tree of a report's editor.
// A checked node is 1, an unchecked one 0, and one that is unchecked itself
// with a checked descendant answers -1 (mixed). Checking or unchecking a
// node does the same to all its descendants; a child cannot be changed by
// hand while its parent is checked.
class QVTReportAccountSelectionNode
{
public:
    using Nodes = std::vector<std::unique_ptr<QVTReportAccountSelectionNode>>;

    explicit QVTReportAccountSelectionNode(QVTAccount *account, QVTReportAccountSelectionNode *parent = nullptr);
    ~QVTReportAccountSelectionNode();
    QVTReportAccountSelectionNode(const QVTReportAccountSelectionNode &) = delete;
    QVTReportAccountSelectionNode &operator=(const QVTReportAccountSelectionNode &) = delete;

    QVTAccount *account() const { return m_account; }
    QVTReportAccountSelectionNode *parent() const { return m_parent; }

    // Mixed only while a descendant is checked: once the last checked child
    // is unchecked the node is unchecked again.
    qint64 selected() const;
    // -1 proposed for an unchecked node (the next state of a tri-state box)
    // checks it. The state goes down to every descendant.
    void setSelected(qint64 state);
    bool hasSelectedChildren() const;
    // Checked and unchecked swap, all the way down; a mixed node stays mixed.
    void reverseSelectionState();
    bool enabled() const { return !m_parent || m_parent->selected() != 1; }

    // The child categories of a category, made on first request; none for
    // any other account.
    const Nodes &children() const;
    // Nodes made by hand, for accounts that are not categories.
    void makeChildNodesFromAccounts(const QList<QVTAccount *> &accounts);

    // Every node at any depth whose account is one of `accounts` is checked.
    void checkNodesForAccounts(const QList<QVTAccount *> &accounts);
    // Depth first, each node before its children: the accounts of checked
    // nodes; a mixed node is skipped, its checked descendants are taken.
    void addAccountsToList(QList<QVTAccount *> &accounts) const;

private:
    QVTAccount *m_account = nullptr;
    QVTReportAccountSelectionNode *m_parent = nullptr;
    mutable Nodes m_children;
    mutable bool m_childrenMade = false;
    qint64 m_selected = 0;
};
