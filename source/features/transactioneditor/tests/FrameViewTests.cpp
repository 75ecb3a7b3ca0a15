// The editor's frame view: its controls on the layout helper's frames for
// every style, the details opening and closing with the buttons moving,
// the column sets of the split items, the details' strips and drag bar,
// the panel's drawing, tabbing, and a real line item shown in its fields.
#include "DocumentTestSupport.h"
#include "LedgerTestSupport.h"

#include "QVTDetailsLineItemScrollView.h"
#include "QVTLineItemFeatureDisplay.h"
#include "QVTSuppressedLineItemView.h"
#include "QVTTransactionEditorAdjustDetailsView.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include "defaults/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using Helper = QVTTransactionEditorLayoutHelper;

// The width the tests lay the editor out at. Drag, tabbing and screenshot tests use it too, and
// the expected frames come from the helper at this width, so a changed value moves expectations
// and controls together.
constexpr int kWidth = 900;

// Expected widget geometry for a frame of the helper. toAlignedRect rounds outwards: a frame from
// x 10.5 with width 20 ends at 30.5 and becomes pixels 10 to 31, width 21. Rounding any other way
// here would put the comparisons a pixel off for fractional frames.
QRect pixels(const QRectF &frame)
{
    return frame.toAlignedRect();
}

// googletest builds a new fixture for each test, so flags set on the view's helper in one test do
// not reach the next.
class FrameViewTest : public ::testing::Test
{
protected:
    FrameViewTest() : view(Helper::withoutUserDefaults()) { }

    // Sets the flags first, because requiredHeight() is read from them, and then lays out at once
    // without a moving transition. It does not show the view; tests that ask isVisible() have to
    // call show() themselves.
    void open(bool editing, bool details)
    {
        view.helper().setShowEditingControlls(editing);
        view.helper().setShowDetails(details);
        view.resizeFrame(QRect(0, 0, kWidth, int(view.requiredHeight())), false);
    }
    // Lets a running move finish.
    void finishAnimation()
    {
        // Runs the event loop until the move is over, for at most three seconds. A failed ASSERT
        // leaves only this helper, not the test that called it, so the checks after the call still
        // run.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isAnimating(); }, 3000));
    }

    // Tests change the layout through view.helper() and then ask for a layout with open(),
    // resizeFrame() or relayout(). Setting a flag alone is not expected to move a control.
    QVTTransactionEditorFrameView view;
};

// Every control on its frame, shown as the style and the flags say.
TEST_F(FrameViewTest, ControlsSitOnTheHelpersFramesAndShowByStyle)
{
    // One row of the table below: how to fetch a control, which helper frame it belongs on, and
    // when it should show. A new control in the editor needs one more row here to be covered.
    struct Control
    {
        const char *name;
        // A plain function pointer, so the lambdas in the table must capture nothing. The same
        // holds for the shown predicate.
        QWidget *(*widget)(const QVTTransactionEditorFrameView &);
        // Pointer to a const member function of the helper. It is called on the view's own helper
        // at check time, so the expected frame follows the style and flags of that pass.
        QRectF (Helper::*frame)() const;
        bool (*shown)(const Helper &, int style);
    };
    auto always = [](const Helper &, int) { return true; };
    auto notInvestment = [](const Helper &, int style) { return style != QVTLayoutStyleInvestment; };
    auto investment = [](const Helper &, int style) { return style == QVTLayoutStyleInvestment; };
    auto foreign = [](const Helper &, int style) { return style == QVTLayoutStyleForeignCurrency; };
// Wraps an accessor in a lambda that returns QWidget *. The accessors return different control
// types, so pointers to them would not fit one member of the table, while the lambda converts the
// result.
#define W(accessor) [](const QVTTransactionEditorFrameView &v) -> QWidget * { return v.accessor(); }
    const Control controls[] = {
        {"date", W(dateField), &Helper::dateFrame, always},
        {"number", W(transactionNumberField), &Helper::transactionNumberFrame, notInvestment},
        {"payee", W(payeeField), &Helper::payeeFrame, notInvestment},
        {"security", W(securitySymbolField), &Helper::securityFrame, investment},
        {"price", W(securityPriceField), &Helper::securityPriceFrame, investment},
        {"commission", W(securityCommissionField), &Helper::securityCommissionFrame,
         [](const Helper &h, int) { return h.showSecurityCommission(); }},
        {"income", W(securityIncomeField), &Helper::securityIncomeFrame,
         [](const Helper &h, int) { return h.showSecurityIncome(); }},
        {"distribution", W(distributionPopUp), &Helper::distributionFrame,
         [](const Helper &h, int) { return h.showDistributionControlls(); }},
        {"currency", W(currencyPopUp), &Helper::currecnyFrame,
         [](const Helper &h, int) { return h.showCurrencyControlls(); }},
        {"debit", W(debitField), &Helper::debitFrame, always},
        {"credit", W(creditField), &Helper::creditFrame, always},
        {"amount", W(transactionAmountField), &Helper::transactionAmountFrame, foreign},
        {"rate", W(exchangeRateField), &Helper::exchangeRateFrame, foreign},
        {"shares out", W(securitySharesOutField), &Helper::securitySharesOutFrame, investment},
        {"shares in", W(securitySharesInField), &Helper::securitySharesInFrame, investment},
        {"cleared", W(clearedButton), &Helper::clearedFrame, always},
        {"type", W(transactionTypePopUp), &Helper::transactionTypeFrame, always},
        {"disclosure", W(detailsButton), &Helper::lineItemsDisclosureFrame, always},
        {"category", W(categoryField), &Helper::categoryFrame, always},
        {"memo", W(memoField), &Helper::memoFrame, always},
        {"details", W(detailsTableFrame), &Helper::lineItemTableFrame,
         [](const Helper &h, int) { return h.showDetails(); }},
        {"save", W(saveButton), &Helper::commitButtonFrame,
         [](const Helper &h, int) { return h.showEditingControlls(); }},
        {"revert", W(revertButton), &Helper::revertButtonFrame,
         [](const Helper &h, int) { return h.showEditingControlls(); }},
    };
#undef W
    // Shown before the loop, since isVisible() is false for any child of a hidden parent and the
    // visibility checks would then tell nothing.
    view.show();
    for (int style : {QVTLayoutStylePlain, QVTLayoutStyleForeignCurrency, QVTLayoutStyleInvestment}) {
        // The two low bits of variant are the switches: 0 is neither, 1 details, 2 extras, 3 both.
        // With three styles that makes twelve layouts of the same view, so a control left over
        // from the previous layout is caught as well.
        for (int variant = 0; variant < 4; ++variant) {
            const bool details = variant & 1;
            const bool extras = variant & 2;
            // Style and extras go in before open(), which does the layout. The editing flag is on
            // in each pass, so the save and revert buttons are expected in all twelve layouts.
            view.helper().setEditorLayoutStyle(style);
            view.helper().setShowSecurityIncome(extras);
            view.helper().setShowDistributionControlls(extras);
            view.helper().setShowCurrencyControlls(extras);
            open(true, details);
            for (const Control &control : controls) {
                QWidget *widget = control.widget(view);
                const std::string where = std::string(control.name) + " style " + std::to_string(style)
                                          + (details ? " details" : "") + (extras ? " extras" : "");
                // The frame is checked for hidden controls too, so a control already has its place
                // before it is shown. Visibility is compared with what the helper answers, not
                // with extras, because the helper may tie a flag to the style.
                EXPECT_EQ(widget->geometry(), pixels((view.helper().*control.frame)())) << where;
                EXPECT_EQ(widget->isVisible(), control.shown(view.helper(), style)) << where;
            }
        }
    }
}

