/*
 * Checks the fields of a single check: which ones a style sets up and where, how the mouse
 * selects, moves and resizes them, and how stored attributes and font changes reach them.
 * CheckLayout holds the fields as a list of graphics found by identifier, and a new one already
 * has the five standard fields. Most tests change the layout through its public calls and then
 * read bounds or texts back through the helpers. Coordinates are in points with y growing
 * downwards, on a check of 612 by 252.
 */
#include "CheckLayout.h"
#include "ImageGraphic.h"
#include "QVTCheckTextAttributes.h"
#include "TextGraphic.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of graphics(), so comparing the result checks the order of the fields as well as
// their presence.
QStringList identifiers(const GraphicLayout &layout)
{
    QStringList ids;
    for (const auto &g : layout.graphics())
        ids.append(g->identifier());
    return ids;
}

// Returns a rectangle with a negative size for a missing field. No expected place looks like that,
// so a missing field fails the comparison instead of crashing the test.
QRectF boundsOf(const GraphicLayout &layout, const char *identifier)
{
    const Graphic *g = layout.graphicWithIdentifier(QLatin1String(identifier));
    return g ? g->bounds() : QRectF(-1, -1, -1, -1);
}

QString textOf(const GraphicLayout &layout, const char *identifier)
{
    const auto *g = dynamic_cast<const TextGraphic *>(layout.graphicWithIdentifier(QLatin1String(identifier)));
    return g ? g->text() : QStringLiteral("<none>");
}

// Each style is the five standard fields followed by its own. Style 1 makes room for a stub by
// moving payee, amountAsText and memo 180 points right, for example payee from 72 to 252, while
// the date stays at 504. The two vouchers of style 2 lie 252 points apart, one check height: 306
// and 558.
TEST(CheckLayoutTest, EachStyleSetsUpItsFields)
{
    const QStringList standard{QStringLiteral("date"), QStringLiteral("payee"), QStringLiteral("amount"),
                               QStringLiteral("amountAsText"), QStringLiteral("memo")};
    const struct {
        int style;
        QStringList added;
        QList<std::pair<const char *, QRectF>> places;
    } cases[] = {
        {0, {}, {{"date", {504, 44, 72, 20}}, {"payee", {72, 89, 300, 20}}, {"amount", {504, 89, 72, 20}},
                 {"amountAsText", {20, 116, 468, 20}}, {"memo", {72, 188, 200, 20}}}},
        {1,
         {QStringLiteral("stubAmount"), QStringLiteral("stubPayee"), QStringLiteral("stubDate"), QStringLiteral("stubMemo")},
         {{"payee", {252, 89, 300, 20}}, {"amountAsText", {200, 116, 468, 20}}, {"memo", {252, 188, 200, 20}},
          {"date", {504, 44, 72, 20}}, {"stubMemo", {10, 194, 126, 50}}}},
        {2,
         {QStringLiteral("voucherAmount1"), QStringLiteral("voucherAmount2"), QStringLiteral("voucherPayee1"),
          QStringLiteral("voucherPayee2"), QStringLiteral("voucherDate1"), QStringLiteral("voucherDate2"),
          QStringLiteral("voucherMemo1"), QStringLiteral("voucherMemo2")},
         {{"voucherDate1", {432, 306, 72, 20}}, {"voucherDate2", {432, 558, 72, 20}}, {"voucherMemo2", {72, 702, 120, 20}}}},
        {3,
         {QStringLiteral("nameAndAddress"), QStringLiteral("bankNameAndAddress"), QStringLiteral("routingNumber"),
          QStringLiteral("accountNumber"), QStringLiteral("checkNumber"), QStringLiteral("signatureLine")},
         {{"routingNumber", {20, 230, 110, 20}}, {"accountNumber", {140, 230, 200, 20}},
          {"checkNumber", {562, 20, 40, 20}}, {"signatureLine", {342, 198, 240, 20}}}},
    };
    for (const auto &c : cases) {
        CheckLayout check(QRectF(0, 0, 612, 252));
        check.setCheckStyle(c.style);
        // The standard fields must come first and in this order; other tests skip them by
        // position.
        EXPECT_EQ(identifiers(check), standard + c.added) << c.style;
        for (const auto &[identifier, bounds] : c.places)
            EXPECT_EQ(boundsOf(check, identifier), bounds) << c.style << identifier;
    }
    CheckLayout custom(QRectF(0, 0, 612, 252));
    custom.setCheckStyle(CheckLayout::Custom);
    // Before any content is set the fields show sample texts, so these checks read the samples.
    EXPECT_EQ(textOf(custom, "signatureLine").size(), 272);
    EXPECT_EQ(textOf(custom, "routingNumber"), QStringLiteral("a1212121212a"));
    EXPECT_EQ(QVTCheckText::alignment(dynamic_cast<TextGraphic *>(custom.graphicWithIdentifier(QStringLiteral("amount")))
                                          ->textAttributes()),
              Qt::AlignRight);
}

