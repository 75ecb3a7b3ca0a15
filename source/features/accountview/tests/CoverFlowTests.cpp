/*
 * Shows an account's line items as picture cards and checks what they display, how selection and
 * deletion behave, and what the balance graph plots. The first fixture drives the inherited-free
 * cover flow controller directly, after its show() has given it a package, an account and a list
 * of line items. The second builds on the first but puts a whole account view into the same window
 * and works with the controller that view creates. Both rest on the base fixture's accounts,
 * categories and user defaults, so its SetUp has to run before their own. Selection is one state
 * seen from several sides: slider, strip, graph and the table of the register aspect all have to
 * agree on it.
 */
#include "RowsTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTCoverFlowController.h"
#include "QVTCoverFlowView.h"
#include "QVTCoverItem.h"
#include "QVTLineItemCoverFlow.h"
#include "QVTResponder.h"
#include "QVTTransactionCoverFlowViewController.h"
#include "QVTTransactionDeletionWarning.h"
#include "QVTTransactionEditorController.h"
#include "QVTRegisterReportPrintOperation.h"
#include "QVTTransactionTableViewController.h"
#include "QVTXYGraphContainerView.h"

#include "locale/DateFormatter.h"
#include "primary/QVTAccountsPackage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace mirvo;

namespace {

void saveScreenshot(QWidget *widget, const QString &name)
{
    // Saving an image does not create folders, so the folder has to exist before the grab is
    // written.
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    const QString path = QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

QImage swatch(const QColor &color)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Only a visible box counts, because one that was already answered may still be listed among the
// window's children. Null means that no warning is open, which one test expects once the warning
// is switched off.
QMessageBox *deleteWarning(QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>(QStringLiteral("deleteTransactionWarning")))
        if (box->isVisible())
            return box;
    return nullptr;
}

// Plays the user's answer to a warning. The box is ticked before the button is clicked, since the
// click is what makes the controller read it. The button is found by its whole text, and the
// function returns right after the events have run, as the box and its buttons may be gone by
// then.
void answer(QMessageBox *box, const QString &button, bool tickBox)
{
    // An ASSERT in a helper leaves only the helper, not the test that called it; the test is
    // marked as failed but goes on with its next line.
    ASSERT_TRUE(box);
    box->checkBox()->setChecked(tickBox);
    for (QAbstractButton *candidate : box->buttons()) {
        if (candidate->text() == button) {
            candidate->click();
            QCoreApplication::processEvents();
            return;
        }
    }
    FAIL() << "no button " << button.toStdString();
}

} // namespace

// --- the aspect ------------------------------------------------------------------

class CoverFlowTest : public RowsTest
{
protected:
    // The base SetUp comes first because defaults, food and rent are its work. The registered
    // value makes the warning appear unless a test stores false over it. Food and rent get
    // pictures of different colours; two other categories in these tests stay without one, so that
    // the missing picture can be checked too.
    void SetUp() override
    {
        RowsTest::SetUp();
        QVTLineItemCoverFlow::registerCoverFlowKeys();
        defaults->registerDefaults({{QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey), true}});
        coverFlow.setUserDefaults(defaults.get());
        Error error;
        ASSERT_TRUE(food->setImage(swatch(QColor(230, 140, 40)), QStringLiteral("food"), &error))
            << error.localizedDescription().toStdString();
        ASSERT_TRUE(rent->setImage(swatch(QColor(60, 120, 200)), QStringLiteral("rent"), &error));
    }

    // Puts the stand-alone controller on screen with just these line items. It installs a layout
    // on the window, and a widget takes only one, so call it once per test and not from the
    // derived fixture, whose SetUp lays out the same window.
    void show(const QList<QVTLineItem *> &lineItems)
    {
        coverFlow.setRepresentedObject(package.get());
        coverFlow.setPrimaryAccount(checking);
        coverFlow.setVisibleLineItems(lineItems);
        auto *layout = new QVBoxLayout(&window);
        // Adding the view to the layout makes it a child of the window. The window is declared
        // after the controller, so it is destroyed first and takes its child widgets with it.
        layout->addWidget(coverFlow.view());
        window.resize(820, 520);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString card(const char *key, qsizetype index)
    {
        return coverFlow.objectValueForKey(QString::fromLatin1(key), index).toString();
    }

    // Formats with the same short style the cards are expected to use, so the comparison holds
    // whatever the locale's date order is.
    static QString shortDate(const QDateTime &date)
    {
        DateFormatter formatter;
        formatter.setDateStyle(DateFormatter::Style::Short);
        return formatter.format(date);
    }

    QVTTransactionCoverFlowViewController coverFlow;
    QWidget window;
};

