/*
 * Drives the source list against real document packages written to a temporary home, through the
 * list's model, its view and its controller. The fixture builds a small account tree, saves it and
 * shows it in a hidden-from-nobody test window; tests then change the package, post notifications
 * or send input events, and read the rows back through model roles. Changes that reach the rows
 * later are awaited with the event loop, while those expected at once are checked directly. The
 * account pointers belong to the package that was open when they were made, so ids and names are
 * what carry over a reopening. Cell geometry is checked by itself, and two tests compare drops on
 * the list with a separate probe process.
 */
#include "DocumentTestSupport.h"

#include "QVTMainSourceListCell.h"
#include "QVTMainSourceListController.h"
#include "QVTMainSourceListModel.h"
#include "QVTMainWindowSettings.h"

#include "base/QVTFNumberFormatter.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "runloop/OperationQueue.h"
#include "decimal/Decimal.h"
#include "notifications/NotificationCenter.h"
#include "predicate/Predicate.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "views/GradientSelectionOutlineView.h"
#include "ProbeRequest.h"
#include "ReceiptPDFs.h"

#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTLineItem.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"
#include "primary/QVTTransaction.h"

#include <QApplication>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

using namespace mirvo;

namespace {

// A document package on disk, opened as the application opens it, with
// accounts: Checking, Savings, a group "Cards" holding "Visa" and a nested
// group "Old" holding "Amex", and a smart account.
class SourceListFixture : public ::testing::Test
{
protected:
    // Accounts are inserted at the top level first and then moved into their groups, parents
    // before children: Cards takes Visa at 0 and Old at 1, then Old takes Amex. The save comes
    // before bind(), so the list starts from a document without pending changes and the file on
    // disk already holds the whole tree.
    void SetUp() override
    {
        // Comes before any document is opened, because the window settings that the selection
        // tests store in the package and read back need their class registered.
        QVTMainWindowSettings::registerArchiveClass();
        path = makeDocumentPackage(home.path(QStringLiteral("List.mirvo")));
        open();
        Error error;
        eur = package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
        ASSERT_TRUE(eur) << error.localizedDescription().toStdString();
        // Takes whichever source account type comes first; the tests rely on its being a source
        // account, not on which one it is.
        const qint32 type = QVTPrimaryAccount::sourceAccountTypes().constFirst();
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), type, eur, &error);
        savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), type, eur, &error);
        cards = package->insertNewGroupAccount(QStringLiteral("Cards"), &error);
        visa = package->insertNewPrimaryAccount(QStringLiteral("Visa"), type, eur, &error);
        old = package->insertNewGroupAccount(QStringLiteral("Old"), &error);
        amex = package->insertNewPrimaryAccount(QStringLiteral("Amex"), type, eur, &error);
        smart = package->insertNewSmartAccount(QStringLiteral("Everything"), Predicate::truePredicate(), &error);
        ASSERT_TRUE(checking && savings && cards && visa && old && amex && smart);
        ASSERT_TRUE(visa->moveToGroupAccount(cards, 0, &error));
        ASSERT_TRUE(old->moveToGroupAccount(cards, 1, &error));
        ASSERT_TRUE(amex->moveToGroupAccount(old, 0, &error));
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        bind();
    }

    // The controller goes before the host because it was built on that widget, and before the
    // recorder, which it holds as its delegate and which member order alone would destroy first.
    // The last processEvents() delivers what finished operations have queued while the package
    // still exists.
    void TearDown() override
    {
        controller.reset();
        host.reset();
        // The background balances the rows asked for finish before the package goes.
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }

    // Builds a new package object and reads the file at path into it. The feature packages are
    // added before the read, so that they are in place when the stored objects arrive. The
    // currency and account members are not updated here and keep pointing into whatever package
    // was open before.
    void open()
    {
        package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        Error error;
        ASSERT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    }

    // Puts a new window and controller over the current package. The old controller is released
    // before its host widget is replaced. The delegate is set before the package, so a selection
    // restored while the package loads reaches the recorder too.
    void bind()
    {
        controller.reset();
        host = std::make_unique<QWidget>();
        host->resize(260, 600);
        controller = std::make_unique<QVTMainSourceListController>(host.get());
        controller->accountSelectionListView()->resize(260, 600);
        controller->setDelegate(&recorder);
        controller->setAccountsPackage(package);
        host->show();
    }

    // Closes and opens the document again, as a new window would.
    void reopen()
    {
        // Saving first is what lets the new window find the selection and expansion again. The
        // widgets and background operations must be finished before the fixture lets go of the
        // package, in the same order as in TearDown. Afterwards the account members still name
        // objects of the earlier package, so callers note ids beforehand or look accounts up by
        // name.
        Error error;
        ASSERT_TRUE(package->save(&error));
        controller.reset();
        host.reset();
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
        package.reset();
        open();
        bind();
    }

    QVTMainSourceListModel *model() const { return controller->model(); }
    QTreeView *view() const { return controller->accountSelectionListView(); }
    // Looks the row up by id on each call instead of keeping an index, since a QModelIndex is not
    // good beyond a change of the rows.
    QModelIndex indexOf(QVTPrimaryAccount *account) const { return controller->itemForIdentifier(account->uniqueID()); }
    QString subtitleOf(QVTPrimaryAccount *account) const
    {
        // An invalid index yields an empty QVariant and so an empty string, the same answer as a
        // row that shows no balance.
        return indexOf(account).data(QVTMainSourceListModel::SubtitleRole).toString();
    }
    // Opens the heading alone; the groups below it keep their state. Tests that need a rectangle
    // for a nested row use expandAll() or select something inside the group.
    void expandAccounts() { view()->expand(model()->sectionIndex(QVTSourceListSectionType::Accounts)); }

    // Stands in for the main window: it writes down the id of each selection it is told of, in
    // order, so that a test can ask what the window heard last.
    struct Recorder : QVTMainSourceListControllerDelegate
    {
        void mainSourceListControllerDidSelectItem(QVTMainSourceListController *, QVTSourceListItem *item, bool child) override
        {
            selected.append(item->uniqueId);
            childWindow = child;
        }
        // A null string in the list marks the moment when nothing was selected, which keeps it in
        // sequence with the real ids.
        void mainSourceListControllerDidSelectNothing(QVTMainSourceListController *) override { selected.append(QString()); }
        QStringList selected;
        bool childWindow = false;
    };

    // Declared first and therefore destroyed last, after the package, widgets and controller that
    // work on files below it.
    TempHome home;
    ScriptedInteraction interaction;
    QString path;
    std::shared_ptr<QVTAccountsPackage> package;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<QVTMainSourceListController> controller;
    Recorder recorder;
    // Borrowed from the package, which owns them. They are filled in once, in SetUp, and are not
    // refreshed by open() or reopen().
    QVTCurrency *eur = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTGroupAccount *cards = nullptr;
    QVTPrimaryAccount *visa = nullptr;
    QVTGroupAccount *old = nullptr;
    QVTPrimaryAccount *amex = nullptr;
    QVTSmartAccount *smart = nullptr;
};

