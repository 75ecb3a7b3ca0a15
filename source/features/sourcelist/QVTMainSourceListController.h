#pragma once

#include "QVTMainSourceList.h"
#include "QVTMainSourceListModel.h"

#include "QVTMainSourceListItemEditorWindowController.h"

#include "notifications/ObserverToken.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class GradientSelectionOutlineView;
class QVTAccountsPackage;
class QVTBudget;
class QVTMainSourceListController;
class QVTPrimaryAccount;
class QMenu;
class QWidget;

// Told what the source list selected, so the matching content is shown.
// Every operation has a neutral default.
class QVTMainSourceListControllerDelegate
{
public:
    virtual ~QVTMainSourceListControllerDelegate() = default;
    // NO keeps the current row.
    virtual bool mainSourceListControllerWillChangeSelection(QVTMainSourceListController *) { return true; }
    // One call for every kind of row; the child-window flag asks for a window of its own.
    virtual void mainSourceListControllerDidSelectItem(QVTMainSourceListController *, QVTSourceListItem *,
                                                       bool /*showInChildWindow*/) { }
    virtual void mainSourceListControllerDidSelectNothing(QVTMainSourceListController *) { }
};

// Drives the source list: builds the tree from the package, keeps it
// current, reports the selection, keeps the selection and the expanded rows
// in the window settings and restores them, and deletes and moves rows.
class QVTMainSourceListController : public QObject,
                                    public QVTMainSourceList,
                                    public QVTMainSourceListItemEditorDelegate
{
    Q_OBJECT

public:
    explicit QVTMainSourceListController(QWidget *parentWidget, QObject *parent = nullptr);
    ~QVTMainSourceListController() override;

    // The editor of a report's row, from the report views above this list:
    // whether a report has one, and a new one for it.
    struct ReportEditors
    {
        std::function<bool(QVTReport *report)> hasEditor;
        std::function<std::unique_ptr<QVTMainSourceListItemEditorWindowController>(
            QVTReport *report, const std::shared_ptr<QVTAccountsPackage> &package)>
            makeEditor;
    };
    static void setReportEditors(ReportEditors editors);
    // The editor of a budget's row, from the budget windows above this list.
    using BudgetEditorFactory = std::function<std::unique_ptr<QVTMainSourceListItemEditorWindowController>(
        QVTBudget *budget, const std::shared_ptr<QVTAccountsPackage> &package)>;
    static void setBudgetEditor(BudgetEditorFactory factory);

    GradientSelectionOutlineView *accountSelectionListView() const override { return m_view; }
    QVTMainSourceListModel *model() const { return m_model; }

    void setDelegate(QVTMainSourceListControllerDelegate *delegate) { m_delegate = delegate; }
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) override;
    QVTAccountsPackage *accountsPackage() const override { return m_package.get(); }

    QVTSourceListItem *currentSelectedItem() const;
    QVTSourceListItem *selectedItem() const override;
    // The row the commands act on.
    QVTSourceListItem *chosenItem() const override;
    // The first visible row whose id matches; rows in collapsed groups are not found.
    QModelIndex itemForIdentifier(const QString &uniqueId) const;

    void reloadViewData() override;
    void selectPrimaryAccount(QVTPrimaryAccount *account) override;
    void selectScheduledTransactions();
    void selectSyncSettings() override;
    void selectManagedItem(const QString &identifier) override;
    // The row of the web site with that address text, which shows its page.
    void selectWebsite(const QString &websiteURLText) override;
    void selectReport(const QString &reportUniqueID) override;
    void selectBudget(const QString &budgetUniqueID) override;
    QVTPrimaryAccount *selectedAccount() const override;

    // Commands.
    void deleteSelectedAccounts() override;
    void showChildAccountWindow() override;
    bool canDeleteChosenItem() const override;
    // The attached editor of the chosen row (one at a time).
    void showAccountEditor() override;
    bool canShowAccountEditor() const override;
    QVTMainSourceListItemEditorWindowController *currentEditorController() const override { return m_editor.get(); }

    void primaryAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor, bool committed,
                                                        QVTPrimaryAccount *) override;
    void groupAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor, bool committed,
                                                      QVTGroupAccount *) override;
    void budgetEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor, bool committed,
                                                QVTBudget *budget) override;
    void reportEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor, bool committed,
                                                QVTReport *report) override;
    void smartAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor, bool committed,
                                                      QVTSmartAccount *) override;

    bool commitEditing() override;
    void discardEditing() override;

private:
    void bindPackage();
    void unbindPackage();
    void expandItemsFromSettings();
    void hideUnavailableRows();
    void restoreSelection();
    void selectionChanged();
    void updateDelegatesSelection();
    void scheduleReload();
    QStringList currentReportRows() const;
    bool selectionShouldChange();
    void selectIndex(const QModelIndex &index);
    void recordExpansion(const QModelIndex &index, bool expanded);
    QList<QModelIndex> visibleRows() const;
    void deleteItem(QVTSourceListItem *item);
    void showContextMenu(const QPoint &position);
    void showContextMenuFor(const QModelIndex &index, const QPoint &globalPosition);
    void addNewBudgetItem(QMenu *menu);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void editorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor, bool committed);
    std::unique_ptr<QVTMainSourceListItemEditorWindowController> makeEditor(QVTSourceListItem *item) const;

    GradientSelectionOutlineView *m_view = nullptr;
    QVTMainSourceListModel *m_model = nullptr;
    QVTMainSourceListControllerDelegate *m_delegate = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_package;
    QString m_currentSelectedId; // the row last reported, by id (rows are rebuilt)
    bool m_hasReported = false;
    bool m_canChangeSelection = true;
    bool m_restoring = false;
    bool m_reloadPending = false;
    bool m_guarding = false;
    int m_listObserver = 0;
    mirvo::ObserverToken m_checkpointObserver;
    mirvo::ObserverToken m_reportsObserver;
    // The reports' ids and names the list shows; any other change of the
    // document drops the report list too, and must not rebuild the rows.
    QStringList m_shownReports;
    bool m_reportsCheckPending = false;
    mirvo::ObserverToken m_defaultsObserver;
    int m_listStyle = 1;
    std::unique_ptr<QVTMainSourceListItemEditorWindowController> m_editor;
};
