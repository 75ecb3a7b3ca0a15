/*
 * Drives the check set-up window and the document's print actions as a user would, then reads back
 * widget geometry, stored layout records and printed PDFs. Tests on a bare window cover styles,
 * dragging, page set-up and zoom. Those on CheckPrintingDocumentTest work with a saved document
 * that has one selected account and four payments, and go through the document's actions. Where
 * printing is involved, a PrintingInteraction is created before the print call, and its count
 * tells whether a job really ran.
 */
#include "QVTCheckPrintingWindowController.h"
#include "QVTCheckRulerScrollView.h"
#include "QVTCheckView.h"
#include "QVTMultiplePageCheckView.h"

#include "CheckLayoutArchive.h"
#include "QVTCheckLayoutStore.h"
#include "TextGraphic.h"

#include "DocumentTestSupport.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTPrintOperation.h"

#include "checkprinting/QVTPrintCheck.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <poppler-qt6.h>

namespace {

// Prints the job into a PDF instead of asking for a printer.
class PrintingInteraction : public ScriptedInteraction
{
public:
    explicit PrintingInteraction(QString path) : pdf(std::move(path)) { }
    // At 72 dots per inch one device unit is one point, the unit the check layouts are measured
    // in. Only a run that succeeds is counted, so a failed job shows up as printed == 0.
    void runPrintOperation(QVTPrintOperation &operation, QWidget *) override
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        mirvo::Error error;
        printed += operation.runOnDevice(writer, &error) ? 1 : 0;
    }
    QString pdf;
    int printed = 0;
};

// Finds the view by its layout, so that the index means the position in the set-up and not the
// order in which the window lists its widgets. Gives null when no view shows that layout.
QVTCheckView *viewAt(QVTCheckPrintingWindowController &window, int index)
{
    for (QVTCheckView *view : window.checkViews())
        if (view->layout() == window.setup().checkViews().value(index).get())
            return view;
    return nullptr;
}

TEST(CheckPrintingWindowTest, EachStyleShowsItsChecksAndADragMovesTheFieldOnAll)
{
    TempHome home;
    QVTCheckPrintingWindowController window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const char *names[] = {"standard", "wallet", "voucher", "custom"};
    for (int style = 0; style < 4; ++style) {
        window.setCheckStyle(style);
        // The voucher style takes the page for a single check 758 high; the others stack three of
        // 252, which is 756.
        EXPECT_EQ(window.checkViews().size(), style == 2 ? 1 : 3) << style;
        QVTCheckView *first = viewAt(window, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->geometry(), QRect(0, 0, 612, style == 2 ? 758 : 252)) << style;
        saveScreenshot(&window, QStringLiteral("check-printing-%1").arg(QLatin1String(names[style])));
    }

    window.setCheckStyle(0);
    QVTCheckView *first = viewAt(window, 0);
    Graphic *memo = first->layout()->graphicWithIdentifier(QStringLiteral("memo"));
    ASSERT_NE(memo, nullptr);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(80, 195));
    // Qt reports NoButton as the cause of a move and lists the held button separately, so the
    // event is built with both. sendEvent() delivers it at once, and the field can be checked
    // while the button is still down.
    QMouseEvent drag(QEvent::MouseMove, QPointF(152, 231), first->mapToGlobal(QPointF(152, 231)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &drag);
    // The pointer went 72 right and 36 down. It ends 8 right of and 7 below the field's corner,
    // inside the field it picked up.
    EXPECT_EQ(memo->bounds().topLeft(), QPointF(144, 224));
    EXPECT_TRUE(memo->isBeingDragged());
    // The other checks show the same field in its new place.
    EXPECT_EQ(viewAt(window, 2)->layout()->graphicWithIdentifier(QStringLiteral("memo")), memo);
    saveScreenshot(&window, QStringLiteral("check-printing-drag"));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(152, 231));
    EXPECT_FALSE(memo->isBeingDragged());
    // Only the first check takes clicks.
    QTest::mouseClick(viewAt(window, 1), Qt::LeftButton, {}, QPoint(80, 195));
    // The point is the one that picked up the memo on the first check before, so an empty
    // selection shows that the second check ignored the click.
    EXPECT_TRUE(viewAt(window, 1)->layout()->selected().isEmpty());
}