// The three line items cover the three forms of the other side: one category, none at all, and
// several. The subtitle is date, amount and other side joined by two spaces each, so the first
// card reads as the short date, then -84.20, then Food.
TEST_F(CoverFlowTest, ACardShowsPayeeDateAmountOtherSideNoteAndTheCategoryPicture)
{
    QVTLineItem *groceries = payment("-84.20", food);
    QVTLineItem *uncategorised = payment("-12", nullptr, QStringLiteral("Kiosk"));
    QVTLineItem *splitPayment = split();
    show({groceries, uncategorised, splitPayment});

    struct Case
    {
        QVTLineItem *lineItem;
        QString otherSide;
        QString amount;
    };
    const Case cases[] = {
        {groceries, QStringLiteral("Food"), money("-84.20")},
        {uncategorised, qvtLocalizedString(QStringLiteral("no category")), money("-12")},
        {splitPayment, qvtLocalizedString(QStringLiteral("splits")) + QChar(0x2026), money("-100")},
    };
    for (qsizetype index = 0; index < 3; ++index) {
        const Case &expected = cases[index];
        const QVTTransaction *transaction = expected.lineItem->transaction();
        EXPECT_EQ(card("title", index), transaction->title());
        EXPECT_EQ(card("subtitle", index), shortDate(transaction->date()) + QStringLiteral("  ") + expected.amount
                                               + QStringLiteral("  ") + expected.otherSide);
        EXPECT_EQ(card("subtitle2", index), QStringLiteral("weekly"));
    }
    // A key the cards don't know and an index one past the last of the three cards both give a
    // null value instead of failing.
    EXPECT_TRUE(coverFlow.objectValueForKey(QStringLiteral("colour"), 0).isNull());
    EXPECT_TRUE(coverFlow.objectValueForKey(QStringLiteral("title"), 3).isNull());

    // The category's picture, a file of the document; the strip reads it through the same key.
    const QString picture = card("imageURL", 0);
    EXPECT_EQ(picture, food->imageURL());
    EXPECT_TRUE(QFileInfo(picture).isFile());
    EXPECT_EQ(coverFlow.coverFlowController()->visibleCoverItems().at(0)->imageURL(), picture);
    EXPECT_EQ(coverFlow.coverFlowController()->visibleCoverItems().at(0)->name(), QStringLiteral("Grocer"));
    EXPECT_EQ(card("imageURL", 1), QVTLineItemFeatureDisplay::imageURL(*uncategorised)) << "the default picture";
}

// With several lines on the other side, the picture comes from the category with the most negative
// amount. Food at -60 beats rent at -40; after the change rent at -70 beats food at -30. In the
// mixed transaction food has +100, the larger figure, but rent wins with -90 because positive
// amounts don't compete.
TEST_F(CoverFlowTest, DisplayImagePathIsTheCategoryThatTakesTheMostMoney)
{
    // A deposit split into two categories that both give money.
    QVTLineItem *deposit = book(checking, dayAt(2024, 4, 1), "100", food);
    QVTTransaction *transaction = deposit->transaction();
    // The amounts are changed between beginEditing and endEditing because the transaction is out
    // of balance on the way. It is back at zero before editing ends: 100 - 40 - 60 = 0.
    transaction->beginEditing();
    QVTLineItem *third = transaction->insertNewLineItem();
    third->setAccount(rent);
    third->setTransactionAmount(D("-40"));
    transaction->orderedLineItems().at(1)->setTransactionAmount(D("-60"));
    transaction->endEditing();
    const QString imagesGroup = QString::fromLatin1(kQVTCategoryImagesGroup);
    const QString foodFile = package->packageURLForFileName(food->imageID(), imagesGroup, false);
    const QString rentFile = package->packageURLForFileName(rent->imageID(), imagesGroup, false);
    // If both categories had the same file, none of the checks below could tell which one was
    // chosen.
    ASSERT_NE(foodFile, rentFile);

    EXPECT_EQ(QVTLineItemCoverFlow::displayImagePath(*deposit), foodFile);
    EXPECT_EQ(deposit->valueForKey(QStringLiteral("displayImagePath")).toString(), foodFile);
    transaction->beginEditing();
    transaction->orderedLineItems().at(1)->setTransactionAmount(D("-30"));
    third->setTransactionAmount(D("-70"));
    transaction->endEditing();
    EXPECT_EQ(QVTLineItemCoverFlow::displayImagePath(*deposit), rentFile);

    // Only money taken counts, however large a line that gives is.
    QVTLineItem *refund = book(checking, dayAt(2024, 4, 2), "-10", food);
    QVTTransaction *mixed = refund->transaction();
    mixed->beginEditing();
    QVTLineItem *taken = mixed->insertNewLineItem();
    taken->setAccount(rent);
    taken->setTransactionAmount(D("-90"));
    mixed->orderedLineItems().at(1)->setTransactionAmount(D("100"));
    mixed->endEditing();
    EXPECT_EQ(QVTLineItemCoverFlow::displayImagePath(*refund), rentFile);

    // The checking side of a two-way payment is the other side's only line item.
    EXPECT_EQ(QVTLineItemCoverFlow::displayImagePath(*payment("-5", rent)), rentFile);
    // Splits that only take money in, transfers, and categories without a picture have none.
    EXPECT_TRUE(QVTLineItemCoverFlow::displayImagePath(*split()).isNull());
    EXPECT_TRUE(QVTLineItemCoverFlow::displayImagePath(*payment("-5", savings)).isNull());
    EXPECT_TRUE(QVTLineItemCoverFlow::displayImagePath(*payment("-5", category(QStringLiteral("Gifts")))).isNull());
    EXPECT_TRUE(deposit->valueForKey(QStringLiteral("displayImagePath")).isValid());
}