// Finds an open message box without knowing who made it. Top-level windows are searched first,
// then every widget, which also catches a box embedded in another window. Gives null when none is
// visible, so callers assert on the result before using it.
QMessageBox *visibleSheet()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST_F(SourceListFixture, FiveSectionsThenTheAccountsTreeAndTheSixManageEntries)
{
    QStringList headings;
    for (int row = 0; row < model()->rowCount(); ++row)
        headings.append(model()->index(row, 0).data().toString());
    // The order matters as well as the names: the lists are compared element by element.
    EXPECT_EQ(headings, (QStringList{"ACCOUNTS", "WEBSITES", "REPORTS", "BUDGETS", "MANAGE"}));

    const QModelIndex manage = model()->sectionIndex(QVTSourceListSectionType::Manage);
    QStringList entries, ids;
    for (int row = 0; row < model()->rowCount(manage); ++row) {
        entries.append(model()->index(row, 0, manage).data().toString());
        ids.append(model()->index(row, 0, manage).data(QVTMainSourceListModel::UniqueIdRole).toString());
    }
    EXPECT_EQ(entries, (QStringList{"Categories", "Securities", "Transaction Templates", "Scheduled Transactions",
                                    "Import Rules", "Sync Settings"}));
    // The ids are not the titles: "Transaction Templates" answers to "Payees" and "Import Rules"
    // to "Smart Import Rules". Other tests find these rows by id, so a changed title must leave
    // the id alone.
    EXPECT_EQ(ids, (QStringList{"Categories", "Securities", "Payees", "Scheduled Transactions", "Smart Import Rules",
                                "Sync Settings"}));

    // Top level: the groups and accounts without a parent; groups open.
    const QModelIndex accounts = model()->sectionIndex(QVTSourceListSectionType::Accounts);
    QStringList top;
    for (int row = 0; row < model()->rowCount(accounts); ++row)
        top.append(model()->index(row, 0, accounts).data().toString());
    // The four are Checking, Savings, Cards and Everything. Visa and Old sit in Cards, and Amex in
    // Old, so none of these three counts here.
    EXPECT_EQ(top.size(), 4) << top.join(u',').toStdString();
    EXPECT_TRUE(top.contains(QStringLiteral("Cards")) && top.contains(QStringLiteral("Everything")));
    EXPECT_FALSE(top.contains(QStringLiteral("Visa")));
    // Empty sections still show as ones that open.
    EXPECT_TRUE(model()->hasChildren(model()->sectionIndex(QVTSourceListSectionType::Reports)));
    // hasChildren() and rowCount() disagree on purpose: the first keeps the heading expandable
    // while the second reports that there is nothing in it yet.
    EXPECT_EQ(model()->rowCount(model()->sectionIndex(QVTSourceListSectionType::Reports)), 0);
    // Headings are never selected.
    EXPECT_FALSE(model()->flags(accounts).testFlag(Qt::ItemIsSelectable));
}

TEST_F(SourceListFixture, BalancesComeFromTheCachesAndRefreshOnlyAtACheckpoint)
{
    expandAccounts();
    // Never calculated: zero in the account's own currency.
    const QString zero = eur->currencyFormatter().stringFromNumber(Decimal(0));
    EXPECT_EQ(subtitleOf(checking), zero);
    // Without a display currency group and smart rows are empty.
    package->setDisplayCurrency(nullptr);
    // Changing the display currency is followed by an explicit refresh, since the rows hold their
    // balance texts until they are told to read them again.
    model()->refreshBalances();
    ASSERT_EQ(package->displayCurrency(), nullptr) << "the locale's currency is not among the document's";
    EXPECT_EQ(subtitleOf(cards), QString());
    EXPECT_EQ(subtitleOf(smart), QString());

    // A new total shows only after the calculations report: painting reads the cache.
    checking->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(u"1234.5"));
    // repaint() paints synchronously, so if painting fetched balances the new 1234.5 would show in
    // the very next check.
    view()->viewport()->repaint();
    EXPECT_EQ(subtitleOf(checking), zero);
    // Made after the earlier refreshes so that it collects just the changes the checkpoint causes.
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    // The package is passed as the notification's object. No event loop turn lies between this and
    // the next check, so the row must have its new text by the time the call returns.
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), package.get());
    EXPECT_EQ(subtitleOf(checking), eur->currencyFormatter().stringFromNumber(Decimal::fromString(u"1234.5")));
    // The view is told about exactly the row whose text moved.
    bool toldAboutChecking = false;
    // Each reported index has to lead to an item and back to the same index, which shows that it
    // describes a row the model still has. Other rows may be reported as well; the flag gathers
    // whether Checking was among them.
    for (const QList<QVariant> &arguments : changed) {
        const QModelIndex index = arguments.at(0).value<QModelIndex>();
        EXPECT_EQ(index, model()->indexForItem(model()->itemForIndex(index)));
        toldAboutChecking |= index == indexOf(checking);
    }
    EXPECT_TRUE(toldAboutChecking);
    // Accepts the amount with or without a thousands separator, as that depends on the locale, but
    // insists on two decimals: 1234.5 becomes 1234.50.
    EXPECT_TRUE(subtitleOf(checking).contains(QStringLiteral("1,234.50")) || subtitleOf(checking).contains(QStringLiteral("1234.50")))
        << subtitleOf(checking).toStdString();

    // With a display currency the group shows its members' sum in it.
    package->setDisplayCurrency(eur);
    model()->refreshBalances();
    EXPECT_FALSE(subtitleOf(cards).isEmpty());
    EXPECT_FALSE(subtitleOf(smart).isEmpty());
}

TEST_F(SourceListFixture, SelectionAndExpansionSurviveReopeningEvenInsideACollapsedGroup)
{
    controller->selectPrimaryAccount(amex); // opens ACCOUNTS, Cards and Old
    ASSERT_TRUE(view()->isExpanded(indexOf(old)));
    // value() gives a default string for an index out of range, so an empty record (index -1)
    // fails the comparison instead of stopping the run, as last() could.
    EXPECT_EQ(recorder.selected.value(recorder.selected.size() - 1), amex->uniqueID());
    const auto settings = qvtMainWindowSettings(package.get());
    EXPECT_EQ(settings->sourceListSelectedItemId(), amex->uniqueID());
    EXPECT_TRUE(settings->sourceListExpandedItems().contains(old->uniqueID()));
    // Selecting and expanding touch the window settings, not the accounts, so the settings need
    // their own dirty mark for the next save to include them.
    EXPECT_TRUE(package->dirtySettings());

    // Copied before reopening, because amex points into the package that is about to be let go.
    const QString amexId = amex->uniqueID();
    recorder.selected.clear();
    reopen();
    // Amex lies two collapsed groups deep: the saved expansion opens one level per pass.
    ASSERT_TRUE(controller->selectedItem());
    EXPECT_EQ(controller->selectedItem()->uniqueId, amexId);
    EXPECT_EQ(controller->selectedItem()->title, QStringLiteral("Amex"));

    // Collapsing is kept too; a saved id that no longer exists selects nothing.
    view()->collapse(controller->itemForIdentifier(package->primaryAccountForName(QStringLiteral("Cards"))->uniqueID()));
    // Plants an id that matches no row. The settings are marked dirty afterwards by hand, so that
    // the save inside reopen() writes the planted value.
    qvtMainWindowSettings(package.get())->setSourceListSelectedItemId(QStringLiteral("gone"));
    package->markSettingsDirty();
    reopen();
    EXPECT_FALSE(controller->selectedItem());
    EXPECT_FALSE(view()->isExpanded(controller->itemForIdentifier(package->primaryAccountForName(QStringLiteral("Cards"))->uniqueID())));
}