TEST(CheckPrintingWindowTest, PageSetUpPutsTheChecksInTheSlotsOfTheSheet)
{
    TempHome home;
    QVTCheckPrintingWindowController window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CheckPrintInfo a4;
    a4.paperSize = QSizeF(595, 842);
    a4.margins = QMarginsF(36, 36, 36, 36);
    // Hands over the result of the page set-up directly, without the dialog; the next test goes
    // through the dialog itself.
    window.didEndPageLayout(true, a4);
    // The height between the margins is shared by three checks: 842 less 72 is 770, so about
    // 256.67 each.
    const double slot = (842 - 72) / 3.0;
    EXPECT_EQ(window.pageView()->size(), QSize(595, 842));
    EXPECT_DOUBLE_EQ(window.setup().checkHeight(), slot);
    // The width is the paper less both side margins plus 10: 595 - 72 + 10 = 533, hence the 62. As
    // the slots are not whole numbers, toAlignedRect() rounds outwards to full pixels.
    EXPECT_EQ(viewAt(window, 2)->geometry(), QRectF(0, 2 * slot, 595 - 62, slot).toAlignedRect());
    saveScreenshot(&window, QStringLiteral("check-printing-page-setup"));
}

// Looks the action up by object name and gives null if there is none, so renaming an action in the
// window breaks these tests.
QAction *toolbarAction(QWidget &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

TEST(CheckPrintingWindowTest, PageSetUpOkOnTheSamePaperPutsEachCheckInOneSlot)
{
    TempHome home;
    QVTCheckPrintingWindowController window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Before page set-up has run, the checks have the 252 height of their style. Accepting the
    // dialog changes that even though the paper stays the same.
    ASSERT_EQ(viewAt(window, 0)->geometry(), QRect(0, 0, 612, 252));
    QAction *pageSetup = toolbarAction(window, "runPageLayout");
    ASSERT_NE(pageSetup, nullptr);
    // trigger() has to return while the dialog is still open; a blocking dialog would never let
    // the lines below find it and press OK.
    pageSetup->trigger();
    auto *sheet = window.findChild<QPageSetupDialog *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    saveScreenshot(sheet, QStringLiteral("check-printing-page-setup-sheet"));
    // Letter with no margins, as the window starts: OK as a person presses it.
    auto *buttons = sheet->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Lets events posted while the dialog closed be handled before the window is measured.
    QCoreApplication::processEvents();
    // Three slots on a Letter page 792 high give 264 each, and without margins the width is 612 +
    // 10 = 622. The three checks then fill the page exactly, so the job needs one page.
    EXPECT_DOUBLE_EQ(window.setup().checkHeight(), 264);
    EXPECT_DOUBLE_EQ(window.setup().checkWidth(), 622);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(viewAt(window, i)->geometry(), QRect(0, 264 * i, 622, 264)) << i;
    EXPECT_EQ(window.setup().numberOfPages(), 1);
    EXPECT_EQ(window.findChild<QDoubleSpinBox *>(QStringLiteral("checkHeight"))->value(), 264);
}

// Opens a real document package in a temporary home, adds an account with four payments and
// selects it, since the print actions work on the selection. Payment i is dated i days after 1
// April and has the title "Payee i" and the amount 100 + i, so each can be told apart in a printed
// page. A failed assertion in SetUp() keeps the test body from running.
class CheckPrintingDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mirvo::Error error;
        const QString path = makeDocumentPackage(home.path(QStringLiteral("Checks.mirvo")));
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        // Connects check printing to the documents; the tests reach it only through document
        // actions such as printCheck:.
        QVTCheckPrintingWindowController::installInDocuments();
        mirvo::ManagedObjectContext *context = document->managedObjectContext();
        auto *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                   QStringLiteral("$"), context, &error);
        checking = document->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
        ASSERT_NE(checking, nullptr);
        for (int i = 0; i < 4; ++i) {
            QVTLineItem *item = QVTTransaction::insertNewTransactionWithPrimaryAcccount(
                checking, QDateTime(QDate(2026, 4, 1 + i), QTime(12, 0), QTimeZone::utc()), context);
            item->transaction()->setTitle(QStringLiteral("Payee %1").arg(i));
            item->setAccountAmount(mirvo::Decimal(100 + i));
            items.append(item);
        }
        ASSERT_TRUE(document->saveDocument(&error));
        // The account was inserted through the model after the window's list was built, so the
        // list is reloaded before the account is selected in it.
        document->mainAccountsWindowController()->reloadSourceList();
        document->mainAccountsWindowController()->selectPrimaryAccount(checking);
        ASSERT_EQ(document->selectedAccount(), checking);
    }
    // The handlers are static, shared by all documents in the process, so they are cleared for the
    // tests that follow.
    void TearDown() override { AccountsDocument::setCheckPrintingHandlers({}); }

    TempHome home;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QList<QVTLineItem *> items;
};