// Moves the selection from each side in turn, by call, by slider and by key, and checks after each
// step that the others followed. It ends with a list that gets shorter under the selected card.
TEST_F(CoverFlowTest, SliderAndCardsStayInStepBothWays)
{
    const QList<QVTLineItem *> lineItems = {payment("-1"), payment("-2"), payment("-3"), payment("-4")};
    show(lineItems);
    QSlider *slider = coverFlow.selectedCoverItemSlider();
    QVTCoverFlowController *strip = coverFlow.coverFlowController();
    // The slider counts from 1 and the cards from 0, so its value is always the index plus one:
    // four cards give the range 1 to 4, and card 2 shows as 3.
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 4);

    ASSERT_TRUE(coverFlow.selectLineItems({lineItems[0], lineItems[2]})) << "the last of the list decides";
    EXPECT_EQ(coverFlow.selectedIndex(), 2);
    EXPECT_EQ(strip->selectedCoverIndex(), 2);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(coverFlow.selectedLineItems(), QList<QVTLineItem *>{lineItems[2]});

    slider->setValue(1);
    EXPECT_EQ(strip->selectedCoverIndex(), 0);
    EXPECT_EQ(coverFlow.selectedLineItems(), QList<QVTLineItem *>{lineItems[0]});
    QTest::keyClick(coverFlow.coverFlowView(), Qt::Key_Right);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(coverFlow.selectedLineItems(), QList<QVTLineItem *>{lineItems[1]});

    // A line item that is not shown selects nothing new; nothing asked is no failure.
    EXPECT_FALSE(coverFlow.selectLineItems({payment("-9")}));
    EXPECT_TRUE(coverFlow.selectLineItems({}));
    EXPECT_EQ(coverFlow.selectedIndex(), 1);

    // The list shrinks under the last card: the selection follows it down,
    // and the steps to another card still land on it.
    coverFlow.selectLineItems({lineItems[3]});
    // Card 3 is selected when only cards 0 and 1 remain, so the selection has to drop to 1, the
    // new last card, and the slider's maximum to 2.
    coverFlow.setVisibleLineItems(lineItems.mid(0, 2));
    EXPECT_EQ(slider->maximum(), 2);
    EXPECT_EQ(coverFlow.selectedLineItems(), QList<QVTLineItem *>{lineItems[1]});
    ASSERT_TRUE(coverFlow.selectLineItems({lineItems[0]}));
    EXPECT_EQ(coverFlow.selectedLineItems(), QList<QVTLineItem *>{lineItems[0]});
    EXPECT_EQ(slider->value(), 1);
}

