#pragma once

#include "ruleeditor/QVTMRuleEditorRowTemplate.h"

#include <QFrame>
#include <QList>

#include <memory>

class QVTAccountsPackage;
class QVTImportMatchTemplate;
class QVTMRuleEditor;

// The rows an import rule is made of: All/Any/None groups, the payee and
// memo as texts, the amount, and (when the document has active source
// accounts) the account, by name.
QList<std::shared_ptr<QVTMRuleEditorRowTemplate>> qvtImportRuleRowTemplates(QVTAccountsPackage *package);

// Whether some condition compares with a text that is empty once trimmed:
// a rule like that would match almost every imported item.
bool qvtImportRuleHasEmptyText(const mirvo::Predicate &predicate);

// One rule of the rule editor: a box with the rule's predicate in a rule
// editor, drawn as selected when it is the editor's selected rule. Changes
// of the rows go straight into the rule (of the editor's scratch pad).
class QVTImportMatchTemplateCollectionViewItem : public QFrame
{
    Q_OBJECT

public:
    explicit QVTImportMatchTemplateCollectionViewItem(QWidget *parent = nullptr);

    QVTImportMatchTemplate *representedObject() const { return m_rule; }
    // Shows the rule; a rule without a predicate gets the one of a first
    // row at once.
    void setRepresentedObject(QVTImportMatchTemplate *rule, QVTAccountsPackage *package);
    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage; }
    QVTMRuleEditor *predicateEditor() const { return m_predicateEditor; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

signals:
    void clicked(QVTImportMatchTemplateCollectionViewItem *item);
    void predicateChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void storePredicate();

    QVTImportMatchTemplate *m_rule = nullptr;
    QVTAccountsPackage *m_accountsPackage = nullptr;
    QVTMRuleEditor *m_predicateEditor = nullptr;
    bool m_selected = false;
    bool m_loading = false;
};