TEST_F(CheckPrintingDocumentTest, WithoutALayoutPrintingOpensTheSetUpWindowWhichStoresOne)
{
    // Nothing may be printed here; the interaction is present so that a job started by mistake
    // would be counted.
    PrintingInteraction interaction(home.path(QStringLiteral("none.pdf")));
    ASSERT_TRUE(document->respondsToAction(QStringLiteral("printCheck:")));
    ASSERT_TRUE(document->validateAction(QStringLiteral("showCheckPrintingSetupWindow:"), false));
    document->performAction(QStringLiteral("printCheck:"), nullptr);
    auto *window = qobject_cast<QVTCheckPrintingWindowController *>(document->checkPrintingSetupController());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(interaction.printed, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Check Printing Setup for Checking"));
    window->setCheckStyle(CheckLayout::Wallet);
    // Saving stores the layout, hides the window and lets go of the account, but the controller
    // lives on: the same pointer is used again when the window is reopened below.
    window->save();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->selectedAccount(), nullptr);
    QVTPrintCheck *record = printCheck(checking);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->checkStyle(), 1);
    EXPECT_FALSE(record->printInfo().isEmpty());
    const std::optional<QVariantMap> stored = QVTCheckLayoutStore::storedLayout(checking);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("graphicsAttributes")).toList().size(), 9);

    // Opening it again brings the stored style back.
    document->performAction(QStringLiteral("showCheckPrintingSetupWindow:"), nullptr);
    // The style number and a field position are both read back, so a restored number without its
    // field layout would not pass.
    EXPECT_EQ(window->setup().checkStyle(), 1);
    EXPECT_EQ(window->setup().firstCheckView()->graphicWithIdentifier(QStringLiteral("payee"))->bounds().x(), 252);
}

// An account from an old document may have no id, and a layout record finds
// its account by id: finishing the window gives the account one, and the
// layout stored is the one the account reads back, also from the file.
TEST_F(CheckPrintingDocumentTest, ALayoutStoredForAnAccountWithoutAnIdIsLinkedToIt)
{
    // Saved without an id first, so the window starts from the state such a document has on disk.
    checking->setUniqueID(QString());
    mirvo::Error error;
    ASSERT_TRUE(document->saveDocument(&error));
    document->performAction(QStringLiteral("showCheckPrintingSetupWindow:"), nullptr);
    auto *window = qobject_cast<QVTCheckPrintingWindowController *>(document->checkPrintingSetupController());
    ASSERT_NE(window, nullptr);
    window->setCheckStyle(CheckLayout::Wallet);
    window->save();
    EXPECT_FALSE(window->isVisible());
    ASSERT_FALSE(checking->uniqueID().isEmpty());
    QVTPrintCheck *record = printCheck(checking);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->accountID(), checking->uniqueID());
    EXPECT_EQ(record->primaryAccount(), checking);
    ASSERT_TRUE(QVTCheckLayoutStore::storedLayout(checking));
    // Copied out now, because the account object belongs to the document that is closed below.
    const QString id = checking->uniqueID();

    // Read back from the document on disk.
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    const QString path = document->fileURL();
    document->close();
    QCoreApplication::processEvents();
    // Replaces the fixture's document. The checking pointer and the items still refer to the
    // closed one, so from here on only objects fetched from the new document may be used.
    document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    QVTPrimaryAccount *reopened = document->accountsPackage()->primaryAccountForId(id);
    ASSERT_NE(reopened, nullptr);
    const std::optional<QVariantMap> stored = QVTCheckLayoutStore::storedLayout(reopened);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("checkStyle")).toInt(), 1);
}