TEST_F(FrameViewTest, BalanceAndAccountShareAnInsetFrame)
{
    // The two fields lie on top of each other, so exactly one of them may show for either value of
    // the setting.
    for (bool balance : {false, true}) {
        view.helper().setShowRunningBalance(balance);
        open(false, false);
        view.show();
        // The inset is taken from the fractional frame and rounded afterwards: 2 off each side and
        // 3 off top and bottom, so 4 narrower and 6 lower. Rounding first could give another pixel
        // rectangle.
        const QRect inset = pixels(view.helper().balanceFrame().adjusted(2, 3, -2, -3));
        EXPECT_EQ(view.balanceField()->geometry(), inset);
        EXPECT_EQ(view.accountField()->geometry(), inset);
        EXPECT_EQ(view.balanceField()->isVisible(), balance);
        EXPECT_EQ(view.accountField()->isVisible(), !balance);
    }
}

TEST_F(FrameViewTest, TheImageViewIsInsetByTheIconsSetting)
{
    open(false, false);
    EXPECT_EQ(view.imageView()->geometry(), pixels(view.helper().imageFrame().adjusted(4, 4, -4, -4)));

    // The size stays the same when only this flag changes, so no resize would bring a new layout;
    // relayout() has to be called for it.
    view.helper().setShowTransactionIcons(false);
    view.relayout();
    const QRect image = view.imageView()->geometry();
    // Without icons the picture is a narrow strip from x 2 to 19 over the full height of the image
    // frame, no longer inset by 4 on each side.
    EXPECT_EQ(image.x(), 2);
    EXPECT_EQ(image.width(), 18);
    EXPECT_EQ(image.height(), pixels(view.helper().imageFrame()).height());
}

TEST_F(FrameViewTest, OpeningTheDetailsStacksTheButtonsAndClosingPutsThemBack)
{
    // Dirty from the start, because the save button is expected to be enabled once the details are
    // open.
    view.setDirty(true);
    open(true, false);
    view.show();
    // Used before opening and after closing, so the closed arrangement must come back.
    // QRect::right() is the last pixel inside, and outward rounding can let neighbours share one:
    // a boundary at 100.5 gives right() 100 for the left button and left() 100 for the right one.
    // Hence less or equal.
    auto sideBySide = [this] {
        const QRect revert = view.revertButton()->geometry();
        const QRect save = view.saveButton()->geometry();
        EXPECT_EQ(revert.y(), save.y());
        EXPECT_LE(revert.right(), save.left());
    };
    sideBySide();
    EXPECT_FALSE(view.detailsTableFrame()->isVisible());

    view.helper().setShowDetails(true);
    // Read after the flag is set, so it is the height with the details open. Taken earlier, it
    // would be the closed height and the view would not grow.
    const QRect taller(0, 0, kWidth, int(view.requiredHeight()));
    view.resizeFrame(taller, true);
    // Holds directly after the call, before the event loop runs. Without this check a change that
    // drops the animation would still pass the checks on the end state.
    EXPECT_TRUE(view.isAnimating());
    finishAnimation();
    EXPECT_EQ(view.geometry(), taller);
    const QRect revert = view.revertButton()->geometry();
    const QRect save = view.saveButton()->geometry();
    EXPECT_EQ(revert, pixels(view.helper().revertButtonFrame()));
    EXPECT_EQ(save, pixels(view.helper().commitButtonFrame()));
    EXPECT_LE(revert.bottom(), save.top()) << "revert above save";
    EXPECT_GT(save.left(), view.helper().memoFrame().right()) << "at the right";
    EXPECT_TRUE(view.detailsTableFrame()->isVisible());
    EXPECT_EQ(view.detailsTableFrame()->geometry(), pixels(view.helper().lineItemTableFrame()));
    EXPECT_TRUE(view.detailsButton()->isChecked());
    EXPECT_TRUE(view.saveButton()->isEnabled());

    // Closing goes the same way as opening: flag, new height, animated resize. The table is
    // checked for being hidden only after the move has finished.
    view.helper().setShowDetails(false);
    const QRect shorter(0, 0, kWidth, int(view.requiredHeight()));
    view.resizeFrame(shorter, true);
    finishAnimation();
    EXPECT_EQ(view.geometry(), shorter);
    sideBySide();
    EXPECT_FALSE(view.detailsTableFrame()->isVisible());
    EXPECT_FALSE(view.detailsButton()->isChecked());
}

