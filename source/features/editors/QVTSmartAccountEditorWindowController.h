#pragma once

#include <QLineEdit>
#include "ruleeditor/QVTMRuleEditor.h"
#include "QVTMainSourceListItemEditorWindowController.h"
#include "QVTSmartAccountPredicateEditorRowTemplate.h"

#include "core/Error.h"
#include "predicate/Predicate.h"

#include <QPointer>

class QLineEdit;
class QVTMRuleEditor;
class QVTSmartAccount;

// The attached editor of a smart account: its name and its saved search,
// edited in a rule editor on the account's copy in the scratch pad.
class QVTSmartAccountEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    using QVTMainSourceListItemEditorWindowController::QVTMainSourceListItemEditorWindowController;

    QVTSmartAccount *smartAccount() const { return m_smartAccount; }
    void setSmartAccount(QVTSmartAccount *account) { m_smartAccount = account; }
    QVTSmartAccount *scratchPadSmartAccount() const { return m_scratchPadSmartAccount; }

    void setupScratchPadForSmartAccount(QVTSmartAccount *account);
    // The name, and the search with its top-level category conditions made
    // to mean "some line item of the transaction is" (ANY, for ==) and "no
    // line item of the transaction is" (ALL, for !=).
    void applyChanges();
    bool saveSmartAccount(mirvo::Error *error);
    // The top-level category rule applied to a predicate.
    static mirvo::Predicate predicateWithCategoryModifiers(const mirvo::Predicate &predicate);

    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;
    void save() override;
    void cancel() override;
    void closeWindow() override;

    // The window's rows followed by the document's smart-account rows.
    void refreshPredicateEditor();
    void predicateEditorDidChange();

    static QVTRowTemplateList smartAccountRowTemplatesForPredicateEditor(QVTMRuleEditor *predicateEditor,
                                                                         QVTAccountsPackage *package,
                                                                         bool includeHidden)
    {
        return qvtSmartAccountRowTemplatesForPredicateEditor(predicateEditor, package, includeHidden);
    }

    QLineEdit *nameField() const { return m_nameField; }
    QVTMRuleEditor *predicateEditor() const { return m_predicateEditor; }

protected:
    QWidget *loadContentView() override;

private:
    static constexpr int kMinimumRulesHeight = 220;
    void fitRows();

    QVTSmartAccount *m_smartAccount = nullptr;
    QVTSmartAccount *m_scratchPadSmartAccount = nullptr;
    QPointer<QLineEdit> m_nameField;
    QPointer<QVTMRuleEditor> m_predicateEditor;
    bool m_loadingPredicate = false;
};