// The payments add up to the balances -20, 130 and 94.5. The line items are taken in the account's
// own order, the one in which each running balance includes those before it; any other order would
// make the curve jump.
TEST_F(CoverFlowTest, TheGraphPlotsTheRunningBalancesInRegisterOrder)
{
    payment("-20", food);
    payment("150");
    payment("-35.50", rent);
    const QList<QVTLineItem *> lineItems = checking->orderedLineItems();
    show(lineItems);

    QVTXYGraph &graph = coverFlow.graphView()->graph();
    ASSERT_EQ(graph.dataSetCount(), 1);
    const QVTGraphDataSet &set = *graph.mainLayerHelper().dataSets.front();
    EXPECT_EQ(set.fillColor, QColor(Qt::red)) << "the graph's own colours";
    EXPECT_TRUE(set.label.isEmpty());
    // This has to be an ASSERT: the loop below reads values by the line items' indices and would
    // run past the end of a shorter set.
    ASSERT_EQ(set.values.size(), lineItems.size());
    for (qsizetype i = 0; i < lineItems.size(); ++i)
        EXPECT_FLOAT_EQ(set.values[i], lineItems[i]->runningBalance()->toString().toFloat());
    EXPECT_FLOAT_EQ(set.values.constLast(), 94.5f);
    // The x range runs over the line items' dates.
    EXPECT_EQ(graph.mainLayerHelper().minX().toDateTime(), lineItems.constFirst()->transaction()->date());
    EXPECT_EQ(graph.mainLayerHelper().maxX().toDateTime(), lineItems.constLast()->transaction()->date());
}

// An empty list still yields one data set, only without values, so code that takes the first data
// set needs no special case. The slider is disabled because there is no card it could stand on.
TEST_F(CoverFlowTest, AnEmptyRegisterHasNoCardsAnEmptyGraphAndNoSelection)
{
    show({});
    EXPECT_EQ(coverFlow.coverFlowController()->totalDesktopImages(), 0);
    EXPECT_EQ(coverFlow.coverFlowController()->headerTextLayer()->text(), QStringLiteral("No Data"));
    ASSERT_EQ(coverFlow.graphView()->graph().dataSetCount(), 1);
    EXPECT_TRUE(coverFlow.graphView()->graph().mainLayerHelper().dataSets.front()->values.isEmpty());
    EXPECT_TRUE(coverFlow.selectedLineItems().isEmpty());
    EXPECT_FALSE(coverFlow.selectedCoverItemSlider()->isEnabled());
    // The picture is thrown away; grabbing makes the whole window paint itself once with nothing
    // to show.
    window.grab();

    Error error;
    std::unique_ptr<QVTPrintOperation> printing = coverFlow.printOperationWithSettings({}, &error);
    // The cast gives only a borrowed pointer for looking at the line items. The operation stays
    // owned by printing.
    auto *list = dynamic_cast<QVTRegisterReportPrintOperation *>(printing.get());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->lineItems().isEmpty());
}

// Goes through the warning three times: cancelled with the box ticked, confirmed with it ticked,
// and then switched off. deleteLineItem returns while the box is still open, which is why the test
// can look it up and answer it afterwards.
TEST_F(CoverFlowTest, DeletingAsksWithTheSharedWarningWhoseBoxSwitchesItOff)
{
    QVTLineItem *transfer = payment("-50", savings);
    // Fetched now, while the transfer still has its siblings. After the deletion the pointer is
    // only compared with those in the savings account, never followed.
    QVTLineItem *other = transfer->orderedSiblingLineItems().constFirst();
    QVTLineItem *groceries = payment("-8", food);
    Error error;
    // Saving here leaves the context without changes, so a clean context after the deletion shows
    // that deleting saved by itself.
    ASSERT_TRUE(package->save(&error));
    show({transfer, groceries});
    const QString key = QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey);

    coverFlow.deleteLineItem();
    QMessageBox *box = deleteWarning(&window);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Delete Transaction?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Deleting the selected transactions will also delete any transfers."));
    answer(box, QStringLiteral("Cancel"), true);
    EXPECT_FALSE(transfer->isDeleted());
    EXPECT_TRUE(defaults->boolForKey(key)) << "Cancel leaves the warning on, whatever the box";

    coverFlow.deleteLineItem();
    answer(deleteWarning(&window), QStringLiteral("Delete"), true);
    EXPECT_TRUE(transfer->isDeleted() || transfer->isInvalid());
    EXPECT_FALSE(savings->orderedLineItems().contains(other)) << "the transfer's other side goes too";
    EXPECT_FALSE(context->hasChanges()) << "the deletion is saved";
    EXPECT_FALSE(defaults->boolForKey(key));

    // Switched off: the next card goes at once.
    coverFlow.setVisibleLineItems({groceries});
    coverFlow.deleteLineItem();
    EXPECT_FALSE(deleteWarning(&window));
    EXPECT_TRUE(groceries->isDeleted() || groceries->isInvalid());
    EXPECT_FALSE(context->hasChanges());
}