TEST_F(FrameViewTest, AHiddenButtonShowsUpInPlace)
{
    open(false, false);
    view.show();
    // A place the layout would not choose. If the buttons started their move from here, the
    // geometry read after relayout(true) would still be this one, as no event loop runs in
    // between.
    view.saveButton()->setGeometry(5, 5, 10, 10);
    view.revertButton()->setGeometry(5, 5, 10, 10);
    view.helper().setShowEditingControlls(true);
    // Asks for an animated layout on purpose: buttons that were hidden must jump to their frames
    // even when the rest moves.
    view.relayout(true);
    // Before any frame of the move runs.
    EXPECT_EQ(view.saveButton()->geometry(), pixels(view.helper().commitButtonFrame()));
    EXPECT_EQ(view.revertButton()->geometry(), pixels(view.helper().revertButtonFrame()));
    EXPECT_TRUE(view.saveButton()->isVisible());
    EXPECT_FALSE(view.saveButton()->isEnabled()) << "not dirty";
}

TEST_F(FrameViewTest, AMoveInterruptedByTheNextLayoutEndsAtItsTarget)
{
    open(true, false);
    view.show();
    view.helper().setShowDetails(true);
    view.resizeFrame(QRect(0, 0, kWidth, int(view.requiredHeight())), true);
    ASSERT_TRUE(view.isAnimating());
    // An immediate layout while the move is still running. No events are processed before the
    // checks, so the end positions must be set by this call itself and not by a later step of the
    // animation.
    view.relayout(false);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.saveButton()->geometry(), pixels(view.helper().commitButtonFrame()));
    EXPECT_EQ(view.detailsTableFrame()->geometry(), pixels(view.helper().lineItemTableFrame()));
}

TEST_F(FrameViewTest, OnlyANewWidthLaysOutAgain)
{
    open(false, false);
    view.show();
    const QRect memo = view.memoField()->geometry();
    // Moves the memo field away as a marker. A new layout would put it back on its frame, so its
    // staying at the corner after the change of height shows that none took place.
    view.memoField()->move(0, 0);
    view.resize(kWidth, view.height() + 30);
    EXPECT_EQ(view.memoField()->pos(), QPoint(0, 0));

    // From 900 to 800 wide. The resize alone must hand the new width to the helper and lay out
    // again; neither resizeFrame() nor relayout() is called here.
    view.resize(kWidth - 100, view.height());
    EXPECT_EQ(view.helper().editorWidth(), kWidth - 100);
    EXPECT_NE(view.memoField()->geometry(), memo);
    EXPECT_EQ(view.memoField()->geometry(), pixels(view.helper().memoFrame()));
}

// A split-items model with every column the two sets draw from.
std::unique_ptr<QStandardItemModel> splitItemsModel(int rows)
{
    // Identifiers and titles run in parallel: the same index in both lists is one column of the
    // model. Their order is also the order in which the visible columns are expected, so keep both
    // lists in step.
    const QStringList identifiers = {QStringLiteral("account"),         QStringLiteral("memo"),
                                     QStringLiteral("accountDebitAmount"), QStringLiteral("accountCreditAmount"),
                                     QStringLiteral("accountAmount"),   QStringLiteral("transactionAmount"),
                                     QStringLiteral("exchangeRate")};
    const QStringList titles = {QStringLiteral("Category"), QStringLiteral("Memo"),   QStringLiteral("Debit"),
                                QStringLiteral("Credit"),   QStringLiteral("Amount"), QStringLiteral("Tr. Amount"),
                                QStringLiteral("Rate")};
    auto model = std::make_unique<QStandardItemModel>(rows, int(identifiers.size()));
    for (int column = 0; column < identifiers.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::DisplayRole);
        // The second header value per column, beside the title. The column sets are compared by
        // these identifiers, so the titles can change without touching the expected sets.
        model->setHeaderData(column, Qt::Horizontal, identifiers.at(column),
                             QVTDetailsLineItemScrollView::ColumnIdentifierRole);
    }
    const char *categories[] = {"Groceries", "Household:Cleaning", "Gifts"};
    const char *amounts[] = {"42.10", "7.95", "15.00"};
    // Fills just the category and debit columns and repeats after three rows, so row 3 is like row
    // 0. The other columns stay empty.
    for (int row = 0; row < rows; ++row) {
        model->setData(model->index(row, 0), QString::fromLatin1(categories[row % 3]));
        model->setData(model->index(row, 2), QString::fromLatin1(amounts[row % 3]));
    }
    // The caller owns the model. Views get only the bare pointer through model.get(), so the
    // unique_ptr must be kept for as long as the rows are needed.
    return model;
}