TEST_F(SourceListFixture, ReturnInTheDeleteSheetCancelsAndADeleteSelectsTheRowThatMovesIntoPlace)
{
    expandAccounts();
    const QModelIndex accounts = model()->sectionIndex(QVTSourceListSectionType::Accounts);
    // Select the first top-level row and note what follows it.
    const QModelIndex first = model()->index(0, 0, accounts);
    // Names are kept rather than indexes, because the deletion rebuilds rows and the index of the
    // first row would then stand for another account.
    const QString firstName = first.data().toString();
    const QString nextName = model()->index(1, 0, accounts).data().toString();
    view()->setCurrentIndex(first);
    ASSERT_EQ(controller->selectedItem()->title, firstName);
    ASSERT_TRUE(controller->selectedItem()->account);

    // Returns while the sheet is still open, which is why the test can look for it and press its
    // buttons from the same thread.
    controller->deleteSelectedAccounts();
    QMessageBox *sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    // The type name is read from the selected item, so the check holds for whichever row happens
    // to come first in the tree.
    EXPECT_EQ(sheet->text(), QStringLiteral("Are you sure you want to delete the %1 named \"%2\"?")
                                 .arg(controller->selectedItem()->typeName, firstName));
    ASSERT_TRUE(sheet->defaultButton());
    // Compares the label of the default button with that of Cancel. Were Delete the default, a
    // stray Return would remove the account.
    EXPECT_EQ(sheet->defaultButton()->text(), sheet->button(QMessageBox::Cancel)->text()) << "Return is on Cancel";
    QTest::keyClick(sheet, Qt::Key_Return);
    // Gives a wrongly accepted deletion time to happen; checking immediately could pass before it
    // had run.
    QTest::qWait(20);
    EXPECT_TRUE(package->primaryAccountForName(firstName)) << "Return means Cancel";

    controller->deleteSelectedAccounts();
    sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    QAbstractButton *deleteButton = nullptr;
    // The button is found by its label, as it has no standard-button role to ask for by name here.
    // The pointer stays null if the label changes, and the assertion after the loop reports that.
    for (QAbstractButton *button : sheet->buttons())
        if (button->text() == QStringLiteral("Delete"))
            deleteButton = button;
    ASSERT_TRUE(deleteButton);
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    // The deletion, the new rows and the new selection arrive over several event loop passes, so
    // the test waits for the end state: the row that was second is now selected.
    ASSERT_TRUE(waitFor([&] { return controller->selectedItem() && controller->selectedItem()->title == nextName; }));
    EXPECT_FALSE(package->primaryAccountForName(firstName));
    EXPECT_EQ(recorder.selected.last(), controller->selectedItem()->uniqueId) << "the window is told of the new row";
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(SourceListFixture, TheLastRowDeletedSelectsTheNearestRowAbove)
{
    // Selecting Amex opens the groups around it and they stay open when the selection moves on.
    // With everything open, Amex is the visible row directly above the smart account; with Cards
    // closed it would be another.
    controller->selectPrimaryAccount(amex); // the whole tree open
    controller->selectPrimaryAccount(smart);
    // The smart account ends ACCOUNTS: the heading WEBSITES moves into its place.
    ASSERT_EQ(model()->itemForIndex(view()->indexBelow(indexOf(smart)))->kind, QVTSourceListItemKind::Heading);
    const QModelIndex above = view()->indexAbove(indexOf(smart));
    // Taken before the deletion as an id, since both indexes may be out of date after it.
    const QString aboveId = model()->itemForIndex(above)->uniqueId;
    controller->deleteSelectedAccounts();
    QMessageBox *sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    for (QAbstractButton *button : sheet->buttons())
        if (button->text() == QStringLiteral("Delete"))
            QTest::mouseClick(button, Qt::LeftButton);
    // A heading cannot be selected, so moving down into the freed place is no option here and the
    // selection has to go up instead.
    ASSERT_TRUE(waitFor([&] { return controller->selectedItem() && controller->selectedItem()->uniqueId == aboveId; }));
    EXPECT_EQ(controller->selectedItem()->title, QStringLiteral("Amex"));
    EXPECT_TRUE(package->orderedActiveSmartAccounts().isEmpty());
}

TEST_F(SourceListFixture, ReceiptPDFsDroppedOnAnAccountBecomeItsSavedTransactions)
{
    if (!ReceiptPDFs::haveExiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const QString receipt = home.path(QStringLiteral("Grocer.pdf"));
    const QString letter = home.path(QStringLiteral("Letter.pdf"));
    // The two files differ in their second argument as well as their fields; the checks below show
    // that the first is taken for a receipt and the second is not.
    ASSERT_TRUE(ReceiptPDFs::write(receipt, QStringLiteral("NeatWorks"), QStringLiteral("vendor=Grocer, amount=8.20")));
    ASSERT_TRUE(ReceiptPDFs::write(letter, QStringLiteral("Office Writer"), QStringLiteral("vendor=Letter")));
    QMimeData receipts;
    receipts.setUrls({QUrl::fromLocalFile(receipt)});
    QMimeData notReceipts;
    notReceipts.setUrls({QUrl::fromLocalFile(letter)});

    // Only a source account takes receipts; a group, a smart account or a heading does not.
    for (const QModelIndex &target : {indexOf(cards), indexOf(smart), model()->sectionIndex(QVTSourceListSectionType::Accounts)})
        EXPECT_FALSE(model()->canDropMimeData(&receipts, Qt::CopyAction, -1, 0, target));
    EXPECT_FALSE(model()->canDropMimeData(&notReceipts, Qt::CopyAction, -1, 0, indexOf(checking)));
    // The drop is tried directly as well, without asking canDropMimeData() first: it must refuse
    // by itself and report that nothing was taken.
    EXPECT_FALSE(model()->dropMimeData(&notReceipts, Qt::CopyAction, -1, 0, indexOf(checking)));

    // Dropped on Checking's row in the list itself, as a file manager drops.
    view()->expandAll();
    // A row inside a collapsed parent has no rectangle, hence the expandAll() before. The centre
    // is used because near an edge a view may read the position as between two rows instead of on
    // one.
    const QRect row = view()->visualRect(indexOf(checking));
    ASSERT_TRUE(row.isValid());
    // The view needs the whole sequence: it settles the target while the drag moves, and the drop
    // then uses it. A drop event sent alone would not follow the road a real drag takes.
    QDragEnterEvent enter(row.center(), Qt::CopyAction, &receipts, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view()->viewport(), &enter);
    QDragMoveEvent move(row.center(), Qt::CopyAction, &receipts, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view()->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(row.center(), Qt::CopyAction, &receipts, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // One receipt, one line item on the target. The check on Savings further down makes sure that
    // the row under the pointer decided the account.
    ASSERT_EQ(checking->orderedLineItems().size(), 1);
    QVTLineItem *line = checking->orderedLineItems().first();
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "the drop saves the document";
    EXPECT_TRUE(savings->orderedLineItems().isEmpty());
}

// The probe's doc.importReceipts takes the drop's road: fed the same files
// and a copy of the same document, it makes what the drop on the account's
// row makes, and refuses what the drop refuses (files whose last PDF is no
// receipt).
TEST_F(SourceListFixture, TheProbesReceiptImportMakesWhatTheDropMakes)
{
    if (!ReceiptPDFs::haveExiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const QString receipt = home.path(QStringLiteral("Grocer.pdf"));
    const QString letter = home.path(QStringLiteral("Letter.pdf"));
    ASSERT_TRUE(ReceiptPDFs::write(receipt, QStringLiteral("NeatWorks"), QStringLiteral("vendor=Grocer, amount=8.20")));
    ASSERT_TRUE(ReceiptPDFs::write(letter, QStringLiteral("Office Writer"), QStringLiteral("vendor=Letter")));
    const QString copy = home.path(QStringLiteral("Probe.mirvo"));
    // A document package is a directory, so it is copied recursively. The copy is made before the
    // first drop, which gives the probe the same starting state as the list.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), path, copy}), 0);

    // Same two files, opposite orders. With the letter last the whole drop is refused and makes 0;
    // with the receipt last it is taken, and the letter among the files adds nothing, so it makes
    // 1.
    const QList<QStringList> drops{{receipt, letter}, {letter, receipt}};
    QList<qsizetype> dropped;
    for (const QStringList &files : drops) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls.append(QUrl::fromLocalFile(file));
        data.setUrls(urls);
        // Both drops land in the same account, so each is counted as a difference. The first
        // leaves 0 line items at 0, the second takes 0 to 1.
        const qsizetype before = checking->orderedLineItems().size();
        model()->dropMimeData(&data, Qt::CopyAction, -1, 0, indexOf(checking));
        dropped.append(checking->orderedLineItems().size() - before);
    }

    QList<QJsonObject> requests;
    for (const QStringList &files : drops)
        requests.append({{"op", "doc.importReceipts"}, {"path", copy}, {"account", "Checking"},
                         {"files", QJsonArray::fromStringList(files)}, {"password", QJsonValue()}});
    QList<qsizetype> made;
    // An answer without a result array counts as 0, which alone could hide a failed request. The
    // second request has to give 1, so a probe that answers nothing still fails the comparison.
    for (const QJsonObject &answer : testsupport::askProbe(QStringLiteral(MIRVO_PROBE_PATH), requests, 60000))
        made.append(answer.value("result").toArray().size());
    // Pins the list's own numbers first. Without this line, two roads that both made nothing would
    // agree with each other and pass.
    EXPECT_EQ(dropped, (QList<qsizetype>{0, 1}));
    EXPECT_EQ(made, dropped);
}

// Transactions dragged from a register onto the schedules or the templates.
TEST_F(SourceListFixture, TransactionsDroppedOnTheSchedulesOrTheTemplatesBecomeSavedTemplates)
{
    // Chosen because the following month has no 31st. The time zone is that of the package's
    // calendar, so that the expected date below is built on the same clock.
    const QDateTime lastOfJanuary(QDate(2025, 1, 31), QTime(9, 30), package->packageCalendar().timeZone());
    QVTLineItem *grocer = checking->insertNewTransaction(lastOfJanuary);
    ASSERT_TRUE(grocer);
    grocer->transaction()->setTitle(QStringLiteral("Grocer"));
    // The amount is set between beginEditing() and endEditing(), so the change to the transaction
    // is complete before it is saved and copied to the pasteboard.
    grocer->transaction()->beginEditing();
    grocer->setAccountAmount(Decimal::fromString(u"-8.20"));
    grocer->transaction()->endEditing();
    Error error;
    // Saved before the drop, so that a clean context afterwards says something about the drop and
    // not about this setup.
    ASSERT_TRUE(package->save(&error));
    QMimeData dragged;
    dragged.setData(QString::fromLatin1(kQVTDehydratedTransactionPboardType),
                    QVTDehydratedTransaction::pasteboardData({QVTDehydratedTransaction(*grocer)}));
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(templates);

    view()->expandAll();
    // Plays a full drag onto the centre of a row. When the move is refused no drop is sent, as a
    // real drag would end there, so false means refused either while hovering or at the drop
    // itself.
    const auto dropOn = [&](const QModelIndex &target, QMimeData *data) {
        const QRect row = view()->visualRect(target);
        EXPECT_TRUE(row.isValid());
        QDragEnterEvent enter(row.center(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &enter);
        QDragMoveEvent move(row.center(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(row.center(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &drop);
        return drop.isAccepted();
    };
    const QModelIndex schedules = controller->itemForIdentifier(QStringLiteral("Scheduled Transactions"));
    const QModelIndex payees = controller->itemForIdentifier(QStringLiteral("Payees"));
    ASSERT_TRUE(schedules.isValid() && payees.isValid());

    // Transactions are no account: the accounts and the other rows refuse them.
    EXPECT_FALSE(model()->canDropMimeData(&dragged, Qt::CopyAction, -1, 0, indexOf(savings)));
    EXPECT_FALSE(model()->canDropMimeData(&dragged, Qt::CopyAction, -1, 0, controller->itemForIdentifier(QStringLiteral("Categories"))));

    ASSERT_TRUE(dropOn(schedules, &dragged));
    ASSERT_EQ(templates->orderedScheduledMatchTemplates().size(), 1);
    const QVTScheduleMatchTemplate *schedule = templates->orderedScheduledMatchTemplates().first();
    // 31 January plus one month would be 31 February; 2025 is no leap year, so the day is held
    // back to the 28th. The time of 9:30 has to survive the step.
    EXPECT_EQ(schedule->account(), checking);
    // A month after the 31st of January is the last of February, at the same time.
    EXPECT_EQ(schedule->nextDate(), QDateTime(QDate(2025, 2, 28), QTime(9, 30), package->packageCalendar().timeZone()));
    EXPECT_EQ(schedule->transactionTemplate()->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(schedule->transactionTemplate()->amount(), Decimal::fromString(u"-8.20"));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "the drop saves the document";

    ASSERT_TRUE(dropOn(payees, &dragged));
    // The schedule brought its own template, which is in this list too: one from the first drop
    // and one from this one make 2. The number of schedules stays at 1.
    EXPECT_EQ(templates->orderedTransactionTemplates().size(), 2);
    EXPECT_EQ(templates->orderedScheduledMatchTemplates().size(), 1) << "a memorized transaction has no schedule";
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());

    // A transaction of an account the document lacks is told and makes nothing.
    QVTDehydratedTransaction stranger(*grocer);
    // Both the id and the full name are replaced, so that neither can lead to an account of this
    // document.
    stranger.setAccountID(QStringLiteral("no-such-account"));
    stranger.setAccountFullName(QStringLiteral("Elsewhere"));
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(kQVTDehydratedTransactionPboardType),
                    QVTDehydratedTransaction::pasteboardData({stranger}));
    EXPECT_FALSE(dropOn(schedules, &foreign));
    // The refusal must not be silent: exactly one error has been told, and the count of schedules
    // is what it was before.
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_EQ(templates->orderedScheduledMatchTemplates().size(), 1);
}

TEST_F(SourceListFixture, DragAndDropGoesThroughTheModelAndRefusesAGroupInsideItself)
{
    // Opens the tree as far as Amex and sets the selection that must still be there after the
    // moves at the end.
    controller->selectPrimaryAccount(amex);
    const QModelIndex accounts = model()->sectionIndex(QVTSourceListSectionType::Accounts);
    const QModelIndex reports = model()->sectionIndex(QVTSourceListSectionType::Reports);

    // Write: only account rows drag.
    EXPECT_EQ(model()->mimeData({accounts}), nullptr);
    // mimeData() hands over a new object, so the test holds it in a unique_ptr.
    std::unique_ptr<QMimeData> cardsData(model()->mimeData({indexOf(cards)}));
    ASSERT_TRUE(cardsData);
    EXPECT_TRUE(cardsData->hasFormat(QString::fromLatin1(PrimaryAccountIdPasteBoardType)));

    // Validate: a group may go into another group, never into its own descendant, never onto REPORTS or a plain account.
    std::unique_ptr<QMimeData> oldGroupData(model()->mimeData({indexOf(old)}));
    EXPECT_TRUE(model()->canDropMimeData(oldGroupData.get(), Qt::MoveAction, -1, 0, accounts));
    // Old lies inside Cards, so this move would put Cards below itself and cut the pair off from
    // the top of the tree. dropMimeData() is tried with the same data below, because a caller may
    // drop without asking first.
    EXPECT_FALSE(model()->canDropMimeData(cardsData.get(), Qt::MoveAction, -1, 0, indexOf(old)));
    EXPECT_FALSE(model()->canDropMimeData(cardsData.get(), Qt::MoveAction, -1, 0, reports));
    EXPECT_FALSE(model()->canDropMimeData(cardsData.get(), Qt::MoveAction, -1, 0, indexOf(checking)));
    EXPECT_FALSE(model()->dropMimeData(cardsData.get(), Qt::MoveAction, -1, 0, indexOf(old)));
    EXPECT_EQ(old->parentGroup(), cards);
    // Onto itself: nothing moves.
    EXPECT_FALSE(model()->dropMimeData(cardsData.get(), Qt::MoveAction, -1, 0, indexOf(cards)));

    // Accept: Savings into Old, after its last child; Old back to the top level.
    std::unique_ptr<QMimeData> savingsData(model()->mimeData({indexOf(savings)}));
    ASSERT_TRUE(model()->canDropMimeData(savingsData.get(), Qt::MoveAction, -1, 0, indexOf(old)));
    // Row -1 means on the item and not between its children, so Savings is appended behind Amex
    // instead of taking a given place.
    ASSERT_TRUE(model()->dropMimeData(savingsData.get(), Qt::MoveAction, -1, 0, indexOf(old)));
    EXPECT_EQ(savings->parentGroup(), old);
    EXPECT_EQ(old->orderedChildAccounts().last(), savings);
    // The data carries ids, so it is made from the row where Old is at this moment, still inside
    // Cards.
    std::unique_ptr<QMimeData> oldData(model()->mimeData({indexOf(old)}));
    ASSERT_TRUE(model()->dropMimeData(oldData.get(), Qt::MoveAction, -1, 0, accounts));
    EXPECT_EQ(old->parentGroup(), nullptr);
    // Old had index 1 inside Cards. Moved to the top level it reads 0, which is also why it turns
    // up as the first row in the wait below.
    EXPECT_EQ(old->index(), 0u) << "no index counts as 0";

    // The list follows the move on the next pass, the selection kept.
    ASSERT_TRUE(waitFor(
        [&] { return model()->index(0, 0, model()->sectionIndex(QVTSourceListSectionType::Accounts)).data() == QStringLiteral("Old"); }));
    EXPECT_EQ(model()->index(0, 0, model()->sectionIndex(QVTSourceListSectionType::Accounts)).data().toString(),
              QStringLiteral("Old"));
    ASSERT_TRUE(controller->selectedItem());
    // Amex moved along with Old and its row was built anew, so the selection must have been found
    // again by something other than its old position.
    EXPECT_EQ(controller->selectedItem()->title, QStringLiteral("Amex"));

    // Garbage on the pasteboard is refused.
    QMimeData garbage;
    // The right format with unreadable contents: the format name is not enough, and the contents
    // have to be decoded before the drop is allowed.
    garbage.setData(QString::fromLatin1(PrimaryAccountIdPasteBoardType), QByteArray("not an archive"));
    EXPECT_FALSE(model()->canDropMimeData(&garbage, Qt::MoveAction, -1, 0,
                                          model()->sectionIndex(QVTSourceListSectionType::Accounts)));
}

TEST_F(SourceListFixture, RenamingInPlaceValidatesTheNameAndKeepsTheOldOneWhenRefused)
{
    expandAccounts();
    EXPECT_TRUE(model()->flags(indexOf(checking)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model()->flags(model()->sectionIndex(QVTSourceListSectionType::Manage)).testFlag(Qt::ItemIsEditable));
    ASSERT_TRUE(model()->setData(indexOf(checking), QStringLiteral("Everyday"), Qt::EditRole));
    EXPECT_EQ(checking->name(), QStringLiteral("Everyday"));
    // Read without an event loop turn in between, so the row has to show the new name as soon as
    // setData() returns.
    EXPECT_EQ(indexOf(checking).data().toString(), QStringLiteral("Everyday"));
    // A name another account has: refused with the account's error, the name stays.
    EXPECT_FALSE(model()->setData(indexOf(checking), QStringLiteral("Savings"), Qt::EditRole));
    EXPECT_EQ(checking->name(), QStringLiteral("Everyday"));
    // The count proves that the successful rename before it told no error and that the refused one
    // told a single error.
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_FALSE(interaction.errors.front().localizedDescription().isEmpty());
}

TEST_F(SourceListFixture, ARightClickSelectsItsRowAndOffersItsCommands)
{
    // Starts on another row than the one clicked, so that the change to Savings can come from the
    // right click alone.
    controller->selectPrimaryAccount(checking);
    const QRect savingsRow = view()->visualRect(indexOf(savings));
    // Emits the view's own signal with a position in viewport coordinates, as the view does for a
    // right click. The handler has to return with the menu still open; a menu run modally would
    // hold the test here.
    emit view()->customContextMenuRequested(savingsRow.center());
    EXPECT_EQ(controller->selectedAccount(), savings);
    QMenu *menu = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<QMenu *>(widget); candidate && candidate->isVisible())
            menu = candidate;
    ASSERT_TRUE(menu);
    QStringList enabled;
    // Disabled commands and separators are left out, so the comparison covers what the user could
    // choose for an account row.
    for (QAction *action : menu->actions())
        if (action->isEnabled() && !action->isSeparator())
            enabled.append(action->text());
    EXPECT_EQ(enabled, (QStringList{"Edit…", "Open in New Window", "Delete…"}));
    menu->close();

    // Headings have no menu and keep the selection where it is.
    emit view()->customContextMenuRequested(view()->visualRect(model()->sectionIndex(QVTSourceListSectionType::Manage)).center());
    // Savings was selected by the first click and must still be, although the second click fell on
    // a different row.
    EXPECT_EQ(controller->selectedAccount(), savings);
}

TEST_F(SourceListFixture, WebSitesComeFromTheAccountsAddressesAndCannotBeDeleted)
{
    checking->setBankWebSiteURL(QUrl(QStringLiteral("https://bank.example/login")));
    savings->setBankWebSiteURL(QUrl(QStringLiteral("https://bank.example/login"))); // the same site once
    visa->setBankWebSiteURL(QUrl(QStringLiteral("https://cards.example")));
    // Three accounts have addresses but two of them share one, so two rows are expected. The
    // section follows the accounts on a later pass, hence the wait.
    ASSERT_TRUE(waitFor([&] { return model()->rowCount(model()->sectionIndex(QVTSourceListSectionType::Websites)) == 2; }));
    const QModelIndex section = model()->sectionIndex(QVTSourceListSectionType::Websites);
    view()->expand(section);
    // The row shows the address without its scheme and keeps the path; the unique id below keeps
    // the full address, which is what tells two sites apart.
    EXPECT_EQ(model()->index(0, 0, section).data(QVTMainSourceListModel::SubtitleRole).toString(),
              QStringLiteral("bank.example/login"));
    EXPECT_EQ(model()->index(1, 0, section).data(QVTMainSourceListModel::SubtitleRole).toString(),
              QStringLiteral("cards.example")) << "no path: the host alone";
    EXPECT_EQ(model()->index(0, 0, section).data(QVTMainSourceListModel::UniqueIdRole).toString(),
              QStringLiteral("https://bank.example/login"));

    view()->setCurrentIndex(model()->index(0, 0, section));
    // Delete is offered for a website although it cannot succeed: choosing it leads to a sheet
    // that explains why, which is more help than a disabled command.
    ASSERT_TRUE(controller->canDeleteChosenItem());
    controller->deleteSelectedAccounts();
    QMessageBox *sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Websites are generated dynamically from your accounts' URLs and can not be directly deleted."));
    sheet->close();
    // Closing the explanation leaves both rows, since they are derived from the accounts and would
    // come back as long as the addresses exist.
    EXPECT_EQ(model()->rowCount(model()->sectionIndex(QVTSourceListSectionType::Websites)), 2);
}

TEST_F(SourceListFixture, TheStyleDefaultSwitchesEveryModelRowBetween36And20Points)
{
    expandAccounts();
    EXPECT_EQ(indexOf(checking).data(Qt::SizeHintRole).toSize().height(), 36);
    EXPECT_EQ(view()->visualRect(indexOf(checking)).height(), 36);
    // Written to the shared defaults, which outlive this fixture. The checks that follow do not
    // stop the test when they fail, so the removal at the end is reached and later tests get the
    // registered two-line style again.
    UserDefaults::standardUserDefaults().setInteger(0, QStringLiteral("QVTAccountsSelectionListCellStyle"));
    EXPECT_EQ(indexOf(checking).data(Qt::SizeHintRole).toSize().height(), 20);
    // The size hint is computed when asked, but this rectangle comes from the view's layout, so
    // the view must have been told to lay its rows out again.
    EXPECT_EQ(view()->visualRect(indexOf(checking)).height(), 20) << "the shown rows follow at once";
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("QVTAccountsSelectionListCellStyle"));
}

TEST(SourceListCellTest, GeometryOfBothStyles)
{
    using Cell = QVTMainSourceListCell;
    struct Case
    {
        qreal height;
        int style;
        bool image;
        QRectF imageFrame;
        qreal textX;
    };
    // For an interior at (10, 20) the picture is inset by 2 on each side: x 12, y 22, and a side
    // of 36 - 4 = 32 or 20 - 4 = 16. The text then starts 35 or 19 to the right of 10. Without a
    // picture the frame has width 0 and the full height, and the text starts at 10 itself.
    const Case cases[] = {
        {36, 1, true, QRectF(12, 22, 32, 32), 10 + 35},
        {20, 0, true, QRectF(12, 22, 16, 16), 10 + 19},
        {36, 1, false, QRectF(12, 20, 0, 36), 10},
    };
    for (const Case &c : cases) {
        const QRectF interior(10, 20, 240, c.height);
        Cell::Layout layout;
        layout.style = c.style;
        layout.hasImage = c.image;
        layout.titleHeight = 14;
        layout.subtitleHeight = 12;
        EXPECT_EQ(Cell::imageFrameForInteriorFrame(interior, layout), c.imageFrame) << c.height;
        EXPECT_EQ(Cell::textFrameForInteriorFrame(interior, layout).x(), c.textX) << c.height;
        EXPECT_EQ(Cell::titleFrameForInteriorFrame(interior, layout).x(), c.textX);
    }
    // Two lines: the name just above the middle, the balance just below it.
    Cell::Layout two;
    // Style and picture are left at the layout's defaults, which the results show to be two lines
    // with a picture. The middle of 36 is 18: the name of height 14 starts at 18 - 14 = 4, the
    // balance at 18, and both begin at 35.
    two.titleHeight = 14;
    two.subtitleHeight = 12;
    const QRectF tall(0, 0, 240, 36);
    EXPECT_EQ(Cell::titleFrameForInteriorFrame(tall, two).y(), 4);
    EXPECT_EQ(Cell::subtitleFrameForInteriorFrame(tall, two).y(), 18);
    EXPECT_EQ(Cell::subtitleFrameForInteriorFrame(tall, two).x(), 35);
    // One line: a 100-point balance column at the right; the name stops before
    // it, even while the balance is empty.
    Cell::Layout one;
    one.style = 0;
    one.titleHeight = 14;
    one.subtitleHeight = 14;
    const QRectF line(0, 0, 240, 20);
    // The column runs from 140 to 240. The name starts at 19 and has 240 - 19 - 100 = 121 left
    // before it.
    EXPECT_EQ(Cell::subtitleFrameForInteriorFrame(line, one), QRectF(240 - 100, 0, 100, 14));
    EXPECT_EQ(Cell::titleFrameForInteriorFrame(line, one).width(), 240 - 19 - 100);
    one.hasSubtitleText = false;
    // Same width as with a balance, so names do not jump or get cut differently when a balance
    // arrives later.
    EXPECT_EQ(Cell::titleFrameForInteriorFrame(line, one).width(), 240 - 19 - 100);
    EXPECT_EQ(Cell::heightForStyle(1), 36);
    // Any style but 1 counts as one line; 7 stands for a value nobody defined.
    EXPECT_EQ(Cell::heightForStyle(7), 20);
}

TEST_F(SourceListFixture, SelectedTextIsWhiteBoldAndShadowed)
{
    controller->selectPrimaryAccount(checking);
    const QModelIndex index = indexOf(checking);
    QStyleOptionViewItem option;
    option.initFrom(view());
    option.rect = QRect(0, 0, 240, 36);
    // A fixed family and size keep the number of text pixels from following the system font.
    option.font = QFont(QStringLiteral("DejaVu Sans"), 11);
    auto render = [&](bool selected) {
        QImage image(240, 36, QImage::Format_ARGB32);
        // The background is chosen to satisfy neither colour test below: it is far from white, and
        // each of its channels (40, 70, 160) lies above the shadow's limits of 35, 60 and 140.
        image.fill(QColor(40, 70, 160));
        QPainter painter(&image);
        option.state = selected ? (QStyle::State_Selected | QStyle::State_Enabled) : QStyle::State_Enabled;
        // Paints through the delegate the view really uses, into an image, so no window has to be
        // visible and both states differ in the selected flag alone.
        view()->itemDelegate()->paint(&painter, option, index);
        return image;
    };
    // Starts at x 36, to the right of the picture, which ends at 34. Otherwise bright or dark
    // pixels of the picture would count as text or shadow.
    auto countPixels = [](const QImage &image, const std::function<bool(QColor)> &match) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 36; x < image.width(); ++x)
                n += match(image.pixelColor(x, y));
        return n;
    };
    const QImage selected = render(true);
    const QImage plain = render(false);
    const auto white = [](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; };
    const auto shadow = [](QColor c) { return c.red() < 35 && c.green() < 60 && c.blue() < 140; };
    EXPECT_GT(countPixels(selected, white), 40);
    // The plain rendering is the control: with no white pixels in it, those in the selected one
    // come from the selection.
    EXPECT_EQ(countPixels(plain, white), 0);
    EXPECT_GT(countPixels(selected, shadow), 10) << "a dark shadow under the white text";
    EXPECT_TRUE(QVTMainSourceListCell::titleFont(option.font, true).bold());
    EXPECT_FALSE(QVTMainSourceListCell::titleFont(option.font, false).bold());
}

TEST_F(SourceListFixture, BudgetsAreListedByNameAndAreNotRenamedInPlace)
{
    Error error;
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*package);
    // Inserted in the reverse of the expected order, so a list in order of creation would fail.
    for (const char *name : {"Travel", "Home"})
        ASSERT_NE(budgets->insertNewBudgetWithName(QString::fromLatin1(name), eur, QVTFCalendarIntervalMonth, QDateTime(), &error),
                  nullptr);
    reopen();
    // Fetched again, because the earlier pointer belonged to the package that reopen() let go.
    budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*package);
    const QModelIndex section = model()->sectionIndex(QVTSourceListSectionType::Budgets);
    ASSERT_EQ(model()->rowCount(section), 2);
    const QModelIndex home = model()->index(0, 0, section);
    EXPECT_EQ(home.data().toString(), QStringLiteral("Home"));
    EXPECT_EQ(model()->index(1, 0, section).data().toString(), QStringLiteral("Travel"));
    const QVTSourceListItem *item = model()->itemForIndex(home);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, QVTSourceListItemKind::Budget);
    EXPECT_EQ(item->typeName, QStringLiteral("Budget"));
    ASSERT_NE(item->budget, nullptr);
    EXPECT_EQ(item->uniqueId, item->budget->uniqueID());
    EXPECT_FALSE(model()->setData(home, QStringLiteral("Elsewhere"), Qt::EditRole));
    EXPECT_EQ(item->budget->name(), QStringLiteral("Home"));

    // The refused rename is answered with one beep. Budgets are turned away before any name is
    // checked, so unlike an account's refusal there is no error text.
    EXPECT_EQ(interaction.beeps, 1);

    // Deleting asks first, by kind and name.
    view()->setCurrentIndex(home);
    ASSERT_TRUE(controller->canDeleteChosenItem());
    controller->deleteSelectedAccounts();
    QMessageBox *sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Are you sure you want to delete the Budget named \"Home\"?"));
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(budgets->orderedBudgets().size(), 2) << "Return means Cancel";
    controller->deleteSelectedAccounts();
    sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    for (QAbstractButton *button : sheet->buttons())
        if (button->text() == QStringLiteral("Delete"))
            QTest::mouseClick(button, Qt::LeftButton);
    // Waits for the document first and for the list second: the budget leaves the package before
    // the section has read its rows again.
    ASSERT_TRUE(waitFor([&] { return budgets->orderedBudgets().size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return model()->rowCount(model()->sectionIndex(QVTSourceListSectionType::Budgets)) == 1; }));
}

