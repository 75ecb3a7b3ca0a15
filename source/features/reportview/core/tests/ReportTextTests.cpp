/*
 * Checks how a report text is cut into pieces that fit a given height, and how its storage splits
 * paragraphs. Tests fill a text's storage, then ask it for pieces one after another: each call
 * goes on at the line where the last piece ended, and a null piece means that nothing was placed.
 * What a piece holds is read from the line numbers in its text container, which later changes to
 * the layout can alter. Heights are mostly given as multiples of one measured line, so results
 * don't hang on the exact font metrics.
 */
#include "QVTReportText.h"
#include "QVTReportTextLayoutInfo.h"
#include "QVTReportTextLayoutManager.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

constexpr qreal kWidth = 200;

// One format run covers the whole text and the paragraph format stays at its default. An empty
// text still yields a run, of length 0, whose format can be borrowed for other content.
QVTAttributedString styled(const QString &text, int pointSize = 12)
{
    QTextCharFormat format;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(pointSize);
    format.setFont(font);
    return {text, {{0, int(text.size()), format}}, {}};
}

// "Line 0" to "Line n-1", one paragraph each, so every line is as tall as
// the next.
QString numberedLines(int count)
{
    QStringList lines;
    for (int index = 0; index < count; ++index)
        lines.append(QStringLiteral("Line %1").arg(index));
    return lines.join(QLatin1Char('\n'));
}

// The content goes in between beginEditing() and endEditing(), so the storage counts it as a
// single change.
std::unique_ptr<QVTReportText> textOf(const QVTAttributedString &content)
{
    auto text = std::make_unique<QVTReportText>(QStringLiteral("report_title"));
    text->textStorage().beginEditing();
    text->textStorage().appendAttributedString(content);
    text->textStorage().endEditing();
    return text;
}

// The piece must still have its container. One that was given back has none, so it can't be passed
// here or to linesOf().
const QVTReportTextContainer &containerOf(const std::shared_ptr<QVTReportLayoutInfo> &piece)
{
    return *std::dynamic_pointer_cast<QVTReportTextLayoutInfo>(piece)->textContainer();
}

// The first and last line numbers a piece holds.
std::pair<qint64, qint64> linesOf(const std::shared_ptr<QVTReportLayoutInfo> &piece)
{
    // Ordinals count from 0 through the whole text, not within the piece, and both ends are
    // included: the second piece of three lines gives 3 and 5. The container must hold at least
    // one line, since front() and back() need one.
    const auto &lines = containerOf(piece).lines();
    return {lines.front().ordinal, lines.back().ordinal};
}

class ReportTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The height of one line in this font, from the text's own layout.
        auto probe = textOf(styled(QStringLiteral("Line 0")));
        // The height offered is far more than one line needs. The piece shrinks to its text, so
        // its own height is the height of the line.
        const auto piece = probe->layoutInfoForSize({kWidth, 1000}, 0);
        ASSERT_TRUE(piece);
        line = piece->size().height();
        // A fatal failure in SetUp() keeps the test body from running, so no test works with
        // multiples of a missing or tiny line height.
        ASSERT_GT(line, 5);
    }

    qreal line = 0;
};

TEST_F(ReportTextTest, ShortTextGivesOnePieceAsTallAsItsText)
{
    auto text = textOf(styled(numberedLines(3)));
    const auto piece = text->layoutInfoForSize({kWidth, 40 * line}, 0);
    ASSERT_TRUE(piece);
    EXPECT_DOUBLE_EQ(piece->size().width(), kWidth);
    EXPECT_NEAR(piece->size().height(), 3 * line, 1e-9);
    EXPECT_EQ(linesOf(piece), std::make_pair(qint64(0), qint64(2)));

    // All placed: no piece, and no empty container left in the flow.
    EXPECT_FALSE(text->layoutInfoForSize({kWidth, 40 * line}, 0));
    EXPECT_EQ(text->layoutManager().textContainerCount(), 1);
    // The flag is still true with every line placed, so it is the null piece, not this flag, that
    // tells a caller the text has run out.
    EXPECT_TRUE(text->hasUnlaydoutData());
}

TEST_F(ReportTextTest, NothingToPlaceGivesNoPiece)
{
    QVTReportText empty(QStringLiteral("empty"));
    EXPECT_FALSE(empty.layoutInfoForSize({kWidth, 100}, 20));
    EXPECT_EQ(empty.layoutManager().textContainerCount(), 0);

    // A first line taller than the height and the slop together.
    auto big = textOf(styled(QStringLiteral("Total"), 40));
    // The refused call must leave the text at its first line and take its container back. The same
    // text then gets its piece below as soon as there is room.
    EXPECT_FALSE(big->layoutInfoForSize({kWidth, 10}, 5));
    EXPECT_EQ(big->layoutManager().textContainerCount(), 0);
    EXPECT_TRUE(big->layoutInfoForSize({kWidth, 100}, 0));
}

