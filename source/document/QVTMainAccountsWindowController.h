#pragma once

#include "QVTMainAuxiliaryPane.h"

#include "QVTMainWindowSettings.h"
#include "QVTPasswordSheets.h"
#include "QVTResponder.h"
#include "QVTResponderFeatureDisplay.h"
#include "QVTWindowController.h"

#include "QVTMainSourceList.h"

#include <QMainWindow>
#include <QPageLayout>
#include <QPointer>

#include <functional>
#include <memory>

class AccountsDocument;
class QVTBudget;
class MainDocumentSplitView;
class QLineEdit;
class QMenu;
class QToolButton;
class QSplitter;
class QTreeView;
class QVTAccountsPackage;
class QVTAccountsViewControllerBase;
class QVTLineItem;
class QVTMainAccountsWindowController;
class QVTPrimaryAccount;
class QVTProgressDisplay;

// The window of a document. It hands the responder chain on to its
// controller and tells it of moves, resizes and close requests.
class QVTMainAccountsWindow : public QMainWindow, public QVTResponderWindow
{
    Q_OBJECT

public:
    explicit QVTMainAccountsWindow(QVTMainAccountsWindowController *controller);
    QVTResponder *windowResponder() const override;
    QVTResponder *contentResponder() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    // The toolbar's controls that Tab stops at, left to right.
    QList<QWidget *> toolbarKeyViews() const;
    // The control Tab reaches the source list from, the toolbar's left out;
    // the list itself when there is none.
    QWidget *lastKeyViewBefore(QWidget *list) const;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QVTMainAccountsWindowController> m_controller;
};

// The controller of a document's main window: the source list on the left
// with the auxiliary pane below it, the content of the chosen item on the
// right, the progress area, and the window's stored settings. Its window
// closes the document.
class QVTMainAccountsWindowController : public QVTWindowController,
                                        public QVTEnterPasswordWindowControllerProtocol,
                                        public QVTFeatureDisplayResponder
{
    Q_OBJECT

public:
    static constexpr int kAuxiliaryViewHeight = 220;
    static constexpr int kMinimumSourceListWidth = 210;

    // Adds the application's menus and toolbar items to each new window.
    using WindowDecorator = std::function<void(QMainWindow *window, QVTMainAccountsWindowController *controller)>;
    static void setWindowDecorator(WindowDecorator decorator);
    // Gives another window of the document (the import window) the same
    // menus; nothing without a decorator.
    static void decorateWindow(QMainWindow *window);

    explicit QVTMainAccountsWindowController(QObject *parent = nullptr);
    ~QVTMainAccountsWindowController() override;

    AccountsDocument *delegate() const { return m_delegate; }
    void setDelegate(AccountsDocument *delegate) { m_delegate = delegate; }

    // The package whose data the window shows; none detaches the window.
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package);
    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }
    const std::shared_ptr<QVTAccountsPackage> &sharedAccountsPackage() const { return m_package; }

    QVTProgressDisplay *progressDisplay();
    QVTAccountsViewControllerBase *currentViewController() const { return m_currentViewController.get(); }
    // The content's control that takes the keys (none while it has none
    // shown), and the focus given to it.
    QWidget *contentKeyView() const;
    bool focusContent();
    void setCurrentViewController(std::unique_ptr<QVTAccountsViewControllerBase> controller);

    // What the document controller's end steps select; null clears.
    void selectPrimaryAccount(QVTPrimaryAccount *account);
    // Expands the reports without changing the chosen row.
    void selectReport(std::nullptr_t);
    // Shows the report's row and its content.
    void selectReport(QVTReport *report);
    void selectBudget(QVTBudget *budget);
    QVTPrimaryAccount *selectedAccount() const;

    // The editing chain: the source list first, then the content view.
    bool commitEditing() override;
    void discardEditing() override;
    void synchronizeWindowTitleWithDocumentName() override { updateWindowTitle(); }

    void setAuxiliaryViewVisible(bool visible);
    // The pane's divider after a drag: snaps to shown (220) or hidden.
    void auxilliarySplitViewDidEndResize();
    bool auxiliaryViewVisible() const { return m_auxiliaryViewVisible; }
    // The feature's pane in it, none without the feature.
    QVTMainAuxiliaryPane *auxiliaryPane() const { return m_auxiliaryPane.get(); }

    // The window's parts, for the window and its tests; the source list is
    // there once the window is loaded and the source-list feature is registered.
    QVTMainSourceList *mainSourceListController() const { return m_sourceListController; }
    QTreeView *sourceList() const;
    QSplitter *sourceListSplitView() const { return m_sourceListSplitView; }
    // The "+" under the source list and its menu; the application fills
    // the menu with its own New commands.
    QToolButton *addButton() const { return m_addButton; }
    QMenu *addPopUpMenu() const { return m_addPopUpMenu; }
    MainDocumentSplitView *splitView() const { return m_splitView; }
    QWidget *mainView() const { return m_mainView; }
    QLineEdit *searchField() const { return m_searchField; }

    // The toolbar's search field, passed to content that answers search.
    bool canSearch() const;
    QString searchString() const;
    void setSearchString(const QString &text);

    // Opens the content in a window of its own, or brings its window forward.
    QVTWindowController *showChildAccountWindowForViewController(const QVTAccountsViewControllerBase &controller);
    // Shows the line item in the account's register (in a child window when
    // asked); the objects may come from another package of the document.
    bool qvtDisplayLineItem(QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow) override;
    // Through the feature that shows the scheduled transactions.
    bool qvtDisplayScheduledTransaction(QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow) override;

    // The document's print settings, handed to every content view.
    const QPageLayout &printInfo() const { return m_printInfo; }
    void setPrintInfo(const QPageLayout &printInfo);
    // The Print command: runs the current content's print job, if it has one.
    void printDocument();
    // The content's pages as a PDF file the person names.
    void exportDocumentAsPDF();
    // The same for content shown in another window of the document (a
    // child window), with the document's print settings.
    void printContent(QVTAccountsViewControllerBase &content, QWidget *parent);
    void exportContentAsPDF(QVTAccountsViewControllerBase &content, QWidget *parent);
    // The name a print or PDF of the content carries: the content's own
    // name, else the document's.
    QString printJobTitle(const QVTAccountsViewControllerBase &content) const;
    // -- page margins: Page Setup and the margins sheet edit the print settings.
    void runPageLayout(bool marginsOnly);

    // What the source list tells of its selection: whether the content lets
    // it change, and the row now selected (the child-window flag asks for a
    // window of its own) or none.
    bool sourceListWillChangeSelection();
    void sourceListDidSelectItem(QVTSourceListItem *item, bool showInChildWindow);
    void sourceListDidSelectNothing();

    // For the sheets the window runs: ends editing in the window (false while
    // a field keeps the focus), and selects the item a sheet made once the
    // source list has taken it in.
    bool endEditingInWindow();
    void selectAfterReload(QVTPrimaryAccount *account);

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;

    bool enterPasswordWindowControllerIsPasswordValid(QVTEnterPasswordWindowController *controller,
                                                      const QString &password) override;

    // Window events.
    bool windowShouldClose() override { return commitEditing(); }
    void windowWillClose() override;
    void windowDidMoveOrResize();
    void reloadSourceList();