TEST_F(SourceListFixture, EveryRowShowsThePictureOfItsTypeNotALetterTile)
{
    Error error;
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(reports->insertNewReportName(QStringLiteral("Worth"), 3, eur), nullptr);
    ASSERT_NE(QVTAccountsPackageBudget::budgetFeaturePackage(*package)->insertNewBudgetWithName(
                  QStringLiteral("Home"), eur, QVTFCalendarIntervalMonth, QDateTime(), &error),
              nullptr);
    // A second account type, so that the test can show that two accounts of different types get
    // different pictures.
    QVTPrimaryAccount *card = package->insertNewPrimaryAccount(QStringLiteral("Card"), 2, eur, &error);
    ASSERT_NE(card, nullptr);
    reopen();
    expandAccounts();
    const auto pictureOf = [this](const QModelIndex &index) { return index.data(Qt::DecorationRole).value<QImage>(); };
    // Looks accounts up by name because the members are out of date after reopen(). It searches
    // the top level only, which is enough for the four names used. The cast on the last line gives
    // both returns the same type, as the lambda's type is deduced from them.
    const auto account = [this](const char *name) {
        for (QVTPrimaryAccount *a : package->orderedActiveTopLevelPrimaryAccounts())
            if (a->name() == QLatin1String(name))
                return a;
        return static_cast<QVTPrimaryAccount *>(nullptr);
    };
    for (const char *name : {"Checking", "Card", "Cards", "Everything"}) {
        QVTPrimaryAccount *a = account(name);
        ASSERT_NE(a, nullptr) << name;
        const QImage expected = QVTPrimaryAccount::imageForAccountType(a->accountType());
        // Two null images compare equal, so a missing picture on both sides would pass the next
        // check without this one.
        ASSERT_FALSE(expected.isNull()) << name;
        EXPECT_EQ(pictureOf(indexOf(a)), expected) << name;
    }
    EXPECT_NE(pictureOf(indexOf(account("Checking"))), pictureOf(indexOf(account("Card"))));
    const QModelIndex report = model()->index(0, 0, model()->sectionIndex(QVTSourceListSectionType::Reports));
    // 3 is the type the report was inserted with above; the two must stay the same.
    EXPECT_EQ(pictureOf(report), QVTReport::imageForReportType(3));
    const QModelIndex budget = model()->index(0, 0, model()->sectionIndex(QVTSourceListSectionType::Budgets));
    EXPECT_EQ(pictureOf(budget), QVTBudget::imageForBudget());
    EXPECT_FALSE(QVTBudget::imageForBudget().isNull());
    // The Manage section's lists: each its own picture.
    const QModelIndex manage = model()->sectionIndex(QVTSourceListSectionType::Manage);
    QList<QImage> lists;
    for (int row = 0; row < model()->rowCount(manage); ++row) {
        const QImage picture = pictureOf(model()->index(row, 0, manage));
        ASSERT_FALSE(picture.isNull()) << row;
        // Each picture is compared with the ones before it and then added, so any two entries
        // sharing a picture are caught.
        EXPECT_FALSE(lists.contains(picture)) << row;
        lists.append(picture);
    }
    view()->expandAll();
    saveScreenshot(host.get(), QStringLiteral("source-list-pictures"));
}