// Going from the fullest style back to the plainest must remove the added fields, not merely hide
// them.
TEST(CheckLayoutTest, SwitchingBackToStandardLeavesOnlyTheStandardFields)
{
    CheckLayout check;
    check.setCheckStyle(CheckLayout::Custom);
    check.setCheckStyle(CheckLayout::Standard);
    EXPECT_EQ(check.graphics().size(), 5);
    // Content for a field the style does not have is ignored. It must not bring routingNumber
    // back.
    check.setContentInfo({{QStringLiteral("payee"), QStringLiteral("Grocer")},
                          {QStringLiteral("routingNumber"), QStringLiteral("a1a")}});
    EXPECT_EQ(textOf(check, "payee"), QStringLiteral("Grocer"));
    EXPECT_EQ(textOf(check, "memo"), QString()); // no memo prints empty, not the sample
    EXPECT_EQ(textOf(check, "routingNumber"), QStringLiteral("<none>"));
}

// Selects every field and asks for deletion, so the fixed fields are put to the test along with
// the removable ones.
TEST(CheckLayoutTest, OnlyPicturesAndThePayeeAddressCanBeDeleted)
{
    CheckLayout check;
    check.setCheckStyle(CheckLayout::Custom);
    check.addFieldOfType(0);
    check.addFieldOfType(0);
    check.addFieldOfType(1);
    // Adding type 0 twice gives one payee address, since identifiers are used to look fields up.
    EXPECT_EQ(identifiers(check).count(QStringLiteral("payeeAddress")), 1);
    ASSERT_TRUE(check.dropImages({QImage(20, 10, QImage::Format_ARGB32)}, QPointF(30, 40)));
    const qsizetype before = check.graphics().size();
    for (const auto &g : check.graphics())
        check.selectGraphic(g.get());
    check.tryDeleteOfSelectedGraphics();
    // The two that go are the payee address and the dropped picture. The count also shows that no
    // fixed field went with them.
    EXPECT_EQ(check.graphics().size(), before - 2);
    EXPECT_FALSE(identifiers(check).contains(QStringLiteral("payeeAddress")));
    EXPECT_FALSE(identifiers(check).contains(QStringLiteral("customImageGraphic")));
}

// Follows one drag of the memo field, which starts at (72, 188) and is 200 by 20, then a resize
// and some clicks. Positions are worked out from the pointer's movement since the last event, so
// the order of the calls matters.
TEST(CheckLayoutTest, DragsStopFourPointsInsideTheView)
{
    CheckLayout check(QRectF(0, 0, 612, 252));
    int told = 0;
    check.didMoveGraphic = [&told](GraphicLayout *, Graphic *) { ++told; };
    Graphic *memo = check.graphicWithIdentifier(QStringLiteral("memo"));
    // Hits the memo 8 points inside its left edge. The press both selects the field and starts the
    // drag.
    check.mouseDown(QPointF(80, 190), false);
    ASSERT_TRUE(check.isGraphicSelected(memo));
    check.mouseDragged(QPointF(20, 190)); // x 72 - 60 = 12: allowed
    EXPECT_EQ(memo->bounds().x(), 12);
    EXPECT_TRUE(memo->isBeingDragged());
    check.mouseDragged(QPointF(10, 190)); // would reach x 2: stops
    // The move is refused as a whole rather than cut short: x stays at 12 and does not go to 4.
    EXPECT_EQ(memo->bounds().x(), 12);
    check.mouseDragged(QPointF(10, 400)); // the pointer is held at height - 4
    // The pointer is taken at 252 - 4 = 248 instead of 400, so the field moves down by 248 - 190 =
    // 58, from 188 to 246.
    EXPECT_EQ(memo->bounds().y(), 188 + 248 - 190);
    check.mouseUp();
    EXPECT_FALSE(memo->isBeingDragged());
    // One call for each of the three drags, including the one that left x where it was.
    EXPECT_EQ(told, 3);

    // A knob of the selected field resizes it.
    check.mouseDown(memo->rectForPart(6).center(), false);
    // The knob's place is read again here, but nothing has moved since the press, so the pointer
    // travels exactly 30 points and the width goes from 200 to 230.
    check.mouseDragged(memo->rectForPart(6).center() + QPointF(30, 0));
    check.mouseUp();
    EXPECT_EQ(memo->bounds().width(), 230);
    // A click on empty space empties the selection; shift adds and removes.
    check.mouseDown(QPointF(600, 5), false);
    EXPECT_TRUE(check.selected().isEmpty());
    // This point lies in the payee field, and the next one, (510, 50), in the date field.
    check.mouseDown(QPointF(80, 50 + 45), true);
    check.mouseUp();
    check.mouseDown(QPointF(510, 50), true);
    check.mouseUp();
    EXPECT_EQ(check.selected().size(), 2);
    check.mouseDown(QPointF(510, 50), true);
    EXPECT_EQ(check.selected().size(), 1);
    // No mouseUp() came before this: a shift click that takes a field out of the selection starts
    // no drag.
    EXPECT_FALSE(check.isTracking());
}