TEST_F(CheckPrintingDocumentTest, TheSetUpWindowOpensInsideTheScreenWithEveryCommandShown)
{
    document->performAction(QStringLiteral("showCheckPrintingSetupWindow:"), nullptr);
    auto *window = qobject_cast<QVTCheckPrintingWindowController *>(document->checkPrintingSetupController());
    ASSERT_NE(window, nullptr);
    // Frame position and tool bar layout are only final once the window is on screen, so the wait
    // comes before any measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The available area leaves out task bars and docks, and frameGeometry() includes the title
    // bar, so the whole frame has to fit.
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height() << " min " << window->minimumSizeHint().width() << "x"
        << window->minimumSizeHint().height();
    for (const char *name : {"save", "printDocument", "runPageLayout", "addPayeeAddress", "zoomIn", "zoomOut"}) {
        QAction *action = toolbarAction(*window, name);
        ASSERT_NE(action, nullptr) << name;
        QWidget *button = nullptr;
        // widgetForAction() gives null for a tool bar that does not hold the action, so the search
        // goes over all of them.
        for (QToolBar *bar : window->findChildren<QToolBar *>())
            if (QWidget *w = bar->widgetForAction(action))
                button = w;
        ASSERT_NE(button, nullptr) << name;
        // Shown in its row, not folded into the row's overflow menu.
        EXPECT_TRUE(button->isVisible()) << name;
        // The button's rectangle is relative to its own parent, so it is mapped to window
        // coordinates before the comparison.
        EXPECT_TRUE(window->rect().contains(QRect(button->mapTo(window, QPoint()), button->size()))) << name;
    }
    saveScreenshot(window, QStringLiteral("check-printing-window-placed"));
}

