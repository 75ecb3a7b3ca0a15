/*
 * Lays out one paragraph as two pieces and shows each in its own view on a tinted page, then
 * checks the result by its pixels. The text object makes the pieces and each view is built from
 * that object and one piece. The tint tells text from paper, and paper from any background a view
 * might paint.
 */
#include "QVTReportTextView.h"

#include "QVTReportText.h"
#include "QVTReportTextLayoutInfo.h"
#include "UiKitTestSupport.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPalette>

namespace {

// One format run covers the whole text, from 0 to its length, so font and size are the same
// throughout.
QVTAttributedString paragraph(const QString &text)
{
    QTextCharFormat format;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    format.setFont(font);
    return {text, {{0, int(text.size()), format}}, {}};
}

// Counts pixels darker than gray 100, far below the pale paper, so paper is not taken for ink. The
// right and bottom of a QRect are its last pixels, hence the loops include them.
int inkPixels(const QImage &image, QRect within)
{
    int ink = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                ++ink;
        }
    }
    return ink;
}

TEST(ReportTextViewTest, ShowsOnePieceOnThePageBelow)
{
    QVTReportText text(QStringLiteral("report_paragraph"));
    text.textStorage().setAttributedString(
        paragraph(QStringLiteral("Net worth rose in every quarter of the year. Savings and the brokerage account "
                                 "carried most of the gain, while the mortgage fell by a twelfth. Credit cards were "
                                 "paid in full each month.")));
    const auto first = std::dynamic_pointer_cast<QVTReportTextLayoutInfo>(text.layoutInfoForSize({180, 50}, 10));
    const auto second = std::dynamic_pointer_cast<QVTReportTextLayoutInfo>(text.layoutInfoForSize({180, 200}, 0));
    // The cast gives null for a missing piece as well as for one of another type, so this covers
    // both before the pieces are used.
    ASSERT_TRUE(first && second);

    // A tinted page shows whether the views paint a background of their own.
    const QColor paper(255, 250, 220);
    // Declared after the text, so the page and the views it owns are destroyed before the text
    // they were built with.
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, paper);
    page.setPalette(palette);
    page.resize(400, 220);
    auto *left = new QVTReportTextView(text, first, &page);
    auto *right = new QVTReportTextView(text, second, &page);
    left->move(10, 10);
    right->move(210, 10);

    // The piece's height is rounded up to whole pixels, so its last line is not clipped.
    EXPECT_EQ(left->size(), QSize(180, qCeil(first->size().height())));
    EXPECT_EQ(right->size().width(), 180);
    EXPECT_EQ(left->minimumSize(), left->maximumSize()); // fixed size
    EXPECT_EQ(left->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(left->testAttribute(Qt::WA_TransparentForMouseEvents));

    page.show();
    const QImage shot = page.grab().toImage();
    saveScreenshot(shot, QStringLiteral("report-text-view"));

    EXPECT_GT(inkPixels(shot, left->geometry()), 50);
    EXPECT_GT(inkPixels(shot, right->geometry()), 50);
    // The paper shows through at the views' right edge, where no glyph is.
    EXPECT_EQ(shot.pixelColor(left->geometry().right(), left->geometry().top()), paper);
    // The other view is tried at its bottom corner, so between them the checks cover both ends of
    // the right edge.
    EXPECT_EQ(shot.pixelColor(right->geometry().right(), right->geometry().bottom()), paper);
}

} // namespace