TEST_F(FrameViewTest, ColumnSetsSwapOnlyWhenTheCurrencySettingChanges)
{
    const auto model = splitItemsModel(3);
    view.setDetailsModel(model.get());
    open(true, true);
    view.show();
    const QStringList single = {QStringLiteral("account"), QStringLiteral("memo"), QStringLiteral("accountDebitAmount"),
                                QStringLiteral("accountCreditAmount")};
    const QStringList multi = {QStringLiteral("account"), QStringLiteral("memo"), QStringLiteral("accountAmount"),
                               QStringLiteral("transactionAmount"), QStringLiteral("exchangeRate")};
    EXPECT_EQ(view.singleCurrencyTableColumns(), single);
    EXPECT_EQ(view.multiCurrencyTableCulumns(), multi);
    EXPECT_EQ(view.detailsTable()->visibleColumnIdentifiers(), single);

    // A column the user widened stays as wide through a layout with an
    // unchanged setting: the columns are left alone, not shown afresh.
    QHeaderView *header = view.detailsTable()->horizontalHeader();
    // Widened before the spy is attached, so the spy counts only what the layouts do. The width is
    // then read back from the header rather than assumed, in case the header settled on another
    // one.
    header->resizeSection(0, header->sectionSize(0) + 30);
    const int widened = header->sectionSize(0);
    QSignalSpy resized(header, &QHeaderView::sectionResized);
    view.relayout(false);
    EXPECT_TRUE(resized.isEmpty());
    EXPECT_EQ(header->sectionSize(0), widened);

    // Changes the setting only. The old set is still visible on the next line, and the relayout
    // after it makes the swap.
    view.setShowMultiCurrnecyDetails(true);
    EXPECT_EQ(view.detailsTable()->visibleColumnIdentifiers(), single) << "read at the next layout";
    view.relayout(false);
    EXPECT_EQ(view.detailsTable()->visibleColumnIdentifiers(), multi);
    EXPECT_FALSE(resized.isEmpty());
    // Sized to fit: the shown columns fill the rows' width.
    int total = 0;
    // Hidden columns count as 0, so the sum covers the shown set alone. It must match the viewport
    // to the pixel, so whatever is left over from dividing the width has to go to some column.
    for (int column = 0; column < model->columnCount(); ++column)
        total += view.detailsTable()->isColumnHidden(column) ? 0 : view.detailsTable()->columnWidth(column);
    EXPECT_EQ(total, view.detailsTable()->viewport()->width());

    view.setShowMultiCurrnecyDetails(false);
    view.relayout(false);
    EXPECT_EQ(view.detailsTable()->visibleColumnIdentifiers(), single);
}