// --- in the account view ------------------------------------------------------------

class CoverFlowInAccountViewTest : public CoverFlowTest
{
protected:
    // Books three payments whose order gives the card indices: rent 0, salary 1, groceries 2. They
    // are saved before the account view gets the package, and the aspect is set last, so each test
    // starts with the cards as the current view.
    void SetUp() override
    {
        CoverFlowTest::SetUp();
        rentLine = payment("-900", rent, QStringLiteral("Landlord"));
        salary = payment("2500", nullptr, QStringLiteral("Employer"));
        groceries = payment("-84.20", food);
        Error error;
        ASSERT_TRUE(package->save(&error));
        accountView.setAccountsPackage(package);
        accountView.setRepresentedObject(checking);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(accountView.buttonBarView());
        layout->addWidget(accountView.view(), 1);
        window.resize(900, 560);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        accountView.setAspect(QVTAccountViewController::CoverFlowAspect);
    }

    // Gives the cards controller that the account view is showing, or null while another aspect is
    // current. This is not the inherited coverFlow member, which the tests of this fixture leave
    // unused. Ask again after each change of aspect instead of keeping the pointer.
    QVTTransactionCoverFlowViewController *shownCoverFlow() const
    {
        return dynamic_cast<QVTTransactionCoverFlowViewController *>(accountView.currentViewController());
    }

    QVTAccountViewController accountView;
    QVTLineItem *rentLine = nullptr;
    QVTLineItem *salary = nullptr;
    QVTLineItem *groceries = nullptr;
};

// Carries one selection from the cards to the register and another one back. Salary, chosen in the
// table, has to come back as card 1.
TEST_F(CoverFlowInAccountViewTest, SwitchingAspectsKeepsTheSelectedLineItem)
{
    QVTTransactionCoverFlowViewController *cards = shownCoverFlow();
    ASSERT_TRUE(cards);
    cards->setUserDefaults(defaults.get());
    EXPECT_EQ(cards->selectedLineItems(), QList<QVTLineItem *>{groceries}) << "nothing selected before: the last";
    EXPECT_EQ(cards->selectedCoverItemSlider()->value(), 3);
    QTest::qWait(30);
    saveScreenshot(&window, QStringLiteral("cover-flow"));
    // A click on the position graph selects the card under it.
    CoverFlowXYGraph *graph = cards->graphView();
    // The axes rectangle is relative to the graph's main layer, so it is moved by that layer's
    // origin first. Its y runs upwards while the widget's runs downwards, hence the height minus
    // y. Two pixels inside the left edge lies the earliest date, which belongs to the rent
    // payment: card 0, slider value 1.
    const QRectF axes = graph->graph().mainLayerHelper().axesRect().translated(graph->graph().mainLayerFrame().topLeft());
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(int(axes.left() + 2), graph->height() - int(axes.center().y())));
    EXPECT_EQ(cards->selectedLineItems(), QList<QVTLineItem *>{rentLine});
    EXPECT_EQ(cards->selectedCoverItemSlider()->value(), 1);

    cards->selectedCoverItemSlider()->setValue(1);
    accountView.setAspect(QVTAccountViewController::RegisterAspect);
    auto *table = dynamic_cast<QVTTransactionTableViewController *>(accountView.currentViewController());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{rentLine});

    ASSERT_TRUE(table->selectLineItems({salary}));
    accountView.setAspect(QVTAccountViewController::CoverFlowAspect);
    ASSERT_TRUE(shownCoverFlow());
    EXPECT_EQ(shownCoverFlow()->selectedIndex(), 1);
    EXPECT_EQ(shownCoverFlow()->coverFlowController()->selectedCoverIndex(), 1);
}

// The account view reports the card's selection but offers it to no command as something to
// operate on, so the two lists differ on purpose.
TEST_F(CoverFlowInAccountViewTest, CommandsFindNoOperationalLineItemsInTheCards)
{
    ASSERT_TRUE(shownCoverFlow());
    EXPECT_FALSE(accountView.selectedLineItems().isEmpty());
    EXPECT_TRUE(accountView.operationalLineItems().isEmpty());
    EXPECT_FALSE(shownCoverFlow()->beginEditingLineItem(groceries, true)) << "the cards edit nothing";
}