TEST_F(SourceListFixture, BalancesBelowZeroAreRedAndAccountsOutsideTheTotalsGray)
{
    expandAccounts();
    package->setDisplayCurrency(eur);
    const auto colourOf = [this](QVTPrimaryAccount *account) {
        return indexOf(account).data(Qt::ForegroundRole).value<QColor>();
    };
    const QColor red = QColor::fromRgbF(1, 0, 0);
    const QColor paleRed = QColor::fromRgbF(1, 0, 0, 0.7);
    const QColor gray = QColor::fromRgbF(0.5, 0.5, 0.5);
    const QColor black = QColor::fromRgbF(0, 0, 0);
    // The sign is looked at first and the totals second: below zero gives red, or pale red outside
    // the totals; otherwise black, or gray outside them. -0.01 tests the smallest step below zero,
    // and 0 shows that zero itself is not below.
    const struct
    {
        QVTPrimaryAccount *account;
        const char *balance;
        bool inTotal;
        QColor colour;
    } cases[] = {
        {checking, "-12.50", true, red},
        {savings, "-0.01", false, paleRed},
        {visa, "250", false, gray},
        {amex, "0", true, black},
    };
    // All balances and flags are set before the single checkpoint, so one pass has to pick up the
    // four changes together.
    for (const auto &c : cases) {
        c.account->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(QString::fromLatin1(c.balance)));
        c.account->setIncludeInAccountTotals(c.inTotal);
    }
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), package.get());
    view()->expandAll();
    for (const auto &c : cases)
        EXPECT_EQ(colourOf(c.account), c.colour) << c.account->name().toStdString() << " " << c.balance;
    // Groups and smart accounts are no accounts one books into: gray unless below zero.
    EXPECT_EQ(colourOf(smart).rgb(), gray.rgb());
    saveScreenshot(host.get(), QStringLiteral("source-list-balance-colours"));

    // A balance that turns positive loses its red at the next checkpoint.
    checking->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(u"3"));
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), package.get());
    EXPECT_EQ(colourOf(checking), black);
}

