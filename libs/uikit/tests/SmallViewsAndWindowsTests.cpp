// The small views and windows of older interfaces, and the row template
// that translates its titles.
#include "ruleeditor/AutoLocalizePredicateEditorRowTemplate.h"
#include "views/QVTButtonScrollView.h"
#include "views/TransactionImageView.h"
#include "views/WhiteBackgroundView.h"
#include "windows/CVLDocWindow.h"
#include "windows/QVTDatePickerWindow.h"
#include "windows/QVTWindowTitleRoom.h"

#include "UiKitTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A button scroll view set up as the tests need it: the content is 1200 wide in a view 300 wide,
// and the buttons are 40 wide. Buttons and position are set before awakeFromNib(), and the view is
// shown last, so a test only has to wait for the window to be exposed.
struct ScrollFixture
{
    QVTButtonScrollView view;
    // A guarded pointer, which turns null when the widget is destroyed. That is how the tests see
    // whether the view has dropped its buttons.
    QPointer<QWidget> buttons = new QWidget;

    explicit ScrollFixture(int position)
    {
        auto *content = new QWidget;
        content->setFixedSize(1200, 100);
        view.setWidget(content);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        buttons->setFixedWidth(40);
        view.setButtons(buttons);
        view.setPosition(position);
        view.awakeFromNib();
        view.resize(300, 200);
        view.show();
    }

    QRect scroller() const { return view.horizontalScrollBar()->geometry(); }
    // The buttons and the scroll bar need not share a parent, so both frames are mapped to the
    // view before they are compared. mapTo() needs the view to be an ancestor of the buttons, so
    // this must not be called where the view has left them out.
    QRect buttonsFrame() const
    {
        return QRect(buttons->mapTo(&view, QPoint(0, 0)), buttons->size());
    }
    QRect scrollerFrame() const
    {
        return QRect(view.horizontalScrollBar()->mapTo(&view, QPoint(0, 0)), view.horizontalScrollBar()->size());
    }
};

TEST(KitButtonScrollView, ButtonsSitBesideTheScrollerOnTheirSide)
{
    // The width a stock scroll area gives its scroll bar with the same content, policy and size.
    // Measuring it keeps the test free of the style's own frame and corner sizes.
    int plainWidth = 0;
    {
        QScrollArea plain;
        auto *content = new QWidget;
        content->setFixedSize(1200, 100);
        plain.setWidget(content);
        plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.resize(300, 200);
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        plainWidth = plain.horizontalScrollBar()->width();
    }
    for (int position : {QVTButtonScrollView::ButtonsRight, QVTButtonScrollView::ButtonsLeft}) {
        ScrollFixture fixture(position);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.view));
        const QRect scroller = fixture.scrollerFrame();
        const QRect buttons = fixture.buttonsFrame();
        EXPECT_EQ(scroller.width(), plainWidth - 40) << position;
        // QRect::right() is the last column inside the rectangle, so touching neighbours differ by
        // one: a rectangle at 0 that is 40 wide has right() 39, and the next one starts at 40.
        if (position == QVTButtonScrollView::ButtonsRight)
            EXPECT_EQ(buttons.left(), scroller.right() + 1);
        else
            EXPECT_EQ(scroller.left(), buttons.right() + 1);
        EXPECT_EQ(buttons.top(), scroller.top());
    }
}

// With a position that is neither right nor left the view never takes the buttons in. They keep no
// parent, so nothing else deletes them and the test has to do it.
TEST(KitButtonScrollView, OtherPositionsLeaveTheButtonsOut)
{
    ScrollFixture fixture(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.view));
    EXPECT_EQ(fixture.buttons->parentWidget(), nullptr);
    delete fixture.buttons;
}

// Switching the scroll bar off destroys the buttons. Switching it on again and calling
// setupButtons() brings back the bar alone, as there is nothing left to place.
TEST(KitButtonScrollView, AReshownScrollerHasNoButtons)
{
    ScrollFixture fixture(QVTButtonScrollView::ButtonsRight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.view));
    fixture.view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // qWaitFor() runs the event loop until the condition holds, so a deletion that is put off to
    // the loop is seen too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.buttons.isNull(); }));
    fixture.view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fixture.view.setupButtons();
    EXPECT_EQ(fixture.view.buttons(), nullptr);
    EXPECT_TRUE(fixture.view.horizontalScrollBar()->isVisible());

    // Closing the window is not losing the scroller.
    ScrollFixture kept(QVTButtonScrollView::ButtonsLeft);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kept.view));
    // Hiding the window hides the scroll bar along with it, but the bar itself was not switched
    // off, so the buttons must survive.
    kept.view.hide();
    // Gives a deletion that was put off the chance to happen; without this wait the check below
    // could pass too early.
    QTest::qWait(10);
    EXPECT_FALSE(kept.buttons.isNull());
}

