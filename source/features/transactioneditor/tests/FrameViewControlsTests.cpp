// The editor's controls on their own: the pop-up's type-to-select and
// arrow keys, the fields' plain drawing while disabled, completion from a
// provider, and the drag bar's reports.
#include "QVTTransactionEditorAdjustDetailsView.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorCompletionSource.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

class PopUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        popUp.addItems({QStringLiteral("Check"), QStringLiteral("Gift"), QStringLiteral("Grant"),
                        QStringLiteral("Groceries"), QStringLiteral("Rent"), QStringLiteral("Écart")});
        popUp.setCurrentIndex(0);
        popUp.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popUp));
    }

    void type(const char *characters)
    {
        for (const char *c = characters; *c; ++c)
            QTest::keyClick(&popUp, *c);
    }
    // Past the half second after which a search ends.
    static void waitPastTimeout() { QTest::qWait(QVTTransactionEditorPopUpButton::kTypingTimeoutMs + 150); }

    QVTTransactionEditorPopUpButton popUp;
};

TEST_F(PopUpTest, TypingSelectsTheFirstTitleStartingWithTheTypedCharacters)
{
    QSignalSpy chosen(&popUp, &QComboBox::activated);
    type("g");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Gift"));
    type("r");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Grant"));
    EXPECT_EQ(popUp.typedString(), QStringLiteral("gr"));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2);

    // A later r starts a new search for r alone.
    waitPastTimeout();
    EXPECT_TRUE(popUp.typedString().isEmpty());
    type("r");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Rent"));

    // Case and accents are ignored.
    waitPastTimeout();
    type("e");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Écart"));
    EXPECT_EQ(chosen.size(), 4);
}

TEST_F(PopUpTest, KeysThatChooseNothingNewSendNoAction)
{
    QSignalSpy chosen(&popUp, &QComboBox::activated);
    // No title starts with z: nothing changes, but z stays in the search.
    type("z");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Check"));
    EXPECT_EQ(popUp.typedString(), QStringLiteral("z"));
    type("a");
    EXPECT_EQ(popUp.typedString(), QStringLiteral("za"));
    waitPastTimeout();
    EXPECT_TRUE(popUp.typedString().isEmpty());

    // The start of the selected title.
    type("ch");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Check"));
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(PopUpTest, EachKeystrokeExtendsTheSearch)
{
    type("g");
    QTest::qWait(QVTTransactionEditorPopUpButton::kTypingTimeoutMs - 200);
    type("r");
    QTest::qWait(QVTTransactionEditorPopUpButton::kTypingTimeoutMs - 200);
    // Longer than one time-out since the g, shorter since the r.
    type("o");
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Groceries"));
}

TEST_F(PopUpTest, ArrowKeysOpenTheMenu)
{
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(&popUp, key);
        EXPECT_TRUE(popUp.view()->isVisible()) << key;
        EXPECT_EQ(popUp.currentText(), QStringLiteral("Check")) << key;
        popUp.hidePopup();
    }
}

TEST_F(PopUpTest, TakesPartInTabbingOnlyWhenUsable)
{
    EXPECT_TRUE(popUp.canBecomeKeyView());
    popUp.setEnabled(false);
    EXPECT_FALSE(popUp.canBecomeKeyView());
    popUp.setEnabled(true);
    popUp.hide();
    EXPECT_FALSE(popUp.canBecomeKeyView());
}