namespace {

TEST_F(SourceListFixture, AnAccountSavedFromABackgroundPackageAppearsAtOnce)
{
    // The new-account assistant makes its account in a background package
    // of the document and saves it there; the list must show it without
    // anything else happening in the document.
    expandAccounts();
    // The second round repeats the whole path in a document that has already taken in one such
    // save, so a list that reacts just the first time fails.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::shared_ptr<QVTAccountsPackage> pad = package->makeBackgroundAccountsPackage();
        ASSERT_TRUE(pad);
        Error error;
        // An object belongs to the package it was fetched from, so the euro of the document is
        // first exchanged for the background package's own. The lookup returns a more general
        // type, hence the cast and the check.
        QVTCurrency *padEuro = dynamic_cast<QVTCurrency *>(pad->objectForForeignObject(eur));
        ASSERT_TRUE(padEuro);
        const QString name = QStringLiteral("Brokerage %1").arg(round);
        QVTPrimaryAccount *made = pad->insertNewPrimaryAccount(name, QVTPrimaryAccount::sourceAccountTypes().constFirst(),
                                                               padEuro, &error);
        ASSERT_TRUE(made) << error.localizedDescription().toStdString();
        ASSERT_TRUE(pad->save(&error)) << error.localizedDescription().toStdString();
        // A handful of event loop turns and no waitFor(): the row must come from the save's own
        // notifications, not from something that happens to run later.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        // The account made in the background package is another object, so the document's own one
        // is looked up by name before asking for its row.
        QVTPrimaryAccount *inDocument = package->primaryAccountForName(name);
        ASSERT_TRUE(inDocument);
        EXPECT_TRUE(indexOf(inDocument).isValid()) << "listed in the source list";
    }
}

} // namespace

