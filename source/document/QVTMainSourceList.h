#pragma once

#include "QVTSourceListItem.h"

#include <QString>

#include <memory>

class GradientSelectionOutlineView;
class QVTAccountsPackage;
class QVTMainSourceListItemEditorWindowController;
class QVTPrimaryAccount;

// The source list on the left of the main window, as the window drives it.
// The source-list feature makes it (see QVTDocumentFeatures) and tells the
// window what was selected through the window's source-list methods.
class QVTMainSourceList
{
public:
    virtual ~QVTMainSourceList() = default;

    virtual GradientSelectionOutlineView *accountSelectionListView() const = 0;
    virtual void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) = 0;
    virtual QVTAccountsPackage *accountsPackage() const = 0;
    virtual void reloadViewData() = 0;

    virtual QVTSourceListItem *selectedItem() const = 0;
    // The row the commands act on.
    virtual QVTSourceListItem *chosenItem() const = 0;
    virtual QVTPrimaryAccount *selectedAccount() const = 0;
    virtual void selectPrimaryAccount(QVTPrimaryAccount *account) = 0;
    virtual void selectSyncSettings() = 0;
    virtual void selectManagedItem(const QString &identifier) = 0;
    // The row of the web site with that address text, which shows its page.
    virtual void selectWebsite(const QString &websiteURLText) = 0;
    // Expands REPORTS and selects the report's row, by its unique id (an
    // empty id selects nothing).
    virtual void selectReport(const QString &reportUniqueID) = 0;
    // Expands BUDGETS and selects the budget's row.
    virtual void selectBudget(const QString &budgetUniqueID) = 0;

    virtual bool canDeleteChosenItem() const = 0;
    virtual void deleteSelectedAccounts() = 0;
    virtual void showChildAccountWindow() = 0;
    // The attached editor of the chosen row (one at a time).
    virtual bool canShowAccountEditor() const = 0;
    virtual void showAccountEditor() = 0;
    virtual QVTMainSourceListItemEditorWindowController *currentEditorController() const = 0;

    virtual bool commitEditing() = 0;
    virtual void discardEditing() = 0;
};