// Turned to y-down, the top edge is 80 − (−25 + 80) = 25, where −25 is 40 − 2.5 × 26. The result
// keeps the size of the view, not that of the text.
TEST(KitTransactionImageView, HintRectangleInTheViewsOwnNumbers)
{
    // y-up: (50 − 20, 40 − 2.5 × 26, 100, 80) in a view 80 high.
    EXPECT_EQ(TransactionImageView::infoRect(QRectF(0, 0, 100, 80), QSizeF(40, 26)), QRectF(30, 25, 100, 80));

    TransactionImageView empty;
    empty.resize(120, 100);
    const QImage withHint = empty.grab().toImage();
    TransactionImageView filled;
    filled.resize(120, 100);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    filled.setImage(picture);
    const QImage withImage = filled.grab().toImage();
    saveScreenshot(&empty, QStringLiteral("kitc-transaction-image-hint"));

    // Counts neutral pixels with a level from 101 to 219. Pure white and pure black fall outside
    // that range, and so does dark green, whose channels differ, so what is counted comes from the
    // hint.
    auto greyPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() == c.green() && c.green() == c.blue() && c.red() < 220 && c.red() > 100;
            }
        return count;
    };
    EXPECT_GT(greyPixels(withHint), 5);
    EXPECT_EQ(greyPixels(withImage), 0);
    // The middle of a view of 120 by 100, which the picture has to cover.
    EXPECT_EQ(withImage.pixelColor(60, 50), QColor(Qt::darkGreen));
}

TEST(KitWhiteBackgroundView, TabbingPassesOverIt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit;
    auto *white = new WhiteBackgroundView;
    white->setMinimumSize(20, 20);
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(white);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in the active window, so the focus checks need this
    // wait first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    // The focus chain of a window is a ring, so tabbing on from the last field comes back to the
    // first. The white view would show up here too if it took the focus.
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(white->grab().toImage().pixelColor(2, 2), QColor(Qt::white));
}

TEST(KitDatePickerWindow, IsAFramelessToolWindowWhateverItIsAskedForAndShrinksAway)
{
    QWidget owner;
    owner.show();
    QVTDatePickerWindow panel(&owner, Qt::Window | Qt::WindowTitleHint);
    // The window types share bits, Qt::Tool containing those of Qt::Window, so the type is masked
    // out and compared whole instead of testing one flag.
    EXPECT_EQ(panel.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowTitleHint));

    panel.setGeometry(100, 100, 200, 160);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    saveScreenshot(&panel, QStringLiteral("kitc-date-picker-panel"));
    // The point lies 50 right and 10 down from the panel's own top left corner, in global
    // coordinates. With the panel at (100, 100) that is (150, 110).
    EXPECT_EQ(panel.shrinkPoint(), panel.mapToGlobal(QPoint(50, 10)));
    // Closing takes time: isClosing() is true as soon as the call returns, while the panel is
    // hidden later from the event loop. By then it has also let go of its owner and cleared the
    // flag.
    panel.animateOrderOut();
    EXPECT_TRUE(panel.isClosing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }));
    EXPECT_EQ(panel.parentWidget(), nullptr);
    EXPECT_FALSE(panel.isClosing());
}

TEST(KitDatePickerWindow, ClosesWhenItLosesTheFocus)
{
    QWidget other;
    other.setGeometry(400, 100, 100, 100);
    QVTDatePickerWindow panel;
    panel.setGeometry(100, 100, 200, 160);
    panel.show();
    panel.activateWindow();
    // The panel must have been active before it can lose the focus, so the other window is shown
    // only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }));
}

TEST(KitDocWindow, LogsKeyViewChanges)
{
    CVLDocWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QStringList lines;
    // A message handler is a plain function pointer, so the lambda can't capture the list and
    // reaches it through a static. The static is set in a statement of its own because its
    // initialiser runs only once, even if the test is repeated.
    static QStringList *sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        sink->append(text);
    });
    window.selectNextKeyView(first);
    // Put back before the first assertion: a failing ASSERT leaves the function, and the handler
    // would then go on writing to a list that no longer exists.
    qInstallMessageHandler(previous);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("select next key view called, sender is:"));
    EXPECT_TRUE(second->hasFocus());
}

