#pragma once

#include "QVTMainAuxiliaryPane.h"
#include "QVTSourceListItem.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class AccountsDocument;
class AdjustBalanceController;
class QVTAccountManagerWindowController;
class QVTAccountsViewControllerBase;
class QVTMainAccountsWindowController;
class QVTMainSourceList;
class QVTPrimaryAccount;
class QVTTransactionTemplate;
class QWidget;
class TaxItemsController;

// What a document's windows show but do not make: the source list, the
// content of each kind of source-list row, and the sheets their commands
// open. The features above the document register them when the application
// starts, so a new feature never changes the document. Whatever is missing
// is simply absent: an empty content area, a command that does nothing.
struct QVTDocumentFeatures
{
    // Made once per main window, a child of the window's controller.
    using SourceListFactory = std::function<QVTMainSourceList *(QWidget *parentWidget,
                                                                QVTMainAccountsWindowController *window)>;
    using ContentViewFactory = std::function<std::unique_ptr<QVTAccountsViewControllerBase>(const QVTSourceListItem &item)>;
    // A sheet on the main window, run by the window's command of that name.
    using WindowSheet = std::function<void(QVTMainAccountsWindowController *window)>;
    // The document's own windows; each shows itself and is returned to its caller.
    using AccountManagerSheet = std::function<QVTAccountManagerWindowController *(AccountsDocument *document)>;
    using AdjustBalanceSheet = std::function<AdjustBalanceController *(AccountsDocument *document, QVTPrimaryAccount *account)>;
    using TaxItemsWindow = std::function<TaxItemsController *(AccountsDocument *document)>;

    static QVTDocumentFeatures &shared();

    // A new content view controller for the row, none for a kind without content.
    std::unique_ptr<QVTAccountsViewControllerBase> makeContentViewController(const QVTSourceListItem &item) const;
    // The account row's content for the account; none makes the empty
    // register the window shows when nothing is selected.
    std::unique_ptr<QVTAccountsViewControllerBase> makeAccountContentViewController(QVTPrimaryAccount *account) const;

    SourceListFactory sourceList;
    std::map<QVTSourceListItemKind, ContentViewFactory> contentViews;
    QHash<QString, WindowSheet> windowSheets;
    AccountManagerSheet accountManagerSheet;
    AdjustBalanceSheet adjustBalanceSheet;
    TaxItemsWindow taxItemsWindow;
    // Shows the scheduled transactions in the window with the template
    // selected (and its schedule window open when asked); false when it cannot.
    std::function<bool(QVTMainAccountsWindowController *window, QVTTransactionTemplate *transactionTemplate,
                       bool showScheduleWindow)>
        scheduledTransactionDisplay;
    // The pane under the source list (the summary) of a window; none leaves it empty.
    std::function<std::unique_ptr<QVTMainAuxiliaryPane>(QVTMainAccountsWindowController *window)> auxiliaryPane;
};