// The harness's drop and the list's: the same transaction of an account
// inside two groups, dropped on Scheduled Transactions, makes the same schedule.
TEST_F(SourceListFixture, TheHarnessDropMakesTheScheduleTheListsDropMakes)
{
    const QDateTime lastOfJanuary(QDate(2025, 1, 31), QTime(9, 30), package->packageCalendar().timeZone());
    QVTLineItem *lunch = amex->insertNewTransaction(lastOfJanuary);
    ASSERT_TRUE(lunch);
    lunch->transaction()->setTitle(QStringLiteral("Lunch"));
    lunch->transaction()->beginEditing();
    lunch->setAccountAmount(Decimal::fromString(u"-12.40"));
    lunch->transaction()->endEditing();
    Error error;
    // The probe is a separate process and sees only what is in the file, so Lunch has to be saved
    // before it is asked.
    ASSERT_TRUE(package->save(&error));
    // Copied into a value, like the id and the full name below it, because all three are used
    // after the package has been replaced.
    const QVTDehydratedTransaction dragged(*lunch);
    const QString amexID = amex->uniqueID();
    const QString amexFullName = amex->fullName();

    // The harness first, on the document as it is on the disk.
    const QJsonObject answer = askProbe(QJsonObject{
        {QStringLiteral("op"), QStringLiteral("doc.drop")},
        {QStringLiteral("path"), path},
        {QStringLiteral("password"), QJsonValue()},
        {QStringLiteral("as"), QStringLiteral("schedules")},
        {QStringLiteral("transactions"),
         QJsonArray{QJsonObject{{QStringLiteral("accountFullName"), amexFullName},
                                {QStringLiteral("date"), lastOfJanuary.toString(Qt::ISODate)},
                                {QStringLiteral("title"), QStringLiteral("Lunch")},
                                {QStringLiteral("type"), dragged.transactionTypeID()},
                                {QStringLiteral("amount"), QStringLiteral("-12.40")},
                                {QStringLiteral("lines"), QJsonArray{QJsonObject{{QStringLiteral("account"), amexFullName},
                                                                                {QStringLiteral("amount"), QStringLiteral("-12.40")}}}}}}}});
    // Two levels are checked: that the request was carried out, and then that its result carries
    // no error and names one created schedule.
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    EXPECT_TRUE(result.value(QStringLiteral("error")).isNull()) << QJsonDocument(result).toJson().toStdString();
    ASSERT_EQ(result.value(QStringLiteral("created")).toArray().size(), 1) << QJsonDocument(result).toJson().toStdString();

    // Then the list, on the document read again with the harness's schedule in it.
    open();
    // From here on the rows and templates come from the newly read package, while amex and lunch
    // still belong to the earlier one.
    bind();
    QMimeData data;
    data.setData(QString::fromLatin1(kQVTDehydratedTransactionPboardType), QVTDehydratedTransaction::pasteboardData({dragged}));
    const QModelIndex schedules = controller->itemForIdentifier(QStringLiteral("Scheduled Transactions"));
    ASSERT_TRUE(model()->dropMimeData(&data, Qt::CopyAction, -1, 0, schedules));
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(templates);
    const QList<QVTScheduleMatchTemplate *> made = templates->orderedScheduledMatchTemplates();
    // The harness's schedule came in from the file and the list has added its own.
    ASSERT_EQ(made.size(), 2);
    const QString harnessSchedule = result.value(QStringLiteral("created")).toArray().first().toObject().value(QStringLiteral("schedule")).toString();
    // Tells the two apart by the id the probe reported, as their order in the list is not known.
    // With exactly two entries, the one that is not the harness's must be the list's.
    const QVTScheduleMatchTemplate *byHarness = made.first()->uniqueID() == harnessSchedule ? made.first() : made.last();
    const QVTScheduleMatchTemplate *byList = byHarness == made.first() ? made.last() : made.first();
    // Both schedules live in the same package, so comparing the account pointers is enough.
    // Whether it is the right account is checked by id, since amex is an object of another
    // package.
    EXPECT_EQ(byHarness->account(), byList->account());
    ASSERT_TRUE(byList->account());
    EXPECT_EQ(byList->account()->uniqueID(), amexID);
    EXPECT_EQ(byHarness->nextDate(), byList->nextDate());
    EXPECT_EQ(byHarness->transactionTemplate()->title(), byList->transactionTemplate()->title());
    EXPECT_EQ(byHarness->transactionTemplate()->amount(), byList->transactionTemplate()->amount());
    EXPECT_EQ(byHarness->transactionTemplate()->orderedLineItems().size(),
              byList->transactionTemplate()->orderedLineItems().size());
}