// What a field draws on a transparent image, its own painting only.
QImage rendered(QWidget &field)
{
    QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    field.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The smallest rectangle holding every painted pixel; empty when none.
QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

template<typename Field>
void checkDisabledDrawing()
{
    Field field;
    field.resize(120, 22);
    // Enabled, even empty, the field draws its frame.
    EXPECT_FALSE(inkBounds(rendered(field)).isEmpty());

    field.setEnabled(false);
    EXPECT_TRUE(inkBounds(rendered(field)).isEmpty()) << "an empty disabled field draws nothing";

    field.setText(QStringLiteral("Hardware store"));
    const QRect ink = inkBounds(rendered(field));
    ASSERT_FALSE(ink.isEmpty());
    // No frame or background: nothing left of or above the text's inset.
    EXPECT_GE(ink.left(), QVTTransactionEditorTextFieldCell::kDisabledTextInsetX);
    EXPECT_GE(ink.top(), QVTTransactionEditorTextFieldCell::kDisabledTextInsetY);
    EXPECT_LT(ink.right(), field.width() - 1);
    EXPECT_TRUE(field.hasFrame()) << "drawing keeps the frame setting";

    field.setEnabled(true);
    EXPECT_EQ(inkBounds(rendered(field)), QRect(QPoint(0, 0), field.size()));
}

TEST(EditorTextFieldTest, DisabledFieldsDrawPlainTextOnly)
{
    checkDisabledDrawing<QVTTransactionEditorTextFieldCell>();
    checkDisabledDrawing<QVTTransactionEditorAutoCompleteTextFieldCell>();
}

TEST(EditorTextFieldTest, DrawsBackgroundOnlyWhileEnabled)
{
    QVTTransactionEditorTextFieldCell field;
    EXPECT_TRUE(field.drawsBackground());
    field.setEnabled(false);
    EXPECT_FALSE(field.drawsBackground());
    field.setEnabled(true);
    field.setDrawsBackground(false);
    EXPECT_FALSE(field.drawsBackground());
}

TEST(EditorTextFieldTest, ReadsAndWritesNumbersThroughItsFormatter)
{
    QVTFNumberFormatter formatter;
    formatter.setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    formatter.setGeneratesDecimalNumbers(true);
    formatter.setMaximumFractionDigits(12);
    QVTTransactionEditorTextFieldCell field;
    field.setFormatter(formatter);

    const mirvo::Decimal rate = mirvo::Decimal::fromString(QStringLiteral("1.234567890123"));
    field.setDecimalValue(rate);
    std::optional<mirvo::Decimal> read;
    mirvo::Error error;
    ASSERT_TRUE(field.decimalValue(&read, &error)) << error.localizedDescription().toStdString();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, rate);

    field.setDecimalValue(std::nullopt);
    EXPECT_TRUE(field.text().isEmpty());
    ASSERT_TRUE(field.decimalValue(&read, &error));
    EXPECT_FALSE(read.has_value());

    // Text that is not wholly a number is refused and leaves the value alone.
    for (const char *text : {"twelve and a bit", "12 apples", "abc"}) {
        field.setText(QString::fromLatin1(text));
        read = rate;
        error = mirvo::Error();
        EXPECT_FALSE(field.decimalValue(&read, &error)) << text;
        EXPECT_FALSE(error.isNull()) << text;
        EXPECT_EQ(read, std::optional<mirvo::Decimal>(rate)) << text;
    }
}

TEST(EditorTextFieldTest, CompletesFromTheProviderWithTheTypedWord)
{
    QStringList asked;
    QVTTransactionEditorCompletionSource source;
    source.setProvider([&asked](const QString &word) {
        asked.append(word);
        return QStringList{QStringLiteral("Grocer's Market"), QStringLiteral("Grove Café")};
    });
    QVTTransactionEditorAutoCompleteTextFieldCell field;
    field.setDelegate(&source);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();

    QTest::keyClicks(&field, QStringLiteral("gr"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("g"), QStringLiteral("gr")}));
    // The first word shows, what was typed kept as typed, the rest selected.
    EXPECT_EQ(field.text(), QStringLiteral("grocer's Market"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("ocer's Market"));

    QVTTransactionEditorCompletionSource empty;
    field.setDelegate(&empty);
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("gr"));
    EXPECT_EQ(field.text(), QStringLiteral("gr"));
}

// A mouse event with the left button held, as a drag delivers it.
void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &point)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(AdjustDetailsViewTest, ReportsTheMovementSinceThePressPositiveDownwards)
{
    QVTTransactionEditorAdjustDetailsView bar;
    bar.resize(300, QVTTransactionEditorAdjustDetailsView::kBarHeight);
    QSignalSpy drags(&bar, &QVTTransactionEditorAdjustDetailsView::didDragVertically);

    struct Case
    {
        QPointF press;
        QPointF drag;
        std::optional<double> dy; // none: nothing reported
    };
    const Case cases[] = {
        {{40, 4}, {45, 24}, 20},
        {{40, 4}, {40, -11}, -15},
        {{40, 4}, {40, 4}, 0},
        // A press outside the bar reports nothing, wherever the drag goes.
        {{40, -30}, {40, 4}, std::nullopt},
        {{-5, 4}, {40, 20}, std::nullopt},
    };
    for (const Case &c : cases) {
        drags.clear();
        sendMouse(&bar, QEvent::MouseButtonPress, c.press);
        sendMouse(&bar, QEvent::MouseMove, c.drag);
        sendMouse(&bar, QEvent::MouseButtonRelease, c.drag);
        if (!c.dy) {
            EXPECT_TRUE(drags.isEmpty()) << c.press.x() << "," << c.press.y();
            continue;
        }
        ASSERT_EQ(drags.size(), 1) << c.drag.y();
        EXPECT_DOUBLE_EQ(drags.at(0).at(0).toDouble(), *c.dy);
    }
    EXPECT_EQ(bar.cursor().shape(), Qt::SizeVerCursor);
}

} // namespace