TEST_F(ReportTextTest, ALineCrossingTheHeightStaysWholeWithinTheSlop)
{
    // Within the slop the crossing line ends the piece.
    auto within = textOf(styled(numberedLines(10)));
    // The third line ends at 3 lines, within 2.5 + 0.6 = 3.1, so it stays. The fourth would end at
    // 4.
    const auto kept = within->layoutInfoForSize({kWidth, 2.5 * line}, 0.6 * line);
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->size().height(), 3 * line, 1e-9);
    EXPECT_EQ(linesOf(kept), std::make_pair(qint64(0), qint64(2)));

    // Beyond it the piece ends with the line above, which opens the next.
    auto beyond = textOf(styled(numberedLines(10)));
    // Here the limit is 2.5 + 0.4 = 2.9 lines, just short of the end of the third line, so only
    // two lines are kept.
    const auto cut = beyond->layoutInfoForSize({kWidth, 2.5 * line}, 0.4 * line);
    ASSERT_TRUE(cut);
    EXPECT_NEAR(cut->size().height(), 2 * line, 1e-9);
    EXPECT_EQ(linesOf(cut), std::make_pair(qint64(0), qint64(1)));
    const auto next = beyond->layoutInfoForSize({kWidth, 2 * line}, 0);
    ASSERT_TRUE(next);
    EXPECT_EQ(linesOf(next), std::make_pair(qint64(2), qint64(3)));

    // No height at all with a line of slop: exactly the first line.
    auto first = textOf(styled(numberedLines(10)));
    // The first line ends exactly at the limit of 0 + 1 lines, which still counts as fitting.
    const auto one = first->layoutInfoForSize({kWidth, 0}, line);
    ASSERT_TRUE(one);
    EXPECT_NEAR(one->size().height(), line, 1e-9);
    EXPECT_EQ(linesOf(one), std::make_pair(qint64(0), qint64(0)));
}

