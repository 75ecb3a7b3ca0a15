/*
 * Keeps a tree of accounts that can be checked and collects the checked ones. A node stores only 1
 * or 0 in m_selected; the mixed state -1 is worked out from its children when asked. Category
 * children are made lazily by children(), so walks through it build the tree, while
 * hasSelectedChildren looks at m_children alone. A parent owns its children, and a child points
 * back without owning.
 */
#include "QVTReportAccountSelectionNode.h"

#include "primary/QVTCategory.h"

QVTReportAccountSelectionNode::QVTReportAccountSelectionNode(QVTAccount *account, QVTReportAccountSelectionNode *parent)
    : m_account(account), m_parent(parent)
{
}

QVTReportAccountSelectionNode::~QVTReportAccountSelectionNode() = default;

qint64 QVTReportAccountSelectionNode::selected() const
{
    if (m_selected == 1)
        return 1;
    return hasSelectedChildren() ? -1 : 0;
}

void QVTReportAccountSelectionNode::setSelected(qint64 state)
{
    // On a node that is checked, -1 is not turned into 1 but falls to the next test, which makes
    // it 0, as it does any value other than 1.
    if (state == -1 && m_selected != 1)
        state = 1;
    if (state != 1)
        state = 0;
    m_selected = state;
    for (const auto &child : children())
        child->setSelected(state);
}

bool QVTReportAccountSelectionNode::hasSelectedChildren() const
{
    // Only made children can be checked: making them is what checking does.
    for (const auto &child : m_children)
        if (child->m_selected == 1 || child->hasSelectedChildren())
            return true;
    return false;
}

void QVTReportAccountSelectionNode::reverseSelectionState()
{
    const bool mixed = m_selected != 1 && hasSelectedChildren();
    if (!mixed)
        m_selected = m_selected == 1 ? 0 : 1;
    for (const auto &child : children())
        child->reverseSelectionState();
}

const QVTReportAccountSelectionNode::Nodes &QVTReportAccountSelectionNode::children() const
{
    if (!m_childrenMade) {
        m_childrenMade = true;
        if (auto *category = dynamic_cast<QVTCategory *>(m_account); category && category->accountRole() == 2) {
            for (QVTCategory *child : category->childCategories()) {
                auto node = std::make_unique<QVTReportAccountSelectionNode>(
                    child, const_cast<QVTReportAccountSelectionNode *>(this));
                // A child made under a checked parent is checked with it.
                node->m_selected = m_selected == 1 ? 1 : 0;
                m_children.push_back(std::move(node));
            }
        }
    }
    return m_children;
}

void QVTReportAccountSelectionNode::makeChildNodesFromAccounts(const QList<QVTAccount *> &accounts)
{
    m_childrenMade = true;
    // Destroys the child nodes made before, so pointers to them must not be kept. The flag set
    // above stops children() from adding categories to the hand-made nodes.
    m_children.clear();
    for (QVTAccount *account : accounts)
        m_children.push_back(std::make_unique<QVTReportAccountSelectionNode>(account, this));
}

void QVTReportAccountSelectionNode::checkNodesForAccounts(const QList<QVTAccount *> &accounts)
{
    // This walk only ever checks: a node already checked stays so even if its account is not
    // listed.
    if (accounts.contains(m_account))
        setSelected(1);
    for (const auto &child : children())
        child->checkNodesForAccounts(accounts);
}

void QVTReportAccountSelectionNode::addAccountsToList(QList<QVTAccount *> &accounts) const
{
    if (m_selected == 1)
        accounts.append(m_account);
    for (const auto &child : children())
        child->addAccountsToList(accounts);
}
