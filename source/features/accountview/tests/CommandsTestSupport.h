#pragma once

// The commands' widget tests: an account view with its register on the
// ledger fixture's document, in a window whose controller records the
// requests to show a line item, and the commands reached through the
// register's context menu as a person reaches them.
#include "EditorTestSupport.h"
#include "RowsTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTRegisterContextMenu.h"
#include "QVTResponderFeatureDisplay.h"
#include "QVTResponderMenus.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"

#include "primary/QVTTransactionType.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

#include <utility>
#include <vector>

// Errors and beeps instead of dialogs and sounds.
class RecordingInteraction : public QVTUserInteraction
{
public:
    RecordingInteraction() { QVTUserInteraction::setCurrent(this); }
    ~RecordingInteraction() override { QVTUserInteraction::setCurrent(nullptr); }
    void presentError(const mirvo::Error &error, QWidget *) override { errors.push_back(error); }
    void beep() override { ++beeps; }

    std::vector<mirvo::Error> errors;
    int beeps = 0;
};

// The window's controller as far as the register's jump goes.
class DisplayRecorder : public QVTResponder, public QVTFeatureDisplayResponder
{
public:
    struct Request
    {
        QVTLineItem *lineItem = nullptr;
        QVTPrimaryAccount *account = nullptr;
        bool childWindow = false;
    };
    bool respondsToAction(const QString &) const override { return false; }
    void performAction(const QString &, QObject *) override { }
    bool qvtDisplayLineItem(QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow) override
    {
        requests.push_back({lineItem, account, childWindow});
        return true;
    }
    bool qvtDisplayScheduledTransaction(QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow) override
    {
        scheduleRequests.push_back({transactionTemplate, showScheduleWindow});
        return true;
    }
    std::vector<Request> requests;
    std::vector<std::pair<QVTTransactionTemplate *, bool>> scheduleRequests;
};

class RecordingWindow : public QWidget, public QVTResponderWindow
{
public:
    QVTResponder *windowResponder() const override { return &const_cast<RecordingWindow *>(this)->recorder; }
    DisplayRecorder recorder;
};

class CommandsTest : public RowsTest
{
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        defaults->setBool(false, QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        accountView.reset();
        QGuiApplication::clipboard()->clear();
        RowsTest::TearDown();
    }

    // The account's register in the window, once the test's line items are saved.
    void showAccount(QVTPrimaryAccount *account)
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        accountView.reset();
        accountView = std::make_unique<QVTAccountViewController>();
        accountView->setAccountsPackage(package);
        accountView->setRepresentedObject(account);
        if (!window.layout())
            new QVBoxLayout(&window);
        window.layout()->addWidget(accountView->view());
        window.resize(900, 520);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(table());
        table()->registerCommands().setUserDefaults(defaults.get());
        table()->transactionEditorController()->setUserDefaults(defaults.get());
    }

    QVTTransactionTableViewController *table() const
    {
        return dynamic_cast<QVTTransactionTableViewController *>(accountView->currentViewController());
    }
    QVTRegisterContextMenu *contextMenu() const { return table()->contextMenu(); }
    int rowOf(const QVTLineItem *lineItem) const { return table()->tableRowForLineItem(lineItem); }
    void select(const QList<QVTLineItem *> &lineItems) { ASSERT_TRUE(table()->selectLineItems(lineItems)); }

    // The context menu's item of the command, validated for a right-click
    // on the row (-1: on no row, so the selection counts).
    QAction *menuItem(const QString &selector, int row = -1)
    {
        contextMenu()->prepareForRow(row);
        for (QAction *action : contextMenu()->menu()->actions())
            if (action->property("qvtSelector").toString() == selector)
                return action;
        ADD_FAILURE() << "no item " << selector.toStdString();
        return nullptr;
    }

    // Chooses the command from the context menu, as a click on it does.
    void choose(const QString &selector, int row = -1)
    {
        QAction *action = menuItem(selector, row);
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled()) << selector.toStdString();
        action->trigger();
        contextMenu()->clearClickedRow();
        QCoreApplication::processEvents();
    }

    // The choice of a reassign submenu that carries the object.
    void chooseFrom(const QString &carrier, const mirvo::ManagedObject *object, int row = -1)
    {
        QAction *item = menuItem(carrier, row);
        ASSERT_TRUE(item && item->menu());
        for (QAction *choice : item->menu()->actions()) {
            if (choice->isEnabled() && QVTResponderMenus::representedObject(choice) == object) {
                choice->trigger();
                contextMenu()->clearClickedRow();
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no choice in " << carrier.toStdString();
    }

    QVTTransactionType *type(const char *identifier) const
    {
        return QVTTransactionType::transactionTypeForIdentifier(QString::fromLatin1(identifier), context);
    }

    // The document as a new window would read it from disk.
    std::shared_ptr<QVTAccountsPackage> reopened()
    {
        auto copy = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(copy->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        return copy;
    }
    static QVTLineItem *stored(const std::shared_ptr<QVTAccountsPackage> &copy, const QVTLineItem *lineItem)
    {
        return QVTLineItem::lineItemForId(lineItem->uniqueID(), copy->managedObjectContext());
    }

    QString undoName() const { return context->undoManager()->undoActionName(); }

    RecordingInteraction interaction;
    RecordingWindow window;
    std::unique_ptr<QVTAccountViewController> accountView;
};