TEST(DetailsLineItemScrollViewTest, TheStripsSitUnderTheRows)
{
    QVTDetailsLineItemScrollView table;
    // Without a header the rows begin right under the top border, which keeps the numbers below
    // simple; the header comes back in the second half.
    table.horizontalHeader()->hide();
    // 480 visible inside a 1-point border.
    table.resize(482, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    ASSERT_EQ(table.viewport()->width(), 480);
    // The drag bar takes the bottom 8 of 300, so it starts at 292. The suppressed row covers 271
    // to 292 and thus overlaps the bar by one line. Both span the full 482, border included.
    EXPECT_EQ(table.adjustDetailsView()->geometry(), QRect(0, 292, 482, 8));
    EXPECT_EQ(table.suppressedLineItemView()->geometry(), QRect(0, 271, 482, 22));
    // The rows end where the suppressed row begins: 28 less than without.
    EXPECT_EQ(table.viewport()->geometry(), QRect(1, 1, 480, 300 - 2 - 28));

    // With a header the rows still end there.
    table.horizontalHeader()->show();
    const auto model = splitItemsModel(3);
    table.setModel(model.get());
    // Lets posted layout events run after the header and the model have changed, so the geometry
    // read next is the settled one.
    QApplication::processEvents();
    // bottom() is the last line inside the viewport, so one more is the first line below it, which
    // has to be the top of the suppressed row. The header takes its height from the top of the
    // rows, not from the strips.
    EXPECT_EQ(table.viewport()->geometry().bottom() + 1, 271);
    EXPECT_EQ(table.suppressedLineItemView()->geometry(), QRect(0, 271, 482, 22));
}

// A view whose helper works on a defaults file of its own, with the controller's part played by a
// lambda. The bar's movement goes to the view, the view asks for a resize, and the lambda performs
// it before the mouse event returns.
class DetailsDragTest : public ::testing::Test
{
protected:
    DetailsDragTest()
        : defaults(directory.filePath(QStringLiteral("defaults.ini")))
        , view(Helper(defaults))
    {
        // The editor controller's answer to a drag: the new height at once.
        QObject::connect(&view, &QVTTransactionEditorFrameView::resizeDetailsDisplayRequested, &view,
                         [this](bool animated) {
                             // Notes the flag before acting on it, so a test can tell both that a
                             // resize was asked for and whether it was to be animated. Position
                             // and width are kept; only the height follows requiredHeight().
                             resizes.append(animated);
                             view.resizeFrame(QRect(view.pos(), QSize(view.width(), int(view.requiredHeight()))),
                                              animated);
                         });
        view.helper().setShowEditingControlls(true);
        view.helper().setShowDetails(true);
        view.resizeFrame(QRect(0, 0, kWidth, int(view.requiredHeight())), false);
        view.show();
    }

    // Presses the bar in its middle and drags it by dy in steps.
    void drag(double dy)
    {
        QWidget *bar = view.detailsTable()->adjustDetailsView();
        // The bar's top before the drag, in the view's coordinates. It must be taken before the
        // first move, since the difference from it tells how far the bar has travelled.
        const int barTop = bar->mapTo(&view, QPoint(0, 0)).y();
        const QPointF press(40, 4);
        send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
        const int steps = 4;
        // For dy 60 the targets are 19, 34, 49 and 64. After the first event the bar has moved 15,
        // so the second is sent at 34 - 15 = 19 again: four reports of 15, together 60. Without
        // subtracting the followed distance the movement would be counted more than once.
        for (int step = 1; step <= steps; ++step) {
            // The bar moves with each report; the mouse's place in the
            // bar's own coordinates is where the press was plus what the
            // bar has not yet followed.
            const double target = press.y() + dy * step / steps;
            const double followed = bar->mapTo(&view, QPoint(0, 0)).y() - barTop;
            send(bar, QEvent::MouseMove, QPointF(press.x(), target - followed), Qt::NoButton);
        }
        // The place of the release is of no account, because the bar reports on moves and not on
        // the release.
        send(bar, QEvent::MouseButtonRelease, QPointF(press.x(), press.y()), Qt::LeftButton);
    }
    // Builds the event as Qt would during a drag: a move carries no button of its own but has the
    // left one held, and a release holds none. sendEvent delivers it at once, so the resize is
    // done when this returns.
    static void send(QWidget *widget, QEvent::Type type, const QPointF &point, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, widget->mapToGlobal(point), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    int detailsHeight() const { return view.detailsTableFrame()->height(); }

    // The order of these members matters. They are built from top to bottom, so the directory
    // exists before the defaults file is placed in it and the defaults exist before the helper;
    // they go in reverse, so the view is gone before the directory is removed.
    QTemporaryDir directory;
    mirvo::UserDefaults defaults;
    QVTTransactionEditorFrameView view;
    QList<bool> resizes;
};

TEST_F(DetailsDragTest, DraggingTheBarChangesTheDetailsHeightWithinItsBounds)
{
    // The height with no extra, against which the later heights are measured.
    const int closedHeight = detailsHeight();

    drag(60);
    EXPECT_DOUBLE_EQ(view.helper().lineItemTableExtraHeight(), 60);
    EXPECT_EQ(detailsHeight(), closedHeight + 60) << "a drag down makes the details taller";
    EXPECT_FALSE(resizes.isEmpty());
    EXPECT_FALSE(resizes.contains(true)) << "resized without animation";
    EXPECT_EQ(view.height(), int(view.requiredHeight()));

    // A second drag adds to what the first left: 60 - 20 = 40. A height counted from the
    // unextended details would end at the lower bound instead.
    drag(-20);
    EXPECT_DOUBLE_EQ(view.helper().lineItemTableExtraHeight(), 40);

    // 40 - 400 would be far below zero, so the extra height stops at 0 and the details are as high
    // as at the start.
    drag(-400);
    EXPECT_DOUBLE_EQ(view.helper().lineItemTableExtraHeight(), 0);
    EXPECT_EQ(detailsHeight(), closedHeight);

    // Steps of 500: the first brings the extra height to 500, the second would pass the upper
    // bound and stops at 540, and the rest change nothing. The bounded value, not the dragged one,
    // is what lands in the defaults.
    drag(2000);
    EXPECT_DOUBLE_EQ(view.helper().lineItemTableExtraHeight(), 540);
    EXPECT_EQ(detailsHeight(), closedHeight + 540);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight)), 540);
}

TEST_F(DetailsDragTest, APressOutsideTheBarDragsNothing)
{
    QWidget *bar = view.detailsTable()->adjustDetailsView();
    // 25 above the bar. The press decides whether a drag begins, so the move after it must not
    // change the height or ask for a resize.
    send(bar, QEvent::MouseButtonPress, QPointF(40, -25), Qt::LeftButton);
    send(bar, QEvent::MouseMove, QPointF(40, 30), Qt::NoButton);
    send(bar, QEvent::MouseButtonRelease, QPointF(40, 30), Qt::LeftButton);
    EXPECT_TRUE(resizes.isEmpty());
    EXPECT_DOUBLE_EQ(view.helper().lineItemTableExtraHeight(), 0);
}

