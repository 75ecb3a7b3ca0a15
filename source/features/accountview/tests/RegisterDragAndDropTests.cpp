// Register drag and drop on real documents in temporary packages: rows
// moved within one day, rows copied between registers, receipt files, and
// the edited transaction dragged out of the editor. Every drop is sent to
// the table's viewport as the window system would send it, and every change
// is checked in the store, after a save, in a package read anew from disk.
#include "RowsTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTNeatReceiptsUtility.h"
#include "QVTRegisterDragAndDrop.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"

#include "ReceiptPDFs.h"

#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTSmartAccount.h"
#include "predicate/Predicate.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using Position = QVTRegisterDragAndDrop::DropPosition;

// Collects errors instead of showing them, so a failed drop can be counted and read without a
// dialog holding up the test.
struct DropErrorRecorder : QVTUserInteraction
{
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error); }
    QList<mirvo::Error> errors;
};

// Receipts are PDFs whose text names a receipt; each becomes a transaction
// titled after its file.
class FakeNeatReceipts : public QVTNeatReceiptsUtility
{
public:
    // Judges the whole list by its last PDF. Grocer followed by Statement is refused because
    // Statement.pdf lacks the keyword, while the reverse order would pass. The suffix is compared
    // without regard to case, so Pharmacy.PDF counts, and a list with no PDF is refused.
    bool validNeatReceiptsFilePaths(const QStringList &paths) const override
    {
        QString last;
        for (const QString &path : paths)
            if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
                last = path;
        QFile file(last);
        return !last.isEmpty() && file.open(QIODevice::ReadOnly) && file.readAll().contains("/Keywords (receipt)");
    }
    QList<QVTLineItem *> insertLineItemsInAccount(QVTPrimaryAccount *account, const QStringList &paths) const override
    {
        QList<QVTLineItem *> lineItems;
        for (const QString &path : paths) {
            // Dates run on from 9 March by the number already made: the first file gets the 9th,
            // the second the 10th. That puts them after the fixture's rows and keeps them in file
            // order.
            QVTLineItem *lineItem = account->insertNewTransaction(dayAt(2024, 3, 9 + int(lineItems.size())));
            lineItem->transaction()->setTitle(QFileInfo(path).completeBaseName());
            lineItems.append(lineItem);
        }
        // Nothing is saved here, so a test that finds the context without changes has seen the
        // drop code do the saving.
        return lineItems;
    }
};

// One register shown the way the main window shows it: an account view in a window.
struct ShownRegister
{
    // The window goes first and takes the views with it, as a closing window does.
    explicit ShownRegister(QVTPrimaryAccount *account) : accountView(account)
    {
        window.resize(820, 480);
        // The view becomes a child of the window, so the window's destructor would delete it; this
        // is why the order in which the two members go matters.
        accountView.view()->setParent(&window);
        accountView.view()->setGeometry(window.rect());
        window.show();
        // Lets the show and layout events run, since the drop points are later computed from
        // actual row positions.
        QCoreApplication::processEvents();
    }
    QVTTransactionTableViewController &table()
    {
        // An unchecked cast: the account shown must be one whose current view is the transaction
        // table.
        return *static_cast<QVTTransactionTableViewController *>(accountView.currentViewController());
    }
    QVTTransactionTableView *view() { return table().lineItemTableView(); }
    QList<QVTLineItem *> rows() { return table().arrangedLineItems(); }
    // The editor covers the selected row, so tests clear the selection before aiming at rows by
    // their position.
    void clearSelection() { view()->selectionModel()->clearSelection(); }

    // Must stay declared before the window: members are destroyed in reverse order, which is what
    // makes the window go first.
    QVTAccountViewController accountView;
    QWidget window;
};

class RegisterDragAndDropTest : public RowsTest
{
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        // From here on errors raised by a drop land in the recorder. The pointer refers to a
        // member of the fixture and is taken back in TearDown.
        QVTUserInteraction::setCurrent(&interaction);
        // ShownRegister order: Opening on 2 March, then A, B, C on 3 March.
        opening = booked("Opening", 2, 8);
        // The hours 9, 10 and 11 give the three transactions of 3 March their starting order A, B,
        // C.
        a = booked("A", 3, 9);
        b = booked("B", 3, 10);
        c = booked("C", 3, 11);
        mirvo::Error error;
        // Saved up front, so that later checks for pending changes or inserted objects see just
        // what the drop did.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    void TearDown() override
    {
        // Undone before the fixture goes away, as the recorder is its member and the current
        // interaction would otherwise point to a destroyed object.
        QVTUserInteraction::setCurrent(nullptr);
        // Removes a fake receipt reader that a test may have installed, so it does not carry over
        // into the next test.
        QVTNeatReceiptsUtility::setShared(nullptr);
        RowsTest::TearDown();
    }