TEST(KitAutoLocalizeRowTemplate, TranslatesPopupTitlesOnlyWhenMadeFromExpressions)
{
    using mirvo::Expression;
    using mirvo::PredicateOperator;
    // Covers three answers of a translator: a translation, a null string, which leaves the title
    // as it was, and the key itself handed back.
    const auto translate = [](const QString &key) {
        if (key == QLatin1String("payee"))
            return QStringLiteral("bénéficiaire");
        if (key == QLatin1String("A-1"))
            return QString(); // no translation: stays
        return key;
    };
    const AutoLocalizePredicateEditorRowTemplate row(
        {Expression::keyPath(QStringLiteral("payee"))},
        {Expression::constant(QStringLiteral("A-1")), Expression::constant(QStringLiteral("B-2"))},
        mirvo::ComparisonModifier::Direct, {PredicateOperator::EqualTo}, 0, translate);
    EXPECT_EQ(row.popupTitles(0), QStringList{QStringLiteral("bénéficiaire")});
    // A plain template with the same key path and operator supplies the expected titles, so the
    // test doesn't spell out the operator's wording.
    const QVTMRuleEditorRowTemplate plain({Expression::keyPath(QStringLiteral("payee"))},
                                          {Expression::constant(QStringLiteral("A-1"))},
                                          mirvo::ComparisonModifier::Direct, {PredicateOperator::EqualTo});
    EXPECT_EQ(row.popupTitles(1), plain.popupTitles(1));
    // value(0) gives an empty string for a missing entry where at(0) would stop the program. Only
    // the first constant is compared, as the plain template has just that one.
    EXPECT_EQ(row.popupTitles(2).value(0), plain.popupTitles(2).value(0));

    // Without a translator the popup titles equal those of the plain template.
    const AutoLocalizePredicateEditorRowTemplate untouched({Expression::keyPath(QStringLiteral("payee"))},
                                                           {Expression::constant(QStringLiteral("A-1"))},
                                                           mirvo::ComparisonModifier::Direct,
                                                           {PredicateOperator::EqualTo}, 0);
    EXPECT_EQ(untouched.popupTitles(0), plain.popupTitles(0));
}

} // namespace

// A sheet of a few controls is as wide as its frame needs to show its
// title whole ("Move Cash To Envelope — Mirvo", not "Move C… Mirvo"), also
// after its title changes; one wider than that keeps its width.
TEST(KitWindowTitleRoom, ASmallSheetIsWideEnoughForItsTitle)
{
    // The display name belongs to the whole process and shownTitle() depends on it, so it is saved
    // here and put back in the last line.
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Mirvo"));
    QDialog sheet;
    auto *layout = new QVBoxLayout(&sheet);
    layout->addWidget(new QLabel(QStringLiteral("Amount:")));
    sheet.setWindowTitle(QStringLiteral("Move Cash To Envelope"));
    QFont bold = sheet.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Move Cash To Envelope \u2014 Mirvo"));
    // Checks the starting point: if the controls alone were already wider than the title, the
    // width checks below would prove nothing.
    ASSERT_LT(sheet.sizeHint().width(), title) << "the sheet's controls alone leave the title cut";
    EXPECT_EQ(QVTWindowTitleRoom::shownTitle(&sheet), QStringLiteral("Move Cash To Envelope \u2014 Mirvo"));

    QVTWindowTitleRoom::keep(&sheet);
    sheet.show();
    EXPECT_GT(sheet.width(), title) << "the title and the frame's buttons";
    // The sheet is visible now and no events are processed before the next check, so the new width
    // has to be in place when setWindowTitle() returns.
    sheet.setWindowTitle(QStringLiteral("Move Cash To Cash Pile From Three Envelopes"));
    EXPECT_GT(sheet.width(),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral("Move Cash To Cash Pile From Three Envelopes \u2014 Mirvo")));

    // Its layout still keeps the room its controls need, also when they
    // come to need more than the title.
    auto *sources = new QLabel(QStringLiteral("From: Auto:Fuel, Travel:Hotel, Utilities:Electric, Dining and Groceries"));
    layout->addWidget(sources);
    // A layout leaves hidden widgets out of its sizes, and a child added to a visible parent is
    // not shown at once. Showing the label and activating the layout makes its width count right
    // away.
    sources->show();
    layout->activate();
    EXPECT_GE(sheet.minimumWidth(), layout->minimumSize().width());
    EXPECT_GT(sheet.minimumWidth(), title);

    // A title that names the application already is shown as it is.
    QDialog named;
    named.setWindowTitle(QStringLiteral("Mirvo Preferences"));
    EXPECT_EQ(QVTWindowTitleRoom::shownTitle(&named), QStringLiteral("Mirvo Preferences"));
    QGuiApplication::setApplicationDisplayName(displayName);
}