TEST(CheckPrintingWindowTest, ZoomScalesThePagesTheChecksTheClicksAndTheRulers)
{
    TempHome home;
    QVTCheckPrintingWindowController window;
    window.resize(700, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QVTCheckRulerScrollView *scroll = window.scrollView();
    // Compares the distance between two ruler marks, not one position, so the place where the
    // ruler puts its zero does not matter.
    EXPECT_DOUBLE_EQ(scroll->horizontalRuler()->pixelForPoints(72) - scroll->horizontalRuler()->pixelForPoints(0), 72);

    // Zoom In from its button: 125 %.
    toolbarAction(window, "zoomIn")->trigger();
    EXPECT_DOUBLE_EQ(window.zoom(), 1.25);
    auto *zoom = window.findChild<QComboBox *>(QStringLiteral("checkZoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("125 %"));

    // 200 % picked from the list.
    const int twice = zoom->findData(2.0);
    ASSERT_GE(twice, 0);
    // Setting the index from code does not emit activated(), which Qt keeps for choices made by
    // the user, so the test emits it by hand.
    zoom->setCurrentIndex(twice);
    emit zoom->activated(twice);
    EXPECT_DOUBLE_EQ(window.zoom(), 2);
    // The Letter page of 612 by 792 doubles to 1224 by 1584, and the second check moves from y 252
    // to 504.
    EXPECT_EQ(window.pageView()->size(), QSize(1224, 1584));
    EXPECT_EQ(viewAt(window, 1)->geometry(), QRect(0, 504, 1224, 504));
    EXPECT_DOUBLE_EQ(scroll->horizontalRuler()->pixelForPoints(72) - scroll->horizontalRuler()->pixelForPoints(0), 144);
    EXPECT_DOUBLE_EQ(scroll->verticalRuler()->pixelForPoints(36) - scroll->verticalRuler()->pixelForPoints(0), 72);

    // A click lands on the field under it in points: the memo at (80, 195).
    QVTCheckView *first = viewAt(window, 0);
    Graphic *memo = first->layout()->graphicWithIdentifier(QStringLiteral("memo"));
    ASSERT_NE(memo, nullptr);
    // At 200 % pixel (160, 390) stands for point (80, 195). Without the division by the scale the
    // click would miss the memo.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(160, 390));
    EXPECT_TRUE(first->layout()->isGraphicSelected(memo));
    saveScreenshot(&window, QStringLiteral("check-printing-zoom-200"));

    // Typed in, and held to what the view can show.
    zoom->lineEdit()->setText(QStringLiteral("1000"));
    // setText() does not count as finished editing, so the signal that applies the typed zoom is
    // emitted here.
    emit zoom->lineEdit()->editingFinished();
    EXPECT_DOUBLE_EQ(window.zoom(), QVTCheckRulerScrollView::kMaximumScale);
    // Going back to 100 % must restore the first geometry exactly, with nothing left over from the
    // scales before.
    window.findChild<QAction *>(QStringLiteral("actualSize"))->trigger();
    EXPECT_DOUBLE_EQ(window.zoom(), 1);
    EXPECT_EQ(viewAt(window, 1)->geometry(), QRect(0, 252, 612, 252));
}

TEST_F(CheckPrintingDocumentTest, TheEditorsCustomCheckShowsTheUsersOwnNameAndAddress)
{
    const QString book = home.path(QStringLiteral("contacts.vcf"));
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In a vCard the family name comes before the given name, and the address starts with two
    // fields that are empty here, then street, city, region and postal code. The expected text
    // below shows them reordered and joined for a check.
    file.write("BEGIN:VCARD\nVERSION:3.0\nUID:me\nN:Doe;Jane;;;\nADR:;;9 Old Road;Burlington;VT;05401;\nEND:VCARD\n");
    file.close();
    auto &defaults = mirvo::UserDefaults::standardUserDefaults();
    // Both keys are set before the window opens: one names the address book file, the other the
    // UID of the card that stands for the user.
    defaults.setString(book, QStringLiteral("QVTAddressBookPath"));
    defaults.setString(QStringLiteral("me"), QStringLiteral("QVTAddressBookMeUID"));
    document->performAction(QStringLiteral("showCheckPrintingSetupWindow:"), nullptr);
    auto *window = qobject_cast<QVTCheckPrintingWindowController *>(document->checkPrintingSetupController());
    ASSERT_NE(window, nullptr);
    auto *style = window->findChild<QComboBox *>(QStringLiteral("checkStyle"));
    ASSERT_NE(style, nullptr);
    // Changing the index alone has to switch the style; unlike for the zoom box, no activated()
    // signal follows.
    style->setCurrentIndex(CheckLayout::Custom);
    const auto *own = dynamic_cast<const TextGraphic *>(
        window->setup().firstCheckView()->graphicWithIdentifier(QStringLiteral("nameAndAddress")));
    // The cast gives null for a missing field as well as for one that is not a text field, so this
    // one assertion covers both.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text(), QStringLiteral("Jane Doe\n9 Old Road\nBurlington, VT 05401"));
    saveScreenshot(window, QStringLiteral("check-printing-own-address"));
}

TEST_F(CheckPrintingDocumentTest, ChecksPrintInSelectionOrderAndTheControllerGoes)
{
    PrintingInteraction interaction(home.path(QStringLiteral("checks.pdf")));
    // Never shown; it only supplies the layout of the custom style that is stored for the account.
    QVTCheckPrintingWindowController setup;
    setup.setCheckStyle(CheckLayout::Custom);
    mirvo::Error error;
    ASSERT_TRUE(QVTCheckLayoutStore::storeLayout(checking, setup.setup().checkLayoutInfo(), &error));
    // Deliberately neither date order nor its reverse, so sorting the payments anywhere on the way
    // would be noticed.
    const QList<QVTLineItem *> selection{items[3], items[0], items[2], items[1]};
    QVTCheckPrintingWindowController::printChecksForTransactions(document, selection,
                                                                 QVTCheckLayoutStore::storedLayout(checking));
    EXPECT_EQ(interaction.printed, 1);
    EXPECT_EQ(document->checkPrintingSetupController(), nullptr);

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(interaction.pdf);
    ASSERT_TRUE(pdf);
    // Three checks fit on a page, so four payments need two, and the last one selected, Payee 1,
    // stands alone on the second.
    ASSERT_EQ(pdf->numPages(), 2);
    // A null rectangle makes Poppler return the text of the whole page.
    const QString page1 = pdf->page(0)->text(QRectF());
    const qsizetype third = page1.indexOf(QStringLiteral("Payee 3"));
    const qsizetype zeroth = page1.indexOf(QStringLiteral("Payee 0"));
    ASSERT_GE(third, 0);
    // Also fails if Payee 0 is not on the page: indexOf() would then give -1, which is not greater
    // than a position of 0 or more.
    EXPECT_LT(third, zeroth);
    EXPECT_TRUE(pdf->page(1)->text(QRectF()).contains(QStringLiteral("Payee 1")));
}

TEST_F(CheckPrintingDocumentTest, ADamagedStoredLayoutPrintsStandardChecks)
{
    PrintingInteraction interaction(home.path(QStringLiteral("damaged.pdf")));
    QVTPrintCheck *record = QVTPrintCheck::insertNewObject(document->managedObjectContext());
    setPrintCheck(checking, record);
    // Starts like a binary property list but cannot be read as one, so the record exists while its
    // layout does not.
    record->setLayoutInfoData(QByteArray("bplist00 but not really"));
    // Static because the message handler is a plain function pointer: its lambda can capture
    // nothing, but it can use a static local. Cleared in case the test runs more than once in a
    // process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    document->performAction(QStringLiteral("printCheck:"), nullptr);
    // Put back right after the action, before the expectations, so that messages are collected
    // only while printing.
    qInstallMessageHandler(previous);
    EXPECT_EQ(interaction.printed, 1);
    EXPECT_EQ(document->checkPrintingSetupController(), nullptr); // printed, not the set-up window
    EXPECT_TRUE(logged.contains(QStringLiteral("Check template layout info is nil, going to use default")));
}

} // namespace