signals:
    // The chosen item or the content changed: what is enabled may differ.
    void selectionChanged();

protected:
    QWidget *loadWindow() override;

private:
    void saveViewControllerState(QVTAccountsViewControllerBase *controller);
    void restoreViewControllerState(QVTAccountsViewControllerBase *controller);
    void updateSearchField();
    // Runs the sheet the features registered for the command.
    bool hasWindowSheet(const QString &action) const;
    void runWindowSheet(const QString &action);
    void applyAuxiliaryViewVisible(bool visible);
    int auxiliaryDividerPosition(bool visible) const;
    void mainSplitViewDidResize();
    void changePassword();
    void showSetPasswordDialog();
    bool canEditLoan() const;
    void showWebsiteOfChosenAccount();
    QVTPrimaryAccount *chosenAccountWithWebsite() const;
    void updateWindowTitle();
    QVTMainWindowSettings::Pointer settings() const;

    AccountsDocument *m_delegate = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_package;
    std::unique_ptr<QVTAccountsViewControllerBase> m_currentViewController;
    QPointer<QVTMainAccountsWindow> m_window;
    QPointer<QVTProgressDisplay> m_progressDisplay;
    MainDocumentSplitView *m_splitView = nullptr;
    QSplitter *m_sourceListSplitView = nullptr;
    QToolButton *m_addButton = nullptr;
    QMenu *m_addPopUpMenu = nullptr;
    QVTMainSourceList *m_sourceListController = nullptr;
    QWidget *m_auxiliaryView = nullptr;
    std::unique_ptr<QVTMainAuxiliaryPane> m_auxiliaryPane;
    QWidget *m_mainView = nullptr;
    QWidget *m_mainButtonBarView = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPageLayout m_printInfo;
    std::unique_ptr<class MarginControllerHost> m_marginHost; // page margins
    bool m_auxiliaryViewVisible = true;
    bool m_loading = false;
};