TEST_F(FrameViewTest, TabbingVisitsOnlyTheStylesFields)
{
    // order holds object names, so renaming a control's objectName breaks this test. The foreign
    // currency case is dirty, which shows that a changed transaction adds no stop for the save
    // button.
    struct Case
    {
        int style;
        bool dirty;
        QStringList order;
    };
    const Case cases[] = {
        {QVTLayoutStylePlain, false,
         {"dateField", "transactionTypePopUp", "payeeField", "debitField", "creditField", "transactionNumberField",
          "categoryField", "memoField"}},
        {QVTLayoutStyleForeignCurrency, true,
         {"dateField", "transactionTypePopUp", "payeeField", "debitField", "creditField", "transactionNumberField",
          "categoryField", "memoField", "exchangeRateField", "transactionAmountField"}},
        {QVTLayoutStyleInvestment, false,
         {"dateField", "transactionTypePopUp", "securitySymbolField", "securityPriceField", "securityCommissionField",
          "debitField", "creditField", "categoryField", "memoField", "securitySharesOutField",
          "securitySharesInField"}},
    };
    QWidget window;
    window.resize(kWidth, 200);
    // An editor inside a window, unlike the fixture's view, because leaving the editor by Tab
    // needs another control to go to.
    QVTTransactionEditorFrameView tabbed(Helper::withoutUserDefaults(), &window);
    // The window's next control after the editor.
    QLineEdit outside(&window);
    outside.setGeometry(0, 180, 100, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The same editor goes through the styles in turn, so fields of an earlier style must drop out
    // of the chain: the investment case comes last and may no longer stop at the payee or the
    // exchange rate.
    for (const Case &c : cases) {
        tabbed.helper().setEditorLayoutStyle(c.style);
        tabbed.helper().setShowEditingControlls(true);
        tabbed.setDirty(c.dirty);
        tabbed.resizeFrame(QRect(0, 0, kWidth, int(tabbed.requiredHeight())), false);
        tabbed.dateField()->setFocus();
        QStringList visited;
        // Notes the focused control first and then presses Tab. After the loop the focus has
        // therefore moved once past the last expected field, and that is where the checks below
        // begin.
        for (qsizetype step = 0; step < c.order.size(); ++step) {
            visited.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(visited, c.order) << "style " << c.style;
        // Past the last field: the split disclosure where it shows, then on
        // out of the editor; never round to the first field.
        QWidget *past = QApplication::focusWidget();
        if (tabbed.detailsButton()->isVisible()) {
            EXPECT_EQ(past, tabbed.detailsButton()) << "style " << c.style;
            QTest::keyClick(past, Qt::Key_Tab);
            past = QApplication::focusWidget();
        }
        EXPECT_EQ(past, &outside) << "style " << c.style << " leads on out of the editor";
    }
}

TEST_F(FrameViewTest, TheExchangeRateIsADecimalOfNoLessThanZero)
{
    QVTTransactionEditorTextFieldCell *rate = view.exchangeRateField();
    struct Case
    {
        const char *text;
        const char *value; // null: refused
    };
    // Twelve decimals must survive unrounded, and 0 itself is allowed while -0.5 is not. The null
    // of the empty text is not compared: that case is handled apart and counts as read, with no
    // number.
    const Case cases[] = {{"1.123456789012", "1.123456789012"}, {"0", "0"}, {"-0.5", nullptr}, {"", nullptr}};
    for (const Case &c : cases) {
        rate->setText(QString::fromLatin1(c.text));
        std::optional<mirvo::Decimal> read;
        mirvo::Error error;
        const bool ok = rate->decimalValue(&read, &error);
        if (!*c.text) {
            EXPECT_TRUE(ok && !read) << "empty reads as no number";
            continue;
        }
        // A refusal must come with an error and an accepted text with exactly the value in the
        // table. D() makes the expected decimal from text, so no rounding of a double gets in.
        EXPECT_EQ(ok, c.value != nullptr) << c.text;
        if (c.value)
            EXPECT_EQ(read, std::optional<mirvo::Decimal>(D(c.value))) << c.text;
        else
            EXPECT_FALSE(error.isNull()) << c.text;
    }
}

TEST_F(FrameViewTest, TheSplitCommandsFollowTheDetailsAndTheController)
{
    open(true, false);
    QAction *split = view.makeSplitTransactionAction();
    // Texts and enabled states are checked after this call, which brings the actions up to date
    // with the helper and the connections.
    view.validateSplitActions();
    EXPECT_EQ(split->text(), QStringLiteral("Show Transaction Splits")) << "even while disabled";
    EXPECT_FALSE(split->isEnabled()) << "nobody to split";

    bool canAdd = true;
    QObject controller;
    // The handlers do nothing; what counts is that somebody is connected. Before this the split
    // command was disabled for want of a receiver.
    QObject::connect(&view, &QVTTransactionEditorFrameView::detailsToggled, &controller, [](bool) { });
    QObject::connect(&view, &QVTTransactionEditorFrameView::addSplitItemRequested, &controller, [] { });
    // The first query answers for adding, the second for removing. canAdd is captured by
    // reference, so each case below can change the answer without setting the queries again.
    view.setSplitItemQueries([&canAdd] { return canAdd; }, [] { return false; });

    struct Case
    {
        bool details;
        bool canAdd;
        const char *title;
        bool addEnabled;
    };
    // Adding needs both the details open and the controller's consent, so only the middle row
    // enables it. The title depends on the details alone.
    const Case cases[] = {
        {false, true, "Show Transaction Splits", false},
        {true, true, "Hide Transaction Splits", true},
        {true, false, "Hide Transaction Splits", false},
    };
    for (const Case &c : cases) {
        canAdd = c.canAdd;
        view.helper().setShowDetails(c.details);
        view.validateSplitActions();
        EXPECT_EQ(split->text(), QString::fromLatin1(c.title));
        EXPECT_TRUE(split->isEnabled());
        EXPECT_EQ(view.addSplitItemAction()->isEnabled(), c.addEnabled) << c.details << c.canAdd;
        EXPECT_FALSE(view.removeSplitItemAction()->isEnabled()) << "nobody removes";
    }
}

TEST_F(FrameViewTest, ControlsReportWhatTheUserDoes)
{
    open(true, false);
    view.setDirty(true);
    view.relayout();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy edited(&view, &QVTTransactionEditorFrameView::fieldTextEdited);
    QSignalSpy finished(&view, &QVTTransactionEditorFrameView::fieldEditingFinished);
    QSignalSpy chosen(&view, &QVTTransactionEditorFrameView::popUpChosen);
    QSignalSpy saved(&view, &QVTTransactionEditorFrameView::saveClicked);
    QSignalSpy toggled(&view, &QVTTransactionEditorFrameView::detailsToggled);
    QSignalSpy moves(&view, &QVTTransactionEditorFrameView::moveDownRequested);

    view.memoField()->setFocus();
    QTest::keyClicks(view.memoField(), QStringLiteral("ab"));
    QTest::keyClick(view.memoField(), Qt::Key_Return);
    // One report for each typed character, with the whole text so far: first a, then ab. That is
    // why the second report is compared with ab and not with b.
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited.at(1).at(0).value<QLineEdit *>(), view.memoField());
    EXPECT_EQ(edited.at(1).at(1).toString(), QStringLiteral("ab"));
    EXPECT_GE(finished.size(), 1);
    EXPECT_EQ(saved.size(), 1) << "Return is the save button's key";

    // The first item added to an empty combo box becomes current, so w has to choose index 1. Only
    // that choice may be reported; filling the pop-up must not count, or the spy would hold more
    // than one entry.
    view.transactionTypePopUp()->addItems({QStringLiteral("Deposit"), QStringLiteral("Withdrawal")});
    QTest::keyClick(view.transactionTypePopUp(), 'w');
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 1);

    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    // The spy was not cleared, so this is the click on top of the earlier Return.
    EXPECT_EQ(saved.size(), 2);

    QTest::mouseClick(view.detailsButton(), Qt::LeftButton);
    ASSERT_EQ(toggled.size(), 1);
    // The signal carries the state asked for, open. The button itself stays unchecked until the
    // helper's flag changes, and nobody changes it here, so button and details cannot drift apart.
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(view.detailsButton()->isChecked()) << "the state follows the helper, still closed";

    // The key goes to the view itself. Inside a field or a pop-up the arrow keys have another use,
    // so the focus is taken off the controls first.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(moves.size(), 1);
}