    // Lets the move cases name their row by title, since their table is built before any fixture
    // and its line items exist. An unknown title gives null.
    QVTLineItem *lineItemNamed(const QString &title) const
    {
        for (QVTLineItem *lineItem : {opening, a, b, c})
            if (lineItem->transaction()->title() == title)
                return lineItem;
        return nullptr;
    }

    QVTLineItem *booked(const char *title, int day, int hour)
    {
        // A payment of 10 from checking to the food category. The account, amount and category are
        // the same for all four, so they differ in title and time alone.
        QVTLineItem *lineItem = book(checking, dayAt(2024, 3, day, hour), "-10", food);
        lineItem->transaction()->setTitle(QString::fromLatin1(title));
        return lineItem;
    }

    static QStringList titles(const QList<QVTLineItem *> &lineItems)
    {
        QStringList result;
        for (const QVTLineItem *lineItem : lineItems)
            result.append(lineItem->transaction()->title());
        return result;
    }

    // The account's register order as a package read from disk after a save sees it.
    QStringList savedTitles(const QString &accountName)
    {
        // Saves first, so a matching result shows what the store holds but not that the drop saved
        // by itself. Tests that care about that check the context for changes before calling this.
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        // A second package object reads the file again, which keeps unsaved state of the first one
        // out of the answer.
        auto reread = makeDocumentPackage();
        EXPECT_TRUE(reread->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        QVTPrimaryAccount *account = reread->primaryAccountForName(accountName);
        // The placeholder keeps a missing account distinct from an account without rows, which
        // gives an empty list.
        return account ? titles(account->orderedLineItems()) : QStringList{QStringLiteral("(no account)")};
    }

    // What a row drag of these rows carries.
    static std::unique_ptr<QMimeData> rowDrag(ShownRegister &from, const QList<int> &rows)
    {
        // Goes through the model's own mimeData, the call a view makes when a drag starts, with
        // one index per row. The caller owns the result, and a null one means that these rows give
        // no drag.
        QModelIndexList indexes;
        auto *model = static_cast<QVTTransactionTableModel *>(from.view()->model());
        for (int row : rows)
            indexes.append(model->index(row, QVTTransactionTableModel::LineItemColumn));
        return std::unique_ptr<QMimeData>(model->mimeData(indexes));
    }

    // A point in the upper half of the row, or below the last row for the row count.
    static QPoint pointAbove(ShownRegister &onto, int row)
    {
        QVTTransactionTableView *view = onto.view();
        const int count = view->model()->rowCount();
        // Six pixels below the row's top edge is still in its upper half, so the drop is read as
        // the gap above that row.
        if (row < count)
            return QPoint(300, view->rowViewportPosition(row) + 6);
        // With four rows, row 4 gives a point 10 pixels below the bottom of row 3, meaning the
        // table's end. An empty table has no row to measure from, so a point near the top is used.
        return QPoint(300, count ? view->rowViewportPosition(count - 1) + view->rowHeight(count - 1) + 10 : 10);
    }

    // The defaults describe a refused drag, so returning early leaves a result that already says
    // so.
    struct DragResult
    {
        Qt::DropAction offered = Qt::IgnoreAction;
        bool dropped = false;
    };

    // Enter, move and drop at the point, as the window system sends them.
    static DragResult drag(ShownRegister &onto, const QMimeData &data, const QPoint &point,
                           Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        // In a scroll area the viewport receives the drag events, so they are sent there and not
        // to the table itself.
        QWidget *viewport = onto.view()->viewport();
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        DragResult result;
        // A refused move ends the drag without a drop, as it would for a user. Tests that want to
        // know what a drop would do regardless call acceptDrop directly.
        if (!move.isAccepted())
            return result;
        // Read from the move event, since this is what the table offers before the button is
        // released; whether the drop then succeeds is recorded apart from it.
        result.offered = move.dropAction();
        QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        result.dropped = drop.isAccepted();
        return result;
    }

    DropErrorRecorder interaction;
    QVTLineItem *opening = nullptr;
    QVTLineItem *a = nullptr;
    QVTLineItem *b = nullptr;
    QVTLineItem *c = nullptr;
};

TEST_F(RegisterDragAndDropTest, ARowDragCarriesTheIdListTheTransportFormAndTheRegister)
{
    ShownRegister checkingRegister(checking);
    ASSERT_EQ(titles(checkingRegister.rows()), (QStringList{"Opening", "A", "B", "C"}));
    // Rows in any order are written in register order, each once.
    std::unique_ptr<QMimeData> data = rowDrag(checkingRegister, {3, 1, 3});
    ASSERT_TRUE(data);
    // Compares the first two formats and their order, leaving room for others behind them, such as
    // what marks the register of origin.
    EXPECT_EQ(data->formats().mid(0, 2),
              (QStringList{QString::fromLatin1(kQVTLineItemIDsPboardType), QString::fromLatin1(kQVTDehydratedTransactionPboardType)}));
    // Rows 3, 1, 3 come out as row 1 and row 3, which are A and C.
    EXPECT_EQ(package->lineItemsFromPasteboardLineItemIdData(data->data(QString::fromLatin1(kQVTLineItemIDsPboardType))),
              (QList<QVTLineItem *>{a, c}));
    mirvo::Error error;
    const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(
        data->data(QString::fromLatin1(kQVTDehydratedTransactionPboardType)), &error);
    ASSERT_TRUE(forms) << error.localizedDescription().toStdString();
    ASSERT_EQ(forms->size(), 2);
    EXPECT_EQ(forms->at(0).title(), QStringLiteral("A"));
    EXPECT_EQ(forms->at(1).title(), QStringLiteral("C"));
    // This answer is what lets a later drop be treated as a move within the register and not as a
    // copy.
    EXPECT_TRUE(checkingRegister.table().dragAndDrop().isDragFromThisRegister(*data));

    // No rows: no drag.
    EXPECT_FALSE(rowDrag(checkingRegister, {}));
    // The last row is 3, so row 7 does not exist and must be treated like an empty list.
    EXPECT_FALSE(rowDrag(checkingRegister, {7}));
}

// One move: which title is dragged, the gap it is dropped into, how the table is sorted and what
// should come of it.
struct RegisterMoveCase
{
    const char *name;
    const char *dragged;
    // Counts gaps from the top of the table as shown: 0 is above the first row and 4 is below the
    // last of the four.
    int row;
    // The gap is read in the table's direction. In descending order gap 0 lies above C, the latest
    // row, so dropping A there makes it the last of its day: Opening, B, C, A.
    bool ascending;
    Qt::DropAction offered;
    // Given in ascending register order even where the table is sorted the other way. For a
    // refused move it is the starting order.
    QStringList registerOrder;
};

// Joins the fixture with the case table, so each case starts from a newly booked and saved
// register.
class RegisterMoveTest : public RegisterDragAndDropTest, public ::testing::WithParamInterface<RegisterMoveCase>
{
};

TEST_P(RegisterMoveTest, MovesStayWithinTheDayOfTheDraggedTransaction)
{
    const RegisterMoveCase &move = GetParam();
    ShownRegister checkingRegister(checking);
    // Column 0 carries the register order, the one in which a move has a meaning; the case picks
    // its direction.
    checkingRegister.table().sortBy(0, move.ascending);
    checkingRegister.clearSelection();
    QVTLineItem *dragged = lineItemNamed(QString::fromLatin1(move.dragged));
    ASSERT_TRUE(dragged);
    // The row is looked up after sorting, because the same transaction sits at another row in a
    // descending table.
    std::unique_ptr<QMimeData> data = rowDrag(checkingRegister, {checkingRegister.table().tableRowForLineItem(dragged)});
    ASSERT_TRUE(data);

    const DragResult result = drag(checkingRegister, *data, pointAbove(checkingRegister, move.row));
    EXPECT_EQ(result.offered, move.offered);
    // The two must agree: a move that is offered has to succeed, and a refused one never gets as
    // far as the drop.
    EXPECT_EQ(result.dropped, move.offered == Qt::MoveAction);
    // Checked in memory first and then in the reread package, so a failure tells a wrong move from
    // a move that was not stored.
    EXPECT_EQ(titles(checking->orderedLineItems()), move.registerOrder);
    EXPECT_EQ(savedTitles(QStringLiteral("Checking")), move.registerOrder);
    if (move.offered == Qt::MoveAction) {
        // The day is numbered from 0 and its transactions moved to its start.
        const QList<QVTLineItem *> day = checking->orderedLineItems().mid(1);
        // For C dropped into gap 1 the day becomes C 0, A 1, B 2. All three lose their hours and
        // share the start of 3 March, so from then on the index alone holds their order. Opening,
        // on the day before, is skipped.
        for (int i = 0; i < day.size(); ++i) {
            EXPECT_EQ(day.at(i)->intraDaySortIndex(), i);
            EXPECT_EQ(day.at(i)->transaction()->date(), package->packageCalendar().startOfDay(dayAt(2024, 3, 3)));
        }
    }
}

// Ascending rows: 0 Opening (2 March), 1 A, 2 B, 3 C (3 March). Descending: C, B, A, Opening.
INSTANTIATE_TEST_SUITE_P(
    Register, RegisterMoveTest,
    ::testing::Values(RegisterMoveCase{"AboveTheFirstOfItsDay", "C", 1, true, Qt::MoveAction, {"Opening", "C", "A", "B"}},
                      RegisterMoveCase{"BetweenTwoOfItsDay", "A", 3, true, Qt::MoveAction, {"Opening", "B", "A", "C"}},
                      RegisterMoveCase{"AtTheTableEndAfterTheLastRow", "A", 4, true, Qt::MoveAction, {"Opening", "B", "C", "A"}},
                      RegisterMoveCase{"BelowTheLastOfTheDayBefore", "B", 1, true, Qt::MoveAction, {"Opening", "B", "A", "C"}},
                      RegisterMoveCase{"IntoAnotherDay", "Opening", 2, true, Qt::IgnoreAction, {"Opening", "A", "B", "C"}},
                      RegisterMoveCase{"AboveADayBefore", "C", 0, true, Qt::IgnoreAction, {"Opening", "A", "B", "C"}},
                      RegisterMoveCase{"DescendingOnTop", "A", 0, false, Qt::MoveAction, {"Opening", "B", "C", "A"}},
                      RegisterMoveCase{"DescendingAtTheEndAfterTheDayBefore", "A", 4, false, Qt::IgnoreAction,
                               {"Opening", "A", "B", "C"}}),
    [](const ::testing::TestParamInfo<RegisterMoveCase> &info) { return std::string(info.param.name); });

TEST_F(RegisterDragAndDropTest, OnlyTheRegisterOrderTakesMoves)
{
    ShownRegister checkingRegister(checking);
    checkingRegister.table().sortBy(1, true); // by payee
    checkingRegister.clearSelection();
    // Asked for after sorting by payee, since the row depends on the current order.
    const int row = checkingRegister.table().tableRowForLineItem(c);
    std::unique_ptr<QMimeData> data = rowDrag(checkingRegister, {row});
    ASSERT_TRUE(data);
    // Covers the gaps above the four rows and the one at the end, so no position is left where a
    // move could slip through.
    for (int target = 0; target <= 4; ++target) {
        EXPECT_EQ(drag(checkingRegister, *data, pointAbove(checkingRegister, target)).offered, Qt::IgnoreAction) << target;
        // A drop that gets through anyway changes nothing either.
        EXPECT_FALSE(checkingRegister.table().dragAndDrop().acceptDrop(*data, target, Position::Above)) << target;
    }
    EXPECT_EQ(savedTitles(QStringLiteral("Checking")), (QStringList{"Opening", "A", "B", "C"}));
}

TEST_F(RegisterDragAndDropTest, RowsDroppedOnAnotherRegisterAreCopiedAndStay)
{
    // Dated 1 March, ahead of the copied rows of 3 March, which makes the expected order in
    // savings unambiguous.
    QVTLineItem *deposit = book(savings, dayAt(2024, 3, 1), "500");
    deposit->transaction()->setTitle(QStringLiteral("Deposit"));
    ShownRegister checkingRegister(checking);
    ShownRegister savingsRegister(savings);
    checkingRegister.clearSelection();
    std::unique_ptr<QMimeData> data = rowDrag(checkingRegister, {1, 3});
    ASSERT_TRUE(data);

    // Dropped above the first row, yet the copies end up behind Deposit: their place follows from
    // their date and not from the drop point.
    const DragResult result = drag(savingsRegister, *data, pointAbove(savingsRegister, 0));
    // The drag allows both copying and moving; between two registers the table must choose the
    // copy.
    EXPECT_EQ(result.offered, Qt::CopyAction);
    EXPECT_TRUE(result.dropped);
    EXPECT_TRUE(interaction.errors.isEmpty());
    const QList<QVTLineItem *> copies = savings->orderedLineItems();
    ASSERT_EQ(titles(copies), (QStringList{"Deposit", "A", "C"}));
    EXPECT_EQ(copies.at(1)->accountAmount(), D("-10"));
    // A copy has to be a transaction of its own, or editing one register would change the other.
    EXPECT_NE(copies.at(1)->transaction(), a->transaction());
    EXPECT_EQ(savedTitles(QStringLiteral("Savings")), (QStringList{"Deposit", "A", "C"}));
    EXPECT_EQ(savedTitles(QStringLiteral("Checking")), (QStringList{"Opening", "A", "B", "C"}));
}

TEST_F(RegisterDragAndDropTest, DamagedTransportDataIsShownAsAnErrorAndChangesNothing)
{
    ShownRegister savingsRegister(savings);
    // Well-formed data of the wrong kind. Placed under the transport type it tests more than the
    // plain garbage beside it, which cannot be read at all.
    const QByteArray idList = package->pasteboardLineItemIdDataForLineItems({a});
    for (const QByteArray &damaged : {QByteArray("bplist00 not an archive"), idList}) {
        QMimeData data;
        data.setData(QString::fromLatin1(kQVTDehydratedTransactionPboardType), damaged);
        // Emptied on each pass, so the count of one below belongs to this drop.
        interaction.errors.clear();
        const DragResult result = drag(savingsRegister, data, pointAbove(savingsRegister, 0));
        // The copy is still offered: the damage comes to light when the data is read at the drop,
        // which then fails.
        EXPECT_EQ(result.offered, Qt::CopyAction);
        EXPECT_FALSE(result.dropped);
        ASSERT_EQ(interaction.errors.size(), 1);
        EXPECT_FALSE(interaction.errors.first().localizedDescription().isEmpty());
        EXPECT_TRUE(savings->orderedLineItems().isEmpty());
        // Guards against a half-finished import, where objects created before the error would be
        // written by the next save.
        EXPECT_TRUE(context->insertedObjects().isEmpty());
    }
    EXPECT_TRUE(savedTitles(QStringLiteral("Savings")).isEmpty());
}

TEST_F(RegisterDragAndDropTest, SmartAndGroupRegistersTakeNoDrop)
{
    // With the fake in place this receipt would suit an ordinary account, so a refusal must come
    // from the kind of register.
    QVTNeatReceiptsUtility::setShared(std::make_unique<FakeNeatReceipts>());
    QTemporaryDir files;
    const QString receipt = files.filePath(QStringLiteral("Grocer.pdf"));
    QFile file(receipt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n/Keywords (receipt)\n");
    // Closing writes out the buffered text, which has to be on disk before the fake opens the file
    // by its path.
    file.close();

    mirvo::Error error;
    QVTGroupAccount *group = package->insertNewGroupAccount(QStringLiteral("Family"), &error);
    QVTSmartAccount *smart = package->insertNewSmartAccount(
        QStringLiteral("Food Spending"), mirvo::Predicate::parse(QStringLiteral("account.name == 'Food'")), &error);
    ASSERT_TRUE(group && smart) << error.localizedDescription().toStdString();
    ShownRegister checkingRegister(checking);
    checkingRegister.clearSelection();
    std::unique_ptr<QMimeData> rows = rowDrag(checkingRegister, {1});
    ASSERT_TRUE(rows);
    QMimeData receipts;
    receipts.setUrls({QUrl::fromLocalFile(receipt)});

    // The casts give both accounts a common pointer type, so that one loop can cover them.
    for (QVTPrimaryAccount *account : {static_cast<QVTPrimaryAccount *>(group), static_cast<QVTPrimaryAccount *>(smart)}) {
        ShownRegister other(account);
        // Taken for each account, as a smart account may already list matching line items.
        const int before = int(account->orderedLineItems().size());
        for (const QMimeData *data : {static_cast<const QMimeData *>(rows.get()), static_cast<const QMimeData *>(&receipts)}) {
            EXPECT_EQ(drag(other, *data, pointAbove(other, 0)).offered, Qt::IgnoreAction);
            EXPECT_FALSE(other.table().dragAndDrop().acceptDrop(*data, 0, Position::Above));
            // Row -1 with On is the whole table, the target that receipt files get, so both forms
            // of target are tried directly.
            EXPECT_FALSE(other.table().dragAndDrop().acceptDrop(*data, -1, Position::On));
        }
        EXPECT_EQ(account->orderedLineItems().size(), before);
    }
    EXPECT_EQ(savedTitles(QStringLiteral("Checking")), (QStringList{"Opening", "A", "B", "C"}));
}

TEST_F(RegisterDragAndDropTest, ReceiptFilesBecomeOneSelectedSavedTransactionEach)
{
    QVTNeatReceiptsUtility::setShared(std::make_unique<FakeNeatReceipts>());
    QTemporaryDir files;
    // Writes a small file with the given body. The file object is destroyed as the helper returns,
    // so the content is on disk by the time the URL is used.
    const auto pdf = [&](const char *name, const QByteArray &body) {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n" + body);
        return QUrl::fromLocalFile(path);
    };
    const QUrl grocer = pdf("Grocer.pdf", "/Keywords (receipt)\n");
    // The upper-case suffix is deliberate: such a file must be recognised as a PDF too.
    const QUrl pharmacy = pdf("Pharmacy.PDF", "/Keywords (receipt)\n");
    const QUrl statement = pdf("Statement.pdf", "/Title (bank statement)\n");
    ShownRegister checkingRegister(checking);
    checkingRegister.clearSelection();

    // Not receipts, and files that are not on this machine: no highlight, no drop.
    for (const QList<QUrl> &urls : {QList<QUrl>{statement}, QList<QUrl>{grocer, statement},
                                    QList<QUrl>{QUrl(QStringLiteral("https://example.com/Grocer.pdf"))}}) {
        // The mixed list ends with the statement, which is enough for the fake to refuse it. The
        // web address has no local path to check.
        QMimeData data;
        data.setUrls(urls);
        EXPECT_EQ(drag(checkingRegister, data, pointAbove(checkingRegister, 1)).offered, Qt::IgnoreAction);
        EXPECT_FALSE(checkingRegister.table().dragAndDrop().acceptDrop(data, -1, Position::On));
    }
    EXPECT_EQ(checking->orderedLineItems().size(), 4);

    // Receipts take the whole table and become one selected transaction each, saved at once.
    QMimeData data;
    data.setUrls({grocer, pharmacy});
    const QVTRegisterDragAndDrop::DropTarget target =
        checkingRegister.table().dragAndDrop().validateDrop(data, 2, Position::Above);
    // The gap above row 2 was asked for, but receipts have no place among the rows, so the target
    // is widened to the whole table: row -1, position On.
    EXPECT_EQ(target.operation, Qt::CopyAction);
    EXPECT_EQ(target.row, -1);
    EXPECT_EQ(target.position, Position::On);
    // Here the source allows copying alone, so the drop must not rely on a move being available.
    const DragResult result = drag(checkingRegister, data, pointAbove(checkingRegister, 2), Qt::CopyAction);
    EXPECT_EQ(result.offered, Qt::CopyAction);
    EXPECT_TRUE(result.dropped);
    // Has to come before the reread below, which saves on its own account and would hide a drop
    // that did not.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(titles(checkingRegister.table().selectedLineItems()), (QStringList{"Grocer", "Pharmacy"}));
    // The fake dates them 9 and 10 March, so they follow the rows of 3 March in file order.
    EXPECT_EQ(savedTitles(QStringLiteral("Checking")), (QStringList{"Opening", "A", "B", "C", "Grocer", "Pharmacy"}));
}

TEST_F(RegisterDragAndDropTest, RealReceiptPDFsDropThroughTheReceiptReader)
{
    // The reader depends on an external program, so on a machine without it the test is skipped
    // and does not fail.
    if (!ReceiptPDFs::haveExiftool())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    QTemporaryDir files;
    const QString grocer = files.filePath(QStringLiteral("Grocer.pdf"));
    const QString letter = files.filePath(QStringLiteral("Letter.pdf"));
    ASSERT_TRUE(ReceiptPDFs::write(grocer, QStringLiteral("NeatWorks"),
                                   QStringLiteral("vendor=Grocer, date=2024-03-12, amount=23.45, category=Food, "
                                                  "paymentType=Debit Card")));
    ASSERT_TRUE(ReceiptPDFs::write(letter, QStringLiteral("Office Writer"), QStringLiteral("vendor=Letter")));
    ShownRegister checkingRegister(checking);
    checkingRegister.clearSelection();

    QMimeData refused;
    // The same two files are refused in this order and taken in the next: with the letter last the
    // list is turned down, with the receipt last it is accepted.
    refused.setUrls({QUrl::fromLocalFile(grocer), QUrl::fromLocalFile(letter)});
    EXPECT_EQ(drag(checkingRegister, refused, pointAbove(checkingRegister, 1)).offered, Qt::IgnoreAction);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(letter), QUrl::fromLocalFile(grocer)});
    const DragResult result = drag(checkingRegister, data, pointAbove(checkingRegister, 1), Qt::CopyAction);
    EXPECT_EQ(result.offered, Qt::CopyAction);
    EXPECT_TRUE(result.dropped);
    EXPECT_FALSE(context->hasChanges());
    const QList<QVTLineItem *> selected = checkingRegister.table().selectedLineItems();
    // The letter was part of the accepted drop but yields no transaction, so one line item is
    // selected for two files.
    ASSERT_EQ(selected.size(), 1);
    // The receipt states 23.45 as a positive amount; as spending it lowers the account and is
    // booked negative.
    EXPECT_EQ(selected.first()->transactionAmount(), D("-23.45"));
    // An unset mark counts as not cleared here, just as a stored false does.
    EXPECT_FALSE(selected.first()->cleared().value_or(false));
    // Asserted because the next check reads the attachment's name.
    ASSERT_TRUE(selected.first()->transaction()->fileAttachment());
    EXPECT_EQ(selected.first()->transaction()->fileAttachment()->name(), QStringLiteral("Grocer.pdf"));
    EXPECT_EQ(savedTitles(QStringLiteral("Checking")), (QStringList{"Opening", "A", "B", "C", "Grocer"}));
    // The folder is created first since saving an image does not create it. The picture is for
    // looking at, and no check depends on it.
    QDir().mkpath(QStringLiteral(MIRVO_DND_SCREENSHOT_DIR));
    checkingRegister.window.grab().save(QStringLiteral(MIRVO_DND_SCREENSHOT_DIR "/register-receipt-drop.png"));
}