TEST_F(ReportTextTest, GivingBackAMiddlePieceReflowsItsLinesIntoTheNext)
{
    auto text = textOf(styled(numberedLines(12)));
    const auto a = text->layoutInfoForSize({kWidth, 3 * line}, 0);
    const auto b = text->layoutInfoForSize({kWidth, 3 * line}, 0);
    const auto c = text->layoutInfoForSize({kWidth, 3 * line}, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(linesOf(c), std::make_pair(qint64(6), qint64(8)));

    // The piece is told its text before it is asked to leave the layout. The pointer is a plain
    // one: the text stays owned by the test and has to outlive this use.
    b->setReportObject(text.get());
    b->removeFromLayout();
    EXPECT_FALSE(std::dynamic_pointer_cast<QVTReportTextLayoutInfo>(b)->textContainer());
    EXPECT_EQ(linesOf(a), std::make_pair(qint64(0), qint64(2)));
    // The third piece was handed out long before, yet its lines change from 6 to 8 into 3 to 5. A
    // piece shows the current flow and is no snapshot, so line numbers read before a removal can't
    // be reused after it.
    EXPECT_EQ(linesOf(c), std::make_pair(qint64(3), qint64(5)));

    // The next piece goes on after what the third now holds.
    const auto d = text->layoutInfoForSize({kWidth, 3 * line}, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(linesOf(d), std::make_pair(qint64(6), qint64(8)));
    // Four containers were made and one was given back, leaving those of a, c and d.
    EXPECT_EQ(text->layoutManager().textContainerCount(), 3);
}

TEST_F(ReportTextTest, InvalidatingStartsOverAtTheFirstLine)
{
    auto text = textOf(styled(numberedLines(8)));
    // Eight lines fill two pieces of four, so the third request comes back null and the text is
    // used up before it is invalidated.
    const auto first = text->layoutInfoForSize({kWidth, 4 * line}, 0);
    ASSERT_TRUE(text->layoutInfoForSize({kWidth, 4 * line}, 0));
    EXPECT_FALSE(text->layoutInfoForSize({kWidth, 4 * line}, 0));

    text->invalidateLayout();
    EXPECT_TRUE(text->hasUnlaydoutData());
    // Unlike a piece that was given back, this one keeps its container, which is now empty. That
    // is why containerOf() may be used on it but linesOf() may not.
    EXPECT_TRUE(containerOf(first).isEmpty()); // an old piece shows nothing
    const auto again = text->layoutInfoForSize({kWidth, 4 * line}, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(linesOf(again), std::make_pair(qint64(0), qint64(3)));
}

TEST_F(ReportTextTest, LongParagraphsBreakAtTheWidthAndEditsLayOutAgain)
{
    const QString words = QStringLiteral("Income and expenses by category for the whole year ").repeated(6);
    auto text = textOf(styled(words));
    const auto piece = text->layoutInfoForSize({120, 1000}, 0);
    ASSERT_TRUE(piece);
    // The number of wrapped lines depends on the font, so it is taken from the layout and only
    // checked to be plausible. The height must then agree with that count.
    const qint64 wrapped = qint64(containerOf(piece).lines().size());
    EXPECT_GT(wrapped, 6);
    EXPECT_NEAR(piece->size().height(), qreal(wrapped) * line, 1e-6);

    // New text flows into the pieces already made.
    text->textStorage().setAttributedString(styled(QStringLiteral("Net Worth")));
    // This call works on the new text. The single line lands in the container of the first piece,
    // which leaves nothing for a new one, so the result is null.
    const auto next = text->layoutInfoForSize({120, 1000}, 0);
    EXPECT_EQ(containerOf(piece).lines().size(), 1u);
    EXPECT_FALSE(next);
}

TEST_F(ReportTextTest, DrawsOnlyThePiecesLines)
{
    auto text = textOf(styled(numberedLines(6)));
    const auto top = text->layoutInfoForSize({kWidth, 3 * line}, 0);
    const auto bottom = text->layoutInfoForSize({kWidth, 3 * line}, 0);
    ASSERT_TRUE(top && bottom);

    const auto draw = [&](const QVTReportLayoutInfo &piece) {
        QImage image(piece.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        text->drawLayoutInfo(painter, piece);
        return image;
    };
    // Counts the rows with at least one dark pixel. The break makes a row count once however much
    // ink it has, and the threshold passes over faint edge pixels.
    const auto inkRows = [](const QImage &image) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    const QImage first = draw(*top);
    const QImage second = draw(*bottom);
    // One line can't ink more rows than it is tall, so a higher count shows that more than one
    // line was drawn.
    EXPECT_GT(inkRows(first), int(line));
    EXPECT_NE(first, second); // "Line 0" to "Line 2", then "Line 3" to "Line 5"

    bottom->setReportObject(text.get());
    bottom->removeFromLayout();
    EXPECT_EQ(inkRows(draw(*bottom)), 0);
}

TEST_F(ReportTextTest, DrawsInTheColoursOfItsFormats)
{
    const auto colourOf = [](const QVTAttributedString &content) {
        auto text = textOf(content);
        const auto piece = text->layoutInfoForSize({kWidth, 100}, 0);
        QImage image(piece->size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        text->drawLayoutInfo(painter, *piece);
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // White also has a high red value, so green must be low as well. Black text fails
                // on red.
                red += pixel.red() > 200 && pixel.green() < 80 ? 1 : 0;
            }
        }
        return red;
    };
    // One face and colour for the whole paragraph, and a colour over part of it.
    QVTAttributedString whole = styled(QStringLiteral("Loss for the year"));
    whole.formats[0].format.setForeground(Qt::red);
    EXPECT_GT(colourOf(whole), 20);

    QVTAttributedString part = styled(QStringLiteral("Loss for the year"));
    // The run is split by hand: "Loss" takes characters 0 to 3 in red, and a second run starts at
    // 4 with the remaining 17 - 4 = 13 characters in the plain format.
    QTextCharFormat red = part.formats[0].format;
    red.setForeground(Qt::red);
    part.formats[0].length = 4;
    part.formats.append({4, int(part.text.size()) - 4, styled(QString()).formats[0].format});
    part.formats[0].format = red;
    EXPECT_GT(colourOf(part), 5);
    EXPECT_LT(colourOf(part), colourOf(whole));

    EXPECT_EQ(colourOf(styled(QStringLiteral("Loss for the year"))), 0);
}

TEST(ReportTextStorageTest, SplitsParagraphsWithTheirFormats)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QVTReportTextStorage storage;
    const quint64 before = storage.revision();
    storage.beginEditing();
    // The run covers characters 4 to 11: "Worth" (4 to 8), the line break (9) and "As" (10 and
    // 11). Splitting must therefore leave 5 characters at 4 in the first paragraph and 2 at 0 in
    // the second.
    storage.appendAttributedString({QStringLiteral("Net Worth\nAssets\n"), {{4, 8, bold}}, centred});
    storage.appendAttributedString({QString(), {}, {}});
    EXPECT_EQ(storage.revision(), before); // one change when editing ends
    storage.endEditing();
    EXPECT_EQ(storage.revision(), before + 1);

    // Neither the closing line break nor the empty string appended after it opens a third
    // paragraph.
    ASSERT_EQ(storage.paragraphs().size(), 2u);
    EXPECT_EQ(storage.string(), QStringLiteral("Net Worth\nAssets"));
    const QVTAttributedString &second = storage.paragraphs()[1];
    ASSERT_EQ(second.formats.size(), 1);
    EXPECT_EQ(second.formats[0].start, 0);
    EXPECT_EQ(second.formats[0].length, 2); // "As" of "Assets"
    EXPECT_EQ(storage.paragraphs()[0].formats[0].start, 4);
    EXPECT_EQ(storage.paragraphs()[0].formats[0].length, 5);
    EXPECT_EQ(second.paragraph.alignment(), Qt::AlignHCenter);
}

} // namespace