TEST_F(FrameViewTest, CompletingFieldsAskTheirOwnProvider)
{
    open(false, false);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    using Field = QVTTransactionEditorFrameView::CompletingField;
    QStringList asked;
    // Makes a provider that notes its own name with the word, so a field wired to the wrong
    // provider shows in the list. name points to a string literal and outlives the lambda; the
    // empty answer leaves the typed text as it is.
    auto provider = [&asked](const char *name) {
        return [&asked, name](const QString &word) {
            asked.append(QString::fromLatin1(name) + QLatin1Char(':') + word);
            return QStringList{};
        };
    };
    view.setCompletionProvider(Field::Payee, provider("payee"));
    view.setCompletionProvider(Field::Category, provider("category"));
    view.setCompletionProvider(Field::SecuritySymbol, provider("security"));
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{view.payeeField(), view.categoryField(),
                                                               view.securitySymbolField()}) {
        field->setFocus();
        QTest::keyClick(field, 'x');
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("payee:x"), QStringLiteral("category:x"), QStringLiteral("security:x")}));
}

TEST_F(FrameViewTest, ThePanelIsAGradientInAGreyFrame)
{
    open(false, false);
    QImage image(view.size(), QImage::Format_RGB32);
    // Draws the view's own painting without DrawChildren, so that no field or button covers the
    // sampled points.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const int x = view.width() / 2;
    auto grey = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    // The 1-point frame in 0.7 white all round.
    for (QPoint edge : {QPoint(x, 0), QPoint(x, view.height() - 1), QPoint(0, 20), QPoint(view.width() - 1, 20)})
        EXPECT_NEAR(grey(edge.x(), edge.y()), 179, 2) << edge.x() << "," << edge.y();
    // Lighter at the top than at the bottom, between 0.92 and 0.82.
    EXPECT_NEAR(grey(x, 1), 234, 3);
    // 0.82 of 255 is about 209, and 0.92 at the top is about 235. The line sampled is the second
    // from the bottom, since the last one belongs to the frame, whose grey is 0.7 of 255, about
    // 179.
    EXPECT_NEAR(grey(x, view.height() - 2), 209, 3);
    EXPECT_GT(grey(x, 1), grey(x, view.height() / 2));
}

// Adds nothing to LedgerTest, which supplies the accounts, categories and bookings. The tests
// build their own view, because some need a parent window or a prepared helper.
class FrameViewLineItemTest : public LedgerTest
{
};

