#pragma once

#include "ruleeditor/QVTMRuleEditorRowTemplate.h"
#include "ruleeditor/QVTMRuleEditorRowView.h"

#include "predicate/Predicate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

// Edits a predicate as rows of pop-ups and fields: comparison rows, and
// compound rows ("All", "Any" or "None" of the following are true) that
// nest rows inside them. Which rows exist is decided by row templates; the
// editor shows a predicate by asking each template how well it matches each
// part of the tree, and builds the predicate back from the rows.
//
// With a compound template the top row is always a compound row; a
// predicate that is not a compound is shown inside an "All" row of its own,
// and comes back unwrapped while that row holds just that one row.
//
// Parts of a predicate that no template can show are not dropped: they stay
// as read-only rows that show their format text, are kept unchanged in the
// predicate the editor gives back (unless the user removes them), and are
// reported through unrepresentablePredicates() and a signal.
class QVTMRuleEditor : public QWidget
{
    Q_OBJECT

public:
    using RowTemplatePointer = std::shared_ptr<QVTMRuleEditorRowTemplate>;

    explicit QVTMRuleEditor(QWidget *parent = nullptr);
    ~QVTMRuleEditor() override;

    // Replaces the templates; the rows are rebuilt from the current predicate.
    void setRowTemplates(QList<RowTemplatePointer> rowTemplates);
    const QList<RowTemplatePointer> &rowTemplates() const { return m_rowTemplates; }

    // Fills the rows; false when parts of it could not be shown (see
    // unrepresentablePredicates). A null predicate gives an empty top row.
    bool setPredicate(const mirvo::Predicate &predicate);
    // The predicate the rows stand for; null when there are no rows.
    mirvo::Predicate predicate() const;
    // The parts of the last predicate set that no template could show.
    const QList<mirvo::Predicate> &unrepresentablePredicates() const { return m_unrepresentable; }

    // The rows on screen, top to bottom.
    QList<QVTMRuleEditorRowView *> rowViews() const;
    int numberOfRows() const { return int(m_rowViews.size()); }

    // Adds a condition of the first comparison template at the end of the
    // top level; false when there is no comparison template.
    bool addRow();

Q_SIGNALS:
    // The user changed, added or removed a row.
    void predicateChanged();
    void unrepresentablePredicatesFound(const QList<mirvo::Predicate> &predicates);

private:
    struct Node;
    struct Entry
    {
        const QVTMRuleEditorRowTemplate *rowTemplate;
        int index;
    };

    const QVTMRuleEditorRowTemplate *bestTemplate(const mirvo::Predicate &predicate) const;
    const QVTMRuleEditorRowTemplate *firstTemplate(bool compound) const;
    std::unique_ptr<Node> makeNode(const mirvo::Predicate &predicate, Node *parent);
    std::unique_ptr<Node> makeDefaultNode(bool compound, Node *parent) const;
    std::unique_ptr<Node> makeRoot() const;
    mirvo::Predicate predicateFor(const Node &node) const;
    QList<Entry> entries(bool compound) const;

    void rebuildRows();
    void addRowViews(Node &node, int depth);
    void buildComparisonRow(QVTMRuleEditorRowView *row, Node &node);
    void buildCompoundRow(QVTMRuleEditorRowView *row, Node &node);
    void wireButtons(QVTMRuleEditorRowView *row, Node &node);
    void insertAfter(Node &node, bool compound);
    void remove(Node &node);
    void changed(bool structure);

    QList<RowTemplatePointer> m_rowTemplates;
    std::unique_ptr<Node> m_root;
    QList<mirvo::Predicate> m_unrepresentable;
    QList<QPointer<QVTMRuleEditorRowView>> m_rowViews;
    QVBoxLayout *m_rowsLayout = nullptr;
    bool m_building = false;
};
