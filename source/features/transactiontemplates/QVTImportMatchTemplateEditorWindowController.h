#pragma once

#include "QVTMainSourceListItemEditorWindowController.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVTImportMatchTemplate;
class QVTImportMatchTemplateCollectionViewItem;
class QVTImportMatchTemplateEditorWindowController;
class QVTTransactionTemplate;

// What the rule editor tells the template editor that opened it.
class QVTImportMatchTemplateEditorDelegate : public QVTMainSourceListItemEditorDelegate
{
public:
    // After a save (YES, with the rules as they were handed in) or a cancel
    // (NO, nothing).
    virtual void importMatchTemplateEditorController(QVTImportMatchTemplateEditorWindowController *, bool didCommit,
                                                     const QList<QVTImportMatchTemplate *> &importMatches)
    {
        Q_UNUSED(didCommit);
        Q_UNUSED(importMatches);
    }
};

// The import rules of one transaction template: one box per rule with its
// conditions, + and − to add and delete, Save and Cancel. It edits copies of
// the rules in a scratch pad and writes them back only on Save.
//
// Save writes back the rules it showed and those added; it deletes only
// rules it showed that were deleted in it (a rule it could not show, such
// as one not yet saved in the document, stays). It refuses while a
// condition compares with an empty text, which would match almost every
// imported item. A save of the document that fails is shown and the editor
// stays open.
class QVTImportMatchTemplateEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    static constexpr auto kQVTImportMatchTemplateEditorWindowControllerContext =
        "QVTImportMatchTemplateEditorWindowControllerContext";

    explicit QVTImportMatchTemplateEditorWindowController(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                          QObject *parent = nullptr);
    ~QVTImportMatchTemplateEditorWindowController() override;

    // The template's rules in the editor's package, in the opener's order.
    const QList<QVTImportMatchTemplate *> &importMatchTemplates() const { return m_importMatchTemplates; }
    void setImportMatchTemplates(QList<QVTImportMatchTemplate *> rules) { m_importMatchTemplates = std::move(rules); }
    QVTTransactionTemplate *transactionTemplate() const { return m_transactionTemplate; }
    void setTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
    {
        m_transactionTemplate = transactionTemplate;
    }

    // The rules being edited, in the scratch pad, in display order.
    const QList<QVTImportMatchTemplate *> &scratchPadImportMatchTemplates() const
    {
        return m_scratchPadImportMatchTemplates;
    }
    QVTImportMatchTemplate *selectedImportMatchTemplate() const;
    // The selected index, -1 for none.
    int selectionIndex() const { return m_selectionIndex; }
    void setSelectionIndex(int index);
    QList<QVTImportMatchTemplateCollectionViewItem *> itemViews() const { return m_itemViews; }

    QString saveChangesDialog() const override;
    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;
    void save() override;
    void cancel() override;
    void discardEditing() override;
    void closeWindow() override;

    void addImportMatch();
    void deleteImportMatch();
    // Writes the rules back into the editor's package and saves it; false
    // with the error when a rule compares with an empty text (nothing
    // written) or when the save failed.
    bool saveImportMatches(mirvo::Error *error);
    void applyChanges();
    void setupScratchPadImportMatchTemplatesFromTemplates(const QList<QVTImportMatchTemplate *> &rules);

    QPushButton *deleteButton() const { return m_deleteButton; }

protected:
    QWidget *loadContentView() override;

private:
    void rebuildItemViews();
    void reportCommit(bool didCommit);

    QList<QVTImportMatchTemplate *> m_importMatchTemplates;
    QVTTransactionTemplate *m_transactionTemplate = nullptr;
    QList<QVTImportMatchTemplate *> m_scratchPadImportMatchTemplates;
    // The rules that were shown: the scratch-pad copy of each rule handed
    // in, by its rule. Only these are deleted when dropped from the list.
    QHash<QVTImportMatchTemplate *, QVTImportMatchTemplate *> m_shownCounterparts;
    // Rules added here and already written back by an earlier Save whose
    // document save failed: written again, not inserted twice.
    QHash<QVTImportMatchTemplate *, QVTImportMatchTemplate *> m_writtenBack;
    int m_selectionIndex = -1;
    QList<QVTImportMatchTemplateCollectionViewItem *> m_itemViews;
    QPointer<QWidget> m_listView;
    QVBoxLayout *m_listLayout = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