// Stored entries are matched by identifier. A known field is moved, an unknown one is skipped, and
// the picture and the payee address are created because a new layout does not have them.
TEST(CheckLayoutTest, StoredAttributesMoveKnownFieldsAndMakePictures)
{
    CheckLayout check;
    const QVariantList stored{
        QVariantMap{{QStringLiteral("identifier"), QStringLiteral("memo")},
                    {QStringLiteral("boundsFromString"), QStringLiteral("{{10, 20}, {30, 40}}")}},
        QVariantMap{{QStringLiteral("identifier"), QStringLiteral("noSuchField")},
                    {QStringLiteral("boundsFromString"), QStringLiteral("{{1, 1}, {1, 1}}")}},
        QVariantMap{{QStringLiteral("identifier"), QStringLiteral("customImageGraphic")},
                    {QStringLiteral("boundsFromString"), QStringLiteral("{{5, 6}, {7, 8}}")},
                    {QStringLiteral("image"), QImage(3, 3, QImage::Format_ARGB32)}},
        QVariantMap{{QStringLiteral("identifier"), QStringLiteral("payeeAddress")},
                    {QStringLiteral("boundsFromString"), QStringLiteral("{{100, 120}, {130, 52}}")}},
    };
    check.layoutGraphicsWithAttributes(stored);
    EXPECT_EQ(boundsOf(check, "memo"), QRectF(10, 20, 30, 40));
    // Skips the five standard fields; the created ones follow in the order they were stored.
    EXPECT_EQ(identifiers(check).mid(5),
              (QStringList{QStringLiteral("customImageGraphic"), QStringLiteral("payeeAddress")}));
    EXPECT_EQ(boundsOf(check, "customImageGraphic"), QRectF(5, 6, 7, 8));
    EXPECT_EQ(boundsOf(check, "payeeAddress"), QRectF(100, 120, 130, 52));
    // Five standard fields and the two created ones. The unknown entry leaves nothing behind to be
    // stored again.
    EXPECT_EQ(check.graphicsAttributes().size(), 7);
}

// The routing number has to stay in its special font whatever the user picks, so for that field a
// font change affects the bounds but not the family.
TEST(CheckLayoutTest, FontChangesReachSelectedTextFieldsButNotPicturesOrTheMicrFont)
{
    CheckLayout check;
    check.setCheckStyle(CheckLayout::Custom);
    check.dropImages({QImage(5, 5, QImage::Format_ARGB32)}, QPointF(1, 1));
    for (const char *id : {"payee", "memo", "routingNumber", "customImageGraphic"})
        check.selectGraphic(check.graphicWithIdentifier(QLatin1String(id)));
    // Taken before the change, so that the last check can show the picture kept its place and
    // size.
    const QRectF picture = boundsOf(check, "customImageGraphic");
    const QFont serif = QVTCheckText::fontNamed(QStringLiteral("DejaVu Serif"), 20);
    check.changeFont(serif);
    for (const char *id : {"payee", "memo"}) {
        auto *text = dynamic_cast<TextGraphic *>(check.graphicWithIdentifier(QLatin1String(id)));
        EXPECT_EQ(QVTCheckText::font(text->textAttributes())->family(), QStringLiteral("DejaVu Serif")) << id;
    }
    auto *routing = dynamic_cast<TextGraphic *>(check.graphicWithIdentifier(QStringLiteral("routingNumber")));
    EXPECT_EQ(QVTCheckText::font(routing->textAttributes())->family(), QStringLiteral("GnuMICR"));
    // Its bounds take the size its text has in the chosen font.
    EXPECT_EQ(routing->bounds().size(),
              QVTCheckText::size(routing->text(), QVTCheckText::attributes(serif)));
    EXPECT_EQ(boundsOf(check, "customImageGraphic"), picture);
}

} // namespace