TEST_F(FrameViewLineItemTest, ShowsTheLineItemsDisplayValues)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTLineItem *line = book(checking, dayAt(2026, 3, 14), "-42.50", food);
    // Title, note and check number are set before showLineItem(), so the view is tested on reading
    // a finished transaction and not on following later changes.
    line->transaction()->setTitle(QStringLiteral("Corner Grocer"));
    line->transaction()->setNote(QStringLiteral("weekly"));
    line->transaction()->setCheckNumber(1017);

    QVTTransactionEditorFrameView view(Helper::withoutUserDefaults());
    view.showLineItem(line);
    EXPECT_EQ(view.fieldText(QStringLiteral("payeeFrame")), QStringLiteral("Corner Grocer"));
    EXPECT_EQ(view.fieldText(QStringLiteral("memoFrame")), QStringLiteral("weekly"));
    EXPECT_EQ(view.fieldText(QStringLiteral("transactionNumberFrame")), QStringLiteral("1017"));
    EXPECT_EQ(view.fieldText(QStringLiteral("categoryFrame")),
              QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*line));
    // Both sides of the comparison above could be empty and still match; this rules that out.
    EXPECT_FALSE(view.fieldText(QStringLiteral("categoryFrame")).isEmpty());
    // A withdrawal: in the debit field, in the account's currency, no sign.
    const QString debit = view.fieldText(QStringLiteral("debitFrame"));
    EXPECT_EQ(debit, usd->currencyFormatter().stringFromNumber(D("42.50")));
    EXPECT_TRUE(view.fieldText(QStringLiteral("creditFrame")).isEmpty());
    EXPECT_FALSE(view.fieldText(QStringLiteral("transactionTypeFrame")).isEmpty());
    // The debit field reads back what it shows.
    std::optional<mirvo::Decimal> read;
    mirvo::Error error;
    // The field shows a formatted currency amount, so reading it back shows that display and
    // parsing use matching formats. The result is 42.50 without the sign, although the booked
    // amount is -42.50.
    ASSERT_TRUE(view.debitField()->decimalValue(&read, &error));
    EXPECT_EQ(read, std::optional<mirvo::Decimal>(D("42.50")));

    // A null line item is allowed and empties the fields, so nothing of the item shown before
    // remains.
    view.showLineItem(nullptr);
    for (const char *frame : {"payeeFrame", "memoFrame", "debitFrame", "categoryFrame", "transactionTypeFrame"})
        EXPECT_TRUE(view.fieldText(QString::fromLatin1(frame)).isEmpty()) << frame;
}

TEST_F(FrameViewLineItemTest, ThePictureAreaShowsTheRowsPictureOrTheAttachmentButton)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTLineItem *line = book(checking, dayAt(2026, 3, 14), "-42.50", food);
    // With pictures: the row's own picture, as the register row draws it.
    {
        QVTTransactionEditorFrameView view(Helper::withoutUserDefaults());
        view.resize(900, 60);
        ASSERT_TRUE(view.helper().showTransactionIcons());
        view.showLineItem(line);
        const QImage rowPicture = QVTLineItemFeatureDisplay::displayImage(*line);
        ASSERT_FALSE(rowPicture.isNull()) << "a transaction's default picture";
        const QPixmap shown = view.imageView()->pixmap();
        ASSERT_FALSE(shown.isNull());
        // The picture is scaled down to fit the image view, so only its width is bounded here and
        // it is not compared pixel by pixel with the row's image.
        EXPECT_LE(shown.width(), 39);
        // The property names a built-in picture and stays empty for the row's own one. It is how
        // the test tells the two cases apart.
        EXPECT_EQ(view.imageView()->property("imageName").toString(), QString());
        EXPECT_FALSE(view.imageView()->toolTip().isEmpty()) << "says what a double click does";
    }
    // Without pictures: the attachment editor's button.
    {
        Helper helper = Helper::withoutUserDefaults();
        // Set before the view is built from the helper, so the view starts without pictures and
        // needs no relayout for it.
        helper.setShowTransactionIcons(false);
        QVTTransactionEditorFrameView view(helper);
        view.resize(900, 60);
        view.showLineItem(line);
        EXPECT_FALSE(view.imageView()->pixmap().isNull());
        EXPECT_EQ(view.imageView()->property("imageName").toString(), QStringLiteral("attachement_editor_button"));
        const QImage button = QVTTransactionEditorFrameView::attachmentEditorButtonImage(QSize(16, 16));
        // QImage's comparison takes the format into account, and the trip through a pixmap can
        // change it. Converting back first leaves only the pixels to compare.
        EXPECT_EQ(view.imageView()->pixmap().toImage().convertToFormat(button.format()), button);
    }
}

// Checks little itself beyond the window appearing; it leaves a picture of the filled editor for a
// person to look at.
TEST_F(FrameViewLineItemTest, Screenshot)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *line = book(checking, dayAt(2026, 3, 14), "-65.05", category(QStringLiteral("Groceries")));
    line->transaction()->setTitle(QStringLiteral("Corner Grocer"));

    QWidget window;
    window.resize(kWidth, 320);
    QVTTransactionEditorFrameView view(Helper::withoutUserDefaults(), &window);
    const auto model = splitItemsModel(3);
    view.setDetailsModel(model.get());
    view.showLineItem(line);
    view.setDirty(true);
    view.helper().setShowEditingControlls(true);
    view.helper().setShowDetails(true);
    // Called after the flags and the model are set, so the height includes the open details. The
    // view sits 10 below the top of its window.
    view.resizeFrame(QRect(0, 10, kWidth, int(view.requiredHeight())), false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    saveScreenshot(&view, QStringLiteral("editor-frame"));
}

} // namespace