TEST_F(RegisterDragAndDropTest, DraggingTheEditedTransactionPutsItsTwoFormsOnTheClipboard)
{
    ShownRegister checkingRegister(checking);
    QVTTransactionTableViewController &table = checkingRegister.table();
    // Selecting the row is what opens it in the editor, and the editor must hold this line item
    // before a drag from it means anything.
    ASSERT_TRUE(table.selectLineItems({b}));
    QVTTransactionEditorController *editor = table.transactionEditorController();
    ASSERT_EQ(editor->originalItem(), b);
    // A known text that shows whether a gesture touched the clipboard: it must survive the small
    // wobble and be gone after the drag.
    QGuiApplication::clipboard()->setText(QStringLiteral("what was copied before"));

    QWidget *editorView = editor->view();
    // Each call sends a new press and one move, so the second gesture is measured from its own
    // starting point and not from the end of the first.
    const auto pressAndMoveTo = [editorView](QPointF to) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 30), editorView->mapToGlobal(QPointF(300, 30)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editorView, &press);
        QMouseEvent move(QEvent::MouseMove, to, editorView->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(editorView, &move);
    };
    // A click that wobbles by less than the drag distance is no drag.
    pressAndMoveTo(QPointF(301, 31));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("what was copied before"));
    // From (300, 30) this is 40 across and 2 down, well beyond the default drag distance, while
    // the wobble before it was 1 and 1.
    pressAndMoveTo(QPointF(340, 32));

    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard);
    EXPECT_FALSE(clipboard->hasText());
    // The order is the reverse of a row drag: the editor puts the transport form first and the
    // list of ids second.
    EXPECT_EQ(clipboard->formats().mid(0, 2),
              (QStringList{QString::fromLatin1(kQVTDehydratedTransactionPboardType), QString::fromLatin1(kQVTLineItemIDsPboardType)}));
    EXPECT_EQ(package->lineItemsFromPasteboardLineItemIdData(clipboard->data(QString::fromLatin1(kQVTLineItemIDsPboardType))),
              QList<QVTLineItem *>{b});
    mirvo::Error error;
    const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(
        clipboard->data(QString::fromLatin1(kQVTDehydratedTransactionPboardType)), &error);
    ASSERT_TRUE(forms && forms->size() == 1) << error.localizedDescription().toStdString();
    EXPECT_EQ(forms->first().title(), QStringLiteral("B"));
    // The editor's drag is this register's own: dropped back it moves within the day.
    EXPECT_TRUE(table.dragAndDrop().isDragFromThisRegister(*clipboard));
    // Gap 1 lies between Opening and A. That is the start of B's own day, so the editor's data is
    // offered as a move.
    EXPECT_EQ(table.dragAndDrop().validateDrop(*clipboard, 1, Position::Above).operation, Qt::MoveAction);

    // The drag image is the row's picture; a line item that is no row has none.
    const QPixmap image = table.dragImageForLineItem(editor, b);
    EXPECT_EQ(image.height(), checkingRegister.view()->rowHeight(table.tableRowForLineItem(b)));
    // The line item is booked in savings and so has no row in this register; the result must be an
    // empty picture and not that of some other row.
    EXPECT_TRUE(table.dragImageForLineItem(editor, book(savings, dayAt(2024, 3, 5), "1")).isNull());
}

