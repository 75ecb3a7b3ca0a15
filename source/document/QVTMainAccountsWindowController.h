#pragma once

#include "QVTMainWindowSettings.h"
#include "QVTPasswordSheets.h"
#include "QVTResponder.h"
#include "QVTResponderFeatureDisplay.h"
#include "QVTWindowController.h"

#include "QVTMainSourceListController.h"
#include "NewItemController.h"

#include <QMainWindow>
#include <QPageLayout>
#include <QPointer>

#include <functional>
#include <memory>

class AccountsDocument;
class MainDocumentSplitView;
class QLineEdit;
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

protected:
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
                                        public QVTMainSourceListControllerDelegate,
                                        public NewItemControllerDelegate,
                                        public QVTFeatureDisplayResponder
{
    Q_OBJECT

public:
    static constexpr int kAuxiliaryViewHeight = 220;
    static constexpr int kMinimumSourceListWidth = 210;

    // Adds the application's menus and toolbar items to each new window.
    using WindowDecorator = std::function<void(QMainWindow *window, QVTMainAccountsWindowController *controller)>;
    static void setWindowDecorator(WindowDecorator decorator);

    explicit QVTMainAccountsWindowController(QObject *parent = nullptr);
    ~QVTMainAccountsWindowController() override;

    AccountsDocument *delegate() const { return m_delegate; }
    void setDelegate(AccountsDocument *delegate) { m_delegate = delegate; }

    // The package whose data the window shows; none detaches the window.
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package);
    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }

    QVTProgressDisplay *progressDisplay();
    QVTAccountsViewControllerBase *currentViewController() const { return m_currentViewController.get(); }
    void setCurrentViewController(std::unique_ptr<QVTAccountsViewControllerBase> controller);

    // What the document controller's end steps select; null clears.
    void selectPrimaryAccount(QVTPrimaryAccount *account);
    void selectReport(std::nullptr_t);
    QVTPrimaryAccount *selectedAccount() const;

    // The editing chain: the source list first, then the content view.
    bool commitEditing() override;
    void discardEditing() override;

    void setAuxiliaryViewVisible(bool visible);
    // The pane's divider after a drag: snaps to shown (220) or hidden.
    void auxilliarySplitViewDidEndResize();
    bool auxiliaryViewVisible() const { return m_auxiliaryViewVisible; }

    // The window's parts, for the window and its tests.
    QVTMainSourceListController *mainSourceListController() const { return m_sourceListController; }
    QTreeView *sourceList() const;
    QSplitter *sourceListSplitView() const { return m_sourceListSplitView; }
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

    // The document's print settings, handed to every content view.
    const QPageLayout &printInfo() const { return m_printInfo; }
    void setPrintInfo(const QPageLayout &printInfo);
    // The Print command: runs the current content's print job, if it has one.
    void printDocument();
    // -- page margins: Page Setup and the margins sheet edit the print settings.
    void runPageLayout(bool marginsOnly);

    // The source list's delegate.
    bool mainSourceListControllerWillChangeSelection(QVTMainSourceListController *) override;
    void mainSourceListControllerDidSelectItem(QVTMainSourceListController *, QVTSourceListItem *item,
                                               bool showInChildWindow) override;
    void mainSourceListControllerDidSelectNothing(QVTMainSourceListController *) override;

    // The new-item sheets' results: the new item is selected.
    void newAccountGroupControllerDidFinishCreatingGroupAccount(NewAccountGroupController *, QVTGroupAccount *group) override;
    void smartAccountControllerDidFinishCreatingAccount(CVLSmartAccountController *, QVTSmartAccount *account) override;
    void newAccountControllerDidFinishCreatingAccount(NewAccountController *, QVTPrimaryAccount *account) override;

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
    bool endEditingInWindow();
    void selectAfterReload(QVTPrimaryAccount *account);
    void runNewItemSheet(NewItemController *sheet);
    void applyAuxiliaryViewVisible(bool visible);
    int auxiliaryDividerPosition(bool visible) const;
    void mainSplitViewDidResize();
    void changePassword();
    void showSetPasswordDialog();
    void editLoan();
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
    QVTMainSourceListController *m_sourceListController = nullptr;
    QWidget *m_auxiliaryView = nullptr;
    QWidget *m_mainView = nullptr;
    QWidget *m_mainButtonBarView = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPageLayout m_printInfo;
    std::unique_ptr<class MarginControllerHost> m_marginHost; // page margins
    bool m_auxiliaryViewVisible = true;
    bool m_loading = false;
};