// The cards and the overview edit nothing: New opens its entry in the
// register, and the entry abandoned there leaves the account as it was.
TEST_F(CoverFlowInAccountViewTest, NewFromAnAspectThatEditsNothingOpensTheEntryInTheRegister)
{
    // Both aspects run on the same account, so the second round also depends on the first having
    // left nothing behind: the count of 4 is the fixture's three line items plus one new entry.
    for (const quint64 aspect : {quint64(QVTAccountViewController::CoverFlowAspect),
                                 quint64(QVTAccountViewController::OverviewAspect)}) {
        SCOPED_TRACE(aspect);
        accountView.setAspect(aspect);
        // Makes sure the register is not current already; otherwise the check after the button
        // push would pass without any switch.
        ASSERT_EQ(accountView.aspect(), aspect);
        accountView.transactionButtonGroupPushed(0);
        EXPECT_EQ(accountView.aspect(), quint64(QVTAccountViewController::RegisterAspect));
        auto *table = dynamic_cast<QVTTransactionTableViewController *>(accountView.currentViewController());
        ASSERT_TRUE(table);
        ASSERT_EQ(checking->orderedLineItems().size(), 4);
        QVTLineItem *entry = checking->orderedLineItems().constLast();
        EXPECT_FALSE(QList<QVTLineItem *>({rentLine, salary, groceries}).contains(entry));
        EXPECT_TRUE(table->transactionEditorController()->editingNewTransaction());
        EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{entry}) << "the entry is open in the register";

        // Escape's road.
        table->transactionEditorController()->discardChanges();
        QCoreApplication::processEvents();
        // The inner parentheses keep the preprocessor from taking the commas in the braces as
        // separators between macro arguments.
        EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{rentLine, salary, groceries}))
            << "an abandoned entry leaves nothing behind";
    }
}

// Starts at the strip, the widget that would have the focus, and takes the way a menu command
// takes: find a target for the action, ask whether it is valid, then perform it. The warning is
// switched off first, so the deletion happens without a box to answer.
TEST_F(CoverFlowInAccountViewTest, TheDeleteCommandReachesTheCoverFlowThroughTheResponderChain)
{
    defaults->setBool(false, QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
    shownCoverFlow()->setUserDefaults(defaults.get());
    QWidget *strip = shownCoverFlow()->coverFlowView();
    QVTResponder *target = QVTResponderChain::targetForAction(QStringLiteral("deleteLineItem:"), strip);
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->validateAction(QStringLiteral("deleteLineItem:"), false));
    target->performAction(QStringLiteral("deleteLineItem:"), nullptr);

    EXPECT_TRUE(groceries->isDeleted() || groceries->isInvalid());
    // The strip may drop the deleted card only after events have run, so the test waits for the
    // count to fall from three to two before it looks at the selection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCoverFlow()->coverFlowController()->totalDesktopImages() == 2; }));
    EXPECT_EQ(shownCoverFlow()->selectedLineItems(), QList<QVTLineItem *>{salary}) << "the new last card";
}

// Segment 1 deletes, as segment 0 opens a new entry. Nothing was selected by hand, so the target
// is groceries, the last card.
TEST_F(CoverFlowInAccountViewTest, TheButtonBarsDeleteSegmentDeletesTheSelectedCard)
{
    defaults->setBool(false, QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
    shownCoverFlow()->setUserDefaults(defaults.get());
    ASSERT_EQ(shownCoverFlow()->selectedLineItems(), QList<QVTLineItem *>{groceries});
    accountView.transactionButtonGroupPushed(1);
    EXPECT_TRUE(groceries->isDeleted() || groceries->isInvalid());
}

// The box belongs to the cards, but the user has moved on to the overview before answering. A late
// Delete must then have no effect: groceries stays and the account keeps its three line items.
TEST_F(CoverFlowInAccountViewTest, ASheetLeftOpenWhenTheAspectGoesDeletesNothing)
{
    shownCoverFlow()->setUserDefaults(defaults.get());
    shownCoverFlow()->deleteLineItem();
    QMessageBox *box = deleteWarning(&window);
    ASSERT_TRUE(box);
    accountView.setAspect(QVTAccountViewController::OverviewAspect);
    answer(box, QStringLiteral("Delete"), false);
    EXPECT_FALSE(groceries->isDeleted());
    EXPECT_EQ(checking->orderedLineItems().size(), 3);
}