TEST_F(RegisterDragAndDropTest, VerticalMotionSelectsRowsAndSidewaysMotionDragsThem)
{
    ShownRegister checkingRegister(checking);
    checkingRegister.clearSelection();
    QVTTransactionTableView *view = checkingRegister.view();
    QWidget *viewport = view->viewport();
    // A drag begins when the table asks for the rows' drag data.
    auto *model = static_cast<QVTTransactionTableModel *>(view->model());
    int dragsBegun = 0;
    // The original writer is kept and still called, so counting the drags does not change what
    // they carry.
    const auto writeRows = model->writeRows;
    model->writeRows = [&](const QList<int> &rows, QMimeData &data) {
        ++dragsBegun;
        return writeRows(rows, data);
    };
    // Plays a press, four moves of the given step and a release. With a step of 24 pixels the
    // pointer ends 96 pixels from where it started.
    const auto sweep = [&](const QPoint &start, const QPoint &step) {
        const auto send = [&](QEvent::Type type, const QPoint &point) {
            // Follows the convention for mouse events: a move names no button of its own but
            // reports the left one as held, and a release names the left button with none held any
            // more.
            QMouseEvent event(type, QPointF(point), viewport->mapToGlobal(QPointF(point)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, start);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, start + i * step);
        send(QEvent::MouseButtonRelease, start + 4 * step);
    };

    // From row 1 down to row 3: the three rows are selected, nothing is dragged.
    sweep(pointAbove(checkingRegister, 1) + QPoint(0, 14), QPoint(0, 24));
    EXPECT_EQ(titles(checkingRegister.table().selectedLineItems()), (QStringList{"A", "B", "C"}));
    // Selecting downwards must not ask for drag data even though the pointer travels far beyond
    // the drag distance.
    EXPECT_EQ(dragsBegun, 0);
    // Sideways from a selected row: the selection is dragged.
    sweep(pointAbove(checkingRegister, 2) + QPoint(0, 14), QPoint(24, 0));
    // Relies on the sweep before it, which left row 2 selected. The three selected rows make one
    // drag, so their data is asked for once.
    EXPECT_EQ(dragsBegun, 1);
}
