// Paints the application's pictures with QPainter, each from a few shapes on
// a 64-point grid: account types as white glyphs on a coloured tile,
// categories as white glyphs on a coloured disc, report types as a chart on
// a sheet (and the larger chart for the report assistant's type step), the
// budget as an envelope on a tile. Writes PNGs into the folder given.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr double kGrid = 64;
// Besides the badge glyphs, this is the paper colour of the report sheets, the gap between pie
// slices and the hole of the donut, so a change here alters badges and reports together.
const QColor kWhite(255, 255, 255);

using Glyph = std::function<void(QPainter &, const QColor &tint)>;

// Round caps run half the pen width past both end points, and the glyph coordinates allow for
// that: a line of width 4 that ends at y = 52 is painted down to y = 54.
QPen stroke(const QColor &colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill there would be noise wherever
    // nothing is painted, such as around a tile or disc.
    image.fill(Qt::transparent);
    return image;
}

// Takes the name without its suffix. A failure is reported on stderr and handed back as false,
// which lets main carry on with the remaining pictures and still end with an error code.
bool save(const QImage &image, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // An existing file of the same name is overwritten, so two table entries that share a name
    // would leave just the later picture.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A rounded tile with a soft top light and a darker rim.
void drawTile(QPainter &p, const QColor &colour)
{
    // The box runs from 4 to 60 on both axes. The rim pen is centred on that edge, so its 1.5
    // width reaches 0.75 further out, to 3.25 and 60.75, still inside the 64 by 64 image.
    const QRectF tile(4, 4, 56, 56);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    // The percentages work on brightness: lighter(125) multiplies it by 1.25 and darker(115)
    // divides it by 1.15. The whole tile is thus derived from one colour in the table.
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 12, 12);
}

// Uses the same box and shading as drawTile, but the corners are gone: a glyph point further than
// 28 from the centre (32, 32) falls outside the disc, where white would land on the transparent
// background.
void drawDisc(QPainter &p, const QColor &colour)
{
    const QRectF disc(4, 4, 56, 56);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(fill);
    p.drawEllipse(disc);
}

// Paints the badge first and the glyph over it, on a 64 by 64 image where one grid point is one
// pixel. The disc flag picks the round category form over the tile.
QImage paintBadge(bool disc, const QColor &colour, const Glyph &glyph)
{
    QImage image = canvas(QSize(64, 64));
    // Declared after the image so that it is destroyed first: a QPainter has to end before the
    // device it paints on goes away.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    disc ? drawDisc(p, colour) : drawTile(p, colour);
    // The glyph receives the painter with the rim pen and gradient brush still set, so it must
    // choose its own pen and brush before drawing. It need not restore them, since the painter
    // serves a single badge. The tint is a little darker than the table colour, which places it
    // inside the range of the gradient, so marks in it read as holes in the white.
    glyph(p, colour.darker(110));
    return image;
}

// --- glyphs, white on the badge; "tint" is the badge colour for cut-outs --------

void cheque(QPainter &p, const QColor &tint)
{
    // Glyphs are built from back to front. The white sheet has to come before the tint lines,
    // which it would otherwise cover.
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(11, 20, 42, 25), 3, 3);
    p.setPen(stroke(tint, 2));
    p.drawLine(QPointF(16, 27), QPointF(34, 27));
    p.drawLine(QPointF(16, 33), QPointF(48, 33));
    // Two curves joined at (41, 39) make the scrawl. It ends at x = 48, the same right edge as the
    // longer written line above it.
    QPainterPath signature(QPointF(33, 40));
    signature.cubicTo(QPointF(36, 36), QPointF(38, 43), QPointF(41, 39));
    signature.cubicTo(QPointF(43, 37), QPointF(45, 41), QPointF(48, 39));
    p.setBrush(Qt::NoBrush);
    p.drawPath(signature);
    p.drawRect(QRectF(39, 24, 9, 5));
}

void piggyBank(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(12, 24, 36, 24));       // body
    p.drawRoundedRect(QRectF(45, 31, 8, 9), 2, 2); // snout
    p.drawRect(QRectF(18, 44, 6, 8));            // legs
    p.drawRect(QRectF(36, 44, 6, 8));
    // The ear is left open. Filling closes a path with a straight line, and as no pen is set the
    // missing edge makes no difference.
    QPainterPath ear;
    ear.moveTo(35, 27);
    ear.lineTo(40, 18);
    ear.lineTo(43, 29);
    p.drawPath(ear);
    p.drawEllipse(QRectF(24, 9, 12, 12));        // the coin going in
    // Slot, coin and the mark on the coin share the centre line x = 30 (23 + 7, 24 + 6 and 30), so
    // the coin appears to drop into the slot. Move them together.
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(23, 27, 14, 3), 1.5, 1.5); // slot
    p.drawEllipse(QRectF(39.5, 31, 3, 3));      // eye
    p.setPen(stroke(tint, 1.5));
    p.drawLine(QPointF(30, 12), QPointF(30, 18));
}

void creditCard(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(9, 17, 46, 30), 4, 4);
    p.setBrush(tint);
    // The stripe spans the full width of the card. It can do so without poking out at the corners
    // because they curve over 4 points, down to y = 21, and the stripe begins at 23.
    p.drawRect(QRectF(9, 23, 46, 6));
    p.setBrush(tint.lighter(140));
    p.drawRoundedRect(QRectF(14, 33, 9, 7), 1.5, 1.5);
    p.setPen(stroke(tint, 2));
    p.drawLine(QPointF(28, 41), QPointF(49, 41));
}

void ledger(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(16, 11, 33, 42), 3, 3);
    p.setBrush(tint.darker(120));
    p.drawRect(QRectF(20, 11, 3, 42)); // spine
    p.setPen(stroke(tint, 2));
    // Draws four lines, at y = 21, 28, 35 and 42; the next step, 49, is past the limit.
    for (double y = 21; y <= 43; y += 7)
        p.drawLine(QPointF(28, y), QPointF(44, y));
}

void risingChart(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // Bar heights measured up from a common base at y = 51. The last one, 25 high, covers x 43 to
    // 50 and y 26 to 51.
    const double heights[] = {10, 17, 14, 25};
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(13 + i * 10, 51 - heights[i], 7, heights[i]), 1.5, 1.5);
    p.setPen(stroke(kWhite, 3));
    // drawPath fills an open path too, so with the white brush still set the space between the
    // trend line and the chord joining its ends would turn white.
    p.setBrush(Qt::NoBrush);
    QPainterPath line(QPointF(12, 31));
    line.lineTo(24, 22);
    line.lineTo(33, 27);
    line.lineTo(47, 13);
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // The head is a separate triangle placed so that the trend line, ending at (47, 13), stops
    // near its middle. The round cap of the line is then hidden inside it.
    QPainterPath head;
    head.moveTo(51, 9);
    head.lineTo(49.5, 19);
    head.lineTo(41, 10.5);
    head.closeSubpath();
    p.drawPath(head);
    // All parts are white, so the tint has no use here. The parameter stays because the badge
    // table stores glyphs as pointers to functions of this one signature.
    Q_UNUSED(tint);
}

// Traces a folder outline scaled to the rectangle, with the tab at the upper left taking 18% of
// the height. For the smart folder's box (10, 15, 44 by 34) the tab is 6.12 high, so the body
// begins at y = 21.12, and the tab slopes down to it between x = 26.72 and 30.24. Anything drawn
// on the folder should stay below that body line.
QPainterPath folderPath(const QRectF &r)
{
    QPainterPath path;
    const double tab = r.height() * 0.18;
    path.moveTo(r.left(), r.top() + tab);
    path.lineTo(r.left() + r.width() * 0.08, r.top());
    path.lineTo(r.left() + r.width() * 0.38, r.top());
    path.lineTo(r.left() + r.width() * 0.46, r.top() + tab);
    path.lineTo(r.right(), r.top() + tab);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

// Walks ten points in steps of 36 degrees, even ones on the outer radius and odd ones on the
// inner. It starts at -90 degrees, which is straight up because y grows downwards. With centre
// (32, 35) and radii 10 and 4.2 the first point is (32, 25) and the second about (34.5, 31.6).
QPainterPath starPath(QPointF centre, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        // The first point has to be a moveTo: a lineTo on an empty path would start from (0, 0)
        // and drag a spike to the corner of the image.
        i ? star.lineTo(point) : star.moveTo(point);
    }
    star.closeSubpath();
    return star;
}

void smartFolder(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(folderPath(QRectF(10, 15, 44, 34)));
    p.setBrush(tint);
    // With an outer radius of 10 the star covers y from 25 to about 43, which keeps it within the
    // folder's body, below the tab.
    p.drawPath(starPath(QPointF(32, 35), 10, 4.2));
}

// A folder holding a label: the account group and the category lists.
void taggedFolder(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(folderPath(QRectF(9, 14, 46, 36)));
    p.setBrush(tint);
    QPainterPath label;
    label.moveTo(20, 35);
    label.lineTo(27, 28);
    label.lineTo(44, 28);
    label.lineTo(44, 42);
    label.lineTo(27, 42);
    label.closeSubpath();
    p.drawPath(label);
    // The label's hole is white paint, not a gap. It matches because the white folder lies behind
    // it, and its centre (27, 35) is level with the label's point at (20, 35).
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(25, 33, 4, 4));
}

// A calendar page: scheduled transactions.
void calendarPage(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(12, 14, 40, 38), 4, 4);
    p.setBrush(tint.darker(115));
    p.drawRect(QRectF(12, 22, 40, 3));
    // The two binding rings are white like the page, so just their upper parts, from y = 9 to the
    // page's top edge at 14, can be told apart.
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(20, 9, 4, 10), 2, 2);
    p.drawRoundedRect(QRectF(40, 9, 4, 10), 2, 2);
    p.setBrush(tint);
    // Twelve day marks, 5 by 4 each. The last one ends at x = 48 and y = 47, leaving a border
    // inside the page, which ends at 52 both ways.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(16 + col * 9, 29 + row * 7, 5, 4));
}

// A document with a stamp: transaction templates.
void stampedForm(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(14, 10, 30, 40), 3, 3);
    p.setPen(stroke(tint, 2));
    for (double y = 18; y <= 36; y += 6)
        p.drawLine(QPointF(19, y), QPointF(39, y));
    // The stamp is white on a white form, so it needs this darker outline to be seen. Its fill
    // also hides the part of the form's edge that lies beneath it. The knob comes last and covers
    // the upper end of the stem.
    p.setPen(QPen(tint.darker(130), 1.5));
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(34, 36, 18, 8), 2, 2);
    p.drawRect(QRectF(40, 28, 6, 8));
    p.drawEllipse(QRectF(38, 22, 10, 8));
}

// A funnel: import rules.
void funnel(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath path;
    path.moveTo(10, 14);
    path.lineTo(54, 14);
    path.lineTo(37, 33);
    path.lineTo(37, 50);
    path.lineTo(27, 44);
    path.lineTo(27, 33);
    path.closeSubpath();
    p.drawPath(path);
}

// Two arrows in a circle: sync settings.
void syncArrows(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(stroke(kWhite, 4.5));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(15, 15, 34, 34);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // two arcs run from 20 to 160 and from 200 to 340 degrees, leaving a gap of 40 degrees on
    // either side for the arrow heads.
    p.drawArc(ring, 20 * 16, 140 * 16);
    p.drawArc(ring, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath head;
    head.moveTo(10, 30);
    head.lineTo(22, 30);
    head.lineTo(16, 38);
    head.closeSubpath();
    p.drawPath(head);
    // Reuses the left head for the right side by a half turn about the badge's centre: the
    // transform sends (x, y) to (64 - x, 64 - y), so the tip at (16, 38) lands on (48, 26) and
    // points up instead of down.
    p.drawPath(QTransform().translate(64, 64).rotate(180).map(head));
}

// The outline shared by the plain house and the mortgage glyph, so a change shows in the asset,
// home and mortgage pictures. It is symmetrical about x = 32, with walls from 16 to 48 and eaves
// from 10 to 54.
QPainterPath housePath()
{
    QPainterPath house;
    house.moveTo(32, 10);
    house.lineTo(54, 30);
    house.lineTo(48, 30);
    house.lineTo(48, 52);
    house.lineTo(16, 52);
    house.lineTo(16, 30);
    house.lineTo(10, 30);
    house.closeSubpath();
    return house;
}

// Used on a tile for assets and on a disc for the home category, so it has to fit the narrower
// disc. Its furthest corners, (16, 52) and (48, 52), are about 25.6 from the centre, within the
// disc's radius of 28.
void house(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(housePath());
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(27, 37, 10, 15), 1.5, 1.5);
    p.drawRect(QRectF(20, 34, 5, 5));
    p.drawRect(QRectF(39, 34, 5, 5));
}

void downDocument(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath sheet;
    sheet.moveTo(16, 10);
    sheet.lineTo(40, 10);
    sheet.lineTo(48, 18);
    sheet.lineTo(48, 54);
    sheet.lineTo(16, 54);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setPen(stroke(tint, 2));
    p.drawLine(QPointF(21, 20), QPointF(35, 20));
    p.setPen(stroke(tint, 3.5));
    // The shaft and both barbs end at the same point, (32, 45), where their round caps merge into
    // one tip. All three must move together.
    p.drawLine(QPointF(32, 26), QPointF(32, 45));
    p.drawLine(QPointF(25, 38), QPointF(32, 45));
    p.drawLine(QPointF(39, 38), QPointF(32, 45));
}

void banknote(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    // The note behind is painted first in a slightly grey white, 4 to the right and 6 above the
    // front one. Without the shade the two would merge into a single shape.
    p.setBrush(kWhite.darker(112));
    p.drawRoundedRect(QRectF(13, 16, 42, 24), 3, 3);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(9, 22, 42, 24), 3, 3);
    p.setBrush(tint);
    p.drawEllipse(QRectF(24, 28, 12, 12));
    p.drawEllipse(QRectF(13, 32, 4, 4));
    p.drawEllipse(QRectF(43, 32, 4, 4));
    // The white circle is centred on (30, 34) like the tint circle below it, so a ring 3.5 wide is
    // left.
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(27.5, 31.5, 5, 5));
}

void coinStack(QPainter &p, const QColor &tint)
{
    // Runs from the bottom coin up, from y = 41 to y = 20. Coins are 10 high but 7 apart, so each
    // later one covers the top 3 points of the coin under it; counting the other way would turn
    // the overlap upside down.
    for (int i = 3; i >= 0; --i) {
        const double y = 20 + i * 7;
        p.setPen(QPen(tint.darker(130), 1.2));
        p.setBrush(kWhite);
        p.drawRoundedRect(QRectF(12, y, 26, 10), 5, 5);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(36, 12, 18, 18));
    p.setPen(stroke(tint, 2));
    p.drawLine(QPointF(41, 26), QPointF(49, 16));
    p.drawEllipse(QRectF(40, 16, 3, 3));
    p.drawEllipse(QRectF(47, 23, 3, 3));
}

void gauge(QPainter &p, const QColor &tint)
{
    p.setPen(stroke(kWhite, 7));
    p.setBrush(Qt::NoBrush);
    // A negative span goes clockwise, so from 180 degrees this passes over the top to 0 and gives
    // the upper half circle.
    p.drawArc(QRectF(12, 16, 40, 40), 180 * 16, -180 * 16);
    p.setPen(stroke(tint.darker(125), 7));
    // Repaints the last 45 degrees of the dial, at the right-hand end, in the dark tint. It has to
    // follow the white arc it lies on.
    p.drawArc(QRectF(12, 16, 40, 40), 45 * 16, -45 * 16);
    p.setPen(stroke(kWhite, 3));
    // The needle starts from (32, 36), the centre of the arcs' box and also of the hub painted
    // next.
    p.drawLine(QPointF(32, 36), QPointF(43, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(28, 32, 8, 8));
    p.setPen(stroke(kWhite, 2));
    p.drawLine(QPointF(14, 44), QPointF(50, 44));
}

void envelope(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(10, 20, 44, 30), 3, 3);
    p.setPen(stroke(tint, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath flap(QPointF(11, 22));
    flap.lineTo(32, 37);
    flap.lineTo(53, 22);
    p.drawPath(flap);
    p.setPen(Qt::NoPen);
    // The coin keeps its own gold whatever the badge colour is, unlike the marks made with the
    // tint.
    p.setBrush(QColor(246, 196, 66));
    p.drawEllipse(QRectF(38, 9, 16, 16));
    p.setPen(stroke(QColor(196, 140, 20), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(41, 12, 10, 10));
}

// Category glyphs.
void briefcase(QPainter &p, const QColor &tint)
{
    p.setPen(stroke(kWhite, 3));
    p.setBrush(Qt::NoBrush);
    // The handle is drawn before the body, which begins at y = 22 and hides the handle's lower
    // edge at 24.
    p.drawRoundedRect(QRectF(25, 15, 14, 9), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(13, 22, 38, 26), 4, 4);
    p.setBrush(tint);
    p.drawRect(QRectF(13, 32, 38, 2));
    p.drawRoundedRect(QRectF(29, 30, 6, 6), 1, 1);
}

void percent(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(stroke(kWhite, 4));
    p.setBrush(Qt::NoBrush);
    // The rings, centred on (21, 21) and (43, 43), and the slanted line are placed so that the
    // sign balances about the badge's centre (32, 32).
    p.drawEllipse(QRectF(16, 16, 10, 10));
    p.drawEllipse(QRectF(38, 38, 10, 10));
    p.drawLine(QPointF(44, 18), QPointF(20, 46));
}

void giftBox(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRect(QRectF(15, 30, 34, 20));
    p.drawRect(QRectF(12, 23, 40, 8));
    p.setBrush(tint);
    // The ribbon runs in one piece from the top of the lid at 23 to the foot of the box at 50, so
    // it must be painted after both.
    p.drawRect(QRectF(30, 23, 4, 27));
    p.setPen(stroke(kWhite, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(21, 13, 10, 9));
    p.drawEllipse(QRectF(33, 13, 10, 9));
}

void car(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath body;
    body.moveTo(10, 40);
    body.lineTo(10, 33);
    body.lineTo(17, 31);
    body.lineTo(23, 21);
    body.lineTo(41, 21);
    body.lineTo(48, 31);
    body.lineTo(54, 33);
    body.lineTo(54, 40);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(tint);
    p.drawRect(QRectF(25, 24, 7, 7));
    p.drawRect(QRectF(34, 24, 6, 7));
    // The wheels are white like the body they overlap, so the tint outline is what separates them
    // from it.
    p.setPen(QPen(tint, 2.5));
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(15, 35, 11, 11));
    p.drawEllipse(QRectF(38, 35, 11, 11));
}

void bank(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath roof;
    roof.moveTo(32, 11);
    roof.lineTo(53, 23);
    roof.lineTo(11, 23);
    roof.closeSubpath();
    p.drawPath(roof);
    // Four columns at x = 15, 25, 35 and 45. They stop 3 short of the roof and 2 short of the
    // base, and the disc showing in those strips keeps the white parts distinct.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(15 + i * 10, 26, 5, 18));
    p.drawRect(QRectF(11, 46, 42, 5));
}

void shirt(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath path;
    path.moveTo(25, 13);
    path.lineTo(11, 20);
    path.lineTo(15, 31);
    path.lineTo(21, 29);
    path.lineTo(21, 52);
    path.lineTo(43, 52);
    path.lineTo(43, 29);
    path.lineTo(49, 31);
    path.lineTo(53, 20);
    path.lineTo(39, 13);
    // Curves back from the right shoulder to the left to form the neckline. The control points at
    // y = 19 pull it down to 17.5 in the middle.
    path.cubicTo(37, 19, 27, 19, 25, 13);
    path.closeSubpath();
    p.drawPath(path);
    Q_UNUSED(tint);
}

void forkAndKnife(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(stroke(kWhite, 3));
    for (double x : {20.0, 25.0, 30.0})
        p.drawLine(QPointF(x, 12), QPointF(x, 24));
    p.setBrush(Qt::NoBrush);
    // The curve starts and ends at the feet of the outer tines, (20, 24) and (30, 24), and dips to
    // y = 28.5, where the handle takes over at 29.
    QPainterPath cup(QPointF(20, 24));
    cup.cubicTo(20, 30, 30, 30, 30, 24);
    p.drawPath(cup);
    p.setPen(stroke(kWhite, 4));
    p.drawLine(QPointF(25, 29), QPointF(25, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath blade(QPointF(40, 12));
    blade.cubicTo(48, 16, 47, 30, 44, 33);
    blade.lineTo(40, 33);
    blade.closeSubpath();
    p.drawPath(blade);
    p.setPen(stroke(kWhite, 4));
    // The knife's handle begins at y = 31, a little inside the blade that ends at 33, so no gap
    // shows between them.
    p.drawLine(QPointF(42, 31), QPointF(42, 52));
}

void cart(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(stroke(kWhite, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath frame(QPointF(9, 15));
    frame.lineTo(16, 15);
    frame.lineTo(22, 40);
    frame.lineTo(47, 40);
    p.drawPath(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath basket;
    basket.moveTo(17, 20);
    basket.lineTo(53, 20);
    basket.lineTo(48, 35);
    basket.lineTo(21, 35);
    basket.closeSubpath();
    p.drawPath(basket);
    p.drawEllipse(QRectF(20, 43, 8, 8));
    p.drawEllipse(QRectF(40, 43, 8, 8));
}

void medicalCross(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(26, 12, 12, 40), 2, 2);
    p.drawRoundedRect(QRectF(12, 26, 40, 12), 2, 2);
}

void lightBulb(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath bulb;
    bulb.addEllipse(QRectF(19, 9, 26, 26));
    QPainterPath neck;
    neck.moveTo(23, 30);
    neck.lineTo(41, 30);
    neck.lineTo(38, 41);
    neck.lineTo(26, 41);
    neck.closeSubpath();
    // Uniting the two gives a single outline. Merely adding both to one path would leave their
    // overlap empty under the default odd-even fill rule.
    p.drawPath(bulb.united(neck));
    p.drawRoundedRect(QRectF(26, 43, 12, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(28, 49, 8, 4), 1.5, 1.5);
    p.setPen(stroke(tint, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath filament(QPointF(27, 30));
    filament.lineTo(29, 22);
    filament.lineTo(32, 28);
    filament.lineTo(35, 22);
    filament.lineTo(37, 30);
    p.drawPath(filament);
}

void pieSlice(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // Three quarters of a pie, counter-clockwise from twelve o'clock, leaving the upper right
    // quarter out. The next call draws that quarter in an equal box moved 4 right and 4 up, so it
    // looks pulled out.
    p.drawPie(QRectF(11, 14, 38, 38), 90 * 16, 270 * 16);
    p.drawPie(QRectF(15, 10, 38, 38), 0, 90 * 16);
    Q_UNUSED(tint);
}

void plusRing(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(stroke(kWhite, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(14, 14, 36, 36));
    p.drawLine(QPointF(32, 22), QPointF(32, 42));
    p.drawLine(QPointF(22, 32), QPointF(42, 32));
}

void heart(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // The outline starts and ends at the bottom point. Its right half repeats the left with x
    // replaced by 64 - x (12 and 52, 8 and 56, 17 and 47), so both must be edited in pairs to stay
    // even.
    QPainterPath path(QPointF(32, 51));
    path.cubicTo(12, 38, 8, 24, 17, 17);
    path.cubicTo(24, 12, 30, 16, 32, 22);
    path.cubicTo(34, 16, 40, 12, 47, 17);
    path.cubicTo(56, 24, 52, 38, 32, 51);
    p.drawPath(path);
}

void mortarboard(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath board;
    board.moveTo(32, 14);
    board.lineTo(56, 25);
    board.lineTo(32, 36);
    board.lineTo(8, 25);
    board.closeSubpath();
    p.drawPath(board);
    p.drawRoundedRect(QRectF(20, 31, 24, 14), 4, 4);
    p.setBrush(tint);
    // The cap and the board are both white and overlap. This tint band parts them: it is 2.5 deep
    // and follows the board's lower edges, starting 1.5 above them and ending 1 below. It must
    // come after both shapes.
    QPainterPath gap;
    gap.moveTo(20, 29);
    gap.lineTo(32, 34.5);
    gap.lineTo(44, 29);
    gap.lineTo(44, 31.5);
    gap.lineTo(32, 37);
    gap.lineTo(20, 31.5);
    gap.closeSubpath();
    p.drawPath(gap);
    p.setPen(stroke(kWhite, 2));
    p.drawLine(QPointF(50, 28), QPointF(50, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(47.5, 43, 5, 5));
}

void ticket(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath path;
    path.addRoundedRect(QRectF(9, 20, 46, 24), 3, 3);
    QPainterPath notches;
    // These circles are given by centre and radii, with centres on the ticket's left and right
    // edges (9 and 9 + 46), so half of each bites into it. Subtracting really removes the white,
    // and the badge's own shading shows there instead of the flat tint.
    notches.addEllipse(QPointF(9, 32), 5, 5);
    notches.addEllipse(QPointF(55, 32), 5, 5);
    p.drawPath(path.subtracted(notches));
    p.setPen(QPen(tint, 2, Qt::DotLine));
    p.drawLine(QPointF(40, 22), QPointF(40, 42));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawPath(starPath(QPointF(25, 32), 7, 3));
}

QPainterPath shieldPath()
{
    QPainterPath shield(QPointF(32, 10));
    shield.lineTo(50, 16);
    shield.cubicTo(50, 34, 44, 45, 32, 53);
    // Mirrors the curve before it about x = 32 (50 and 14, 44 and 20), so the two sides have to be
    // changed together.
    shield.cubicTo(20, 45, 14, 34, 14, 16);
    shield.closeSubpath();
    return shield;
}

void shield(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(shieldPath());
    p.setPen(stroke(tint, 3.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick(QPointF(23, 31));
    tick.lineTo(30, 38);
    tick.lineTo(42, 24);
    p.drawPath(tick);
}

void mortgage(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(housePath());
    p.setPen(stroke(tint, 2.5));
    p.setBrush(Qt::NoBrush);
    // A percent sign on the front of the house. The rings are centred on (26, 35) and (38, 45),
    // and the line's midpoint, (32, 40), lies halfway between them.
    p.drawEllipse(QRectF(23, 32, 6, 6));
    p.drawEllipse(QRectF(35, 42, 6, 6));
    p.drawLine(QPointF(39, 32), QPointF(25, 48));
}

void receipt(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath paper(QPointF(16, 10));
    paper.lineTo(48, 10);
    paper.lineTo(48, 52);
    // Cuts the torn lower edge from right to left: (46, 48), (42, 52), (38, 48) and so on to (18,
    // 52). Even steps go up to 48 and odd ones back down to 52, and the line after the loop
    // finishes the edge at x = 16.
    for (int i = 0; i < 8; ++i)
        paper.lineTo(48 - 2 - i * 4, i % 2 ? 52 : 48);
    paper.lineTo(16, 52);
    paper.closeSubpath();
    p.drawPath(paper);
    p.setPen(stroke(tint, 2));
    for (double y = 18; y <= 38; y += 6)
        p.drawLine(QPointF(21, y), QPointF(y == 38 ? 33 : 43, y));
    p.setPen(stroke(tint, 2.5));
    p.drawLine(QPointF(37, 38), QPointF(43, 38));
}

void airplane(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.save();
    // Moves the origin to the badge's centre so that the aircraft can be described upright and
    // symmetrically, nose at negative y. A positive angle turns clockwise on screen, which takes
    // the nose from (0, -22) to about (47.6, 16.4), the upper right.
    p.translate(32, 32);
    p.rotate(45);
    QPainterPath plane;
    plane.addRoundedRect(QRectF(-3.5, -22, 7, 42), 3.5, 3.5);
    QPainterPath wing;
    wing.moveTo(-2, -6);
    wing.lineTo(-21, 4);
    wing.lineTo(-21, 8);
    wing.lineTo(21, 8);
    wing.lineTo(21, 4);
    wing.lineTo(2, -6);
    wing.closeSubpath();
    QPainterPath tail;
    tail.moveTo(-1.5, 13);
    tail.lineTo(-9, 19);
    tail.lineTo(-9, 22);
    tail.lineTo(9, 22);
    tail.lineTo(9, 19);
    tail.lineTo(1.5, 13);
    tail.closeSubpath();
    // The fuselage, wing and tail overlap, so they are united into one outline and filled once.
    p.drawPath(plane.united(wing).united(tail));
    p.restore();
}

void megaphone(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    QPainterPath horn;
    horn.moveTo(14, 27);
    horn.lineTo(42, 14);
    horn.lineTo(42, 46);
    horn.lineTo(14, 37);
    horn.closeSubpath();
    p.drawPath(horn);
    p.drawRoundedRect(QRectF(9, 26, 7, 12), 2, 2);
    p.drawRoundedRect(QRectF(19, 37, 7, 14), 2, 2);
    p.setPen(stroke(kWhite, 2.5));
    p.drawLine(QPointF(47, 24), QPointF(53, 21));
    p.drawLine(QPointF(48, 31), QPointF(55, 31));
    p.drawLine(QPointF(47, 38), QPointF(53, 41));
    Q_UNUSED(tint);
}

void suitcase(QPainter &p, const QColor &tint)
{
    p.setPen(stroke(kWhite, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(26, 10, 12, 8), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // The case begins at y = 17 and covers the lower edge of the handle, which ends at 18, so the
    // handle seems to grow out of it.
    p.drawRoundedRect(QRectF(17, 17, 30, 32), 4, 4);
    p.drawEllipse(QRectF(20, 49, 5, 5));
    p.drawEllipse(QRectF(39, 49, 5, 5));
    p.setBrush(tint);
    p.drawRect(QRectF(24, 20, 3, 26));
    p.drawRect(QRectF(37, 20, 3, 26));
}

void wrench(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.save();
    p.translate(32, 32);
    // Turns the upright tool anticlockwise, which carries the head from (0, -14) to about (22,
    // 22), towards the upper left.
    p.rotate(-45);
    QPainterPath tool;
    tool.addRoundedRect(QRectF(-4, -8, 8, 30), 4, 4);
    tool.addEllipse(QPointF(0, -14), 11, 11);
    QPainterPath jaw;
    // The slot is as wide as the handle and reaches from above the head down to the head's centre
    // at y = -14. Starting outside the head, whose top is at -25, makes the jaw open at the end.
    jaw.addRect(QRectF(-4, -28, 8, 14));
    p.drawPath(tool.simplified().subtracted(jaw));
    p.restore();
    Q_UNUSED(tint);
}

void scales(QPainter &p, const QColor &tint)
{
    Q_UNUSED(tint);
    p.setPen(stroke(kWhite, 3));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(32, 12), QPointF(32, 48));
    p.drawLine(QPointF(14, 18), QPointF(50, 18));
    p.drawLine(QPointF(22, 52), QPointF(42, 52));
    p.setPen(stroke(kWhite, 1.5));
    p.drawLine(QPointF(16, 18), QPointF(10, 34));
    p.drawLine(QPointF(16, 18), QPointF(22, 34));
    p.drawLine(QPointF(48, 18), QPointF(42, 34));
    p.drawLine(QPointF(48, 18), QPointF(54, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // A chord from 0 through -180 degrees runs clockwise under the box's centre and gives a half
    // disc with its flat side up at y = 33. The strings end at 34, so they run just into the pan.
    p.drawChord(QRectF(9, 26, 14, 14), 0, -180 * 16);
    p.drawChord(QRectF(41, 26, 14, 14), 0, -180 * 16);
}

void pencil(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.save();
    p.translate(32, 32);
    // The pencil is described pointing down. The clockwise turn moves its tip from (0, 22) to
    // about (16, 48), the lower left.
    p.rotate(45);
    p.setBrush(kWhite);
    p.drawRect(QRectF(-5, -20, 10, 30));
    QPainterPath tip(QPointF(-5, 10));
    tip.lineTo(5, 10);
    tip.lineTo(0, 22);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(tint);
    p.drawRect(QRectF(-5, -15, 10, 2.5));
    // The lead starts at y = 18, where the wooden tip is about 1.67 to either side of the middle,
    // so 1.7 keeps its edges in line with the tip's slopes.
    QPainterPath lead(QPointF(-1.7, 18));
    lead.lineTo(1.7, 18);
    lead.lineTo(0, 22);
    lead.closeSubpath();
    p.drawPath(lead);
    p.restore();
}

void officeBuilding(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRect(QRectF(18, 10, 28, 43));
    p.setBrush(tint);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(22 + col * 8, 14 + row * 8, 4, 4));
    // The door sits below the last row of windows, which ends at y = 42, and reaches the foot of
    // the building at 45 + 8 = 53.
    p.drawRect(QRectF(28, 45, 8, 8));
}

// --- the plain folder of account groups -------------------------------------------

QImage paintFolder()
{
    // Unlike the badges, this picture has no tile or disc beneath it, so it brings its own blues
    // and outline. It is built in three layers: back, paper, front.
    QImage image = canvas(QSize(64, 64));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back(92, 146, 210);
    const QColor front(122, 174, 232);
    p.setPen(QPen(back.darker(130), 1.2));
    p.setBrush(back);
    p.drawPath(folderPath(QRectF(6, 12, 52, 42)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    // The paper reaches down to y = 42, but the front painted later begins at 26, so a strip 4
    // high is all that stays visible. The back still shows above it, as its body starts at about y
    // = 19.6.
    p.drawRect(QRectF(10, 22, 44, 20));
    // Both points have the same x, so the shading runs straight down, and it covers exactly the
    // height of the front, 26 to 54.
    QLinearGradient fill(QPointF(0, 26), QPointF(0, 54));
    fill.setColorAt(0, front.lighter(110));
    fill.setColorAt(1, front.darker(110));
    p.setPen(QPen(back.darker(130), 1.2));
    p.setBrush(fill);
    QPainterPath lid;
    lid.moveTo(6, 26);
    lid.lineTo(58, 26);
    lid.lineTo(58, 54);
    lid.lineTo(6, 54);
    lid.closeSubpath();
    p.drawPath(lid);
    return image;
}

// --- reports: a chart on a sheet ----------------------------------------------------

const QColor kChart[] = {QColor(52, 120, 198), QColor(230, 126, 34), QColor(46, 160, 90), QColor(192, 57, 43),
                         QColor(142, 68, 173), QColor(241, 196, 15)};

using Chart = std::function<void(QPainter &, const QRectF &area)>;

// Draws four fixed slices in the largest square that fits the middle of the area. With exploded
// set, the first slice is moved outwards by 6% of the square's side.
void pie(QPainter &p, const QRectF &area, bool exploded)
{
    const double side = std::min(area.width(), area.height());
    QRectF disc(0, 0, side, side);
    disc.moveCenter(area.center());
    // The spans are in degrees and add up to 360 (130 + 90 + 80 + 60). Any change must keep that
    // sum, or the pie will show a gap or an overlap.
    const int spans[] = {130, 90, 80, 60};
    int start = 90 * 16;
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(kWhite, side / 40));
        p.setBrush(kChart[i]);
        QRectF r = disc;
        if (exploded && i == 0) {
            // The direction of the shift is the middle of the slice, turned from sixteenths of a
            // degree into radians. The first slice runs from 90 to 220 degrees, so its middle is
            // 155 and it moves left and slightly up. The vertical part is negated because angles
            // count upwards while y grows downwards.
            const double mid = (start / 16.0 + spans[i] / 2.0) * M_PI / 180;
            r.translate(side * 0.06 * std::cos(mid), -side * 0.06 * std::sin(mid));
        }
        p.drawPie(r, start, spans[i] * 16);
        start += spans[i] * 16;
    }
}

void donut(QPainter &p, const QRectF &area)
{
    pie(p, area, false);
    // The hole is half as wide as the pie. It is white paint over the slices, so it looks like a
    // hole because the sheet behind is white too.
    const double side = std::min(area.width(), area.height()) * 0.5;
    QRectF hole(0, 0, side, side);
    hole.moveCenter(area.center());
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(hole);
}

// Values are fractions of the area's height, or of its width when horizontal, so 1 fills it and
// more would run out of it. An empty list draws nothing. Paired gives alternating colours, green
// for even positions and orange for odd, but does not change the spacing.
void bars(QPainter &p, const QRectF &area, const QList<double> &values, bool paired, bool horizontal = false)
{
    const int n = int(values.size());
    // Each bar takes the middle 70% of its slot. With an area 60 wide and four values a slot is
    // 15, so the second bar starts at 15 + 2.25 and is 10.5 wide.
    const double slot = (horizontal ? area.height() : area.width()) / n;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        p.setBrush(paired ? kChart[i % 2 ? 1 : 2] : kChart[0]);
        const double v = values[i];
        if (horizontal)
            p.drawRect(QRectF(area.left(), area.top() + i * slot + slot * 0.15, area.width() * v, slot * 0.7));
        else
            p.drawRect(QRectF(area.left() + i * slot + slot * 0.15, area.bottom() - area.height() * v, slot * 0.7,
                              area.height() * v));
    }
}

// Spreads the values from the left edge to the right edge, as fractions of the height measured
// from the bottom. Five values land at 0, 1/4, 1/2, 3/4 and 1 of the width. It needs at least two
// values, since the step divides by their count less one.
QPainterPath polyline(const QRectF &area, const QList<double> &values)
{
    QPainterPath path;
    for (int i = 0; i < values.size(); ++i) {
        const QPointF point(area.left() + area.width() * i / (values.size() - 1),
                            area.bottom() - area.height() * values[i]);
        i ? path.lineTo(point) : path.moveTo(point);
    }
    return path;
}

void line(QPainter &p, const QRectF &area, const QList<double> &values, const QColor &colour, bool dots)
{
    // The width follows the area but never drops below 1.5, so the line stays visible on the small
    // icon. An area 36.7 wide gives about 1.7, and one 93.8 wide about 4.3.
    const double width = std::max(1.5, area.width() / 22);
    p.setPen(stroke(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(polyline(area, values));
    if (!dots)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The dots work out their positions with the same formula as polyline, so a change to either
    // has to be made in both or the dots will leave the line.
    for (int i = 0; i < values.size(); ++i)
        p.drawEllipse(QPointF(area.left() + area.width() * i / (values.size() - 1),
                              area.bottom() - area.height() * values[i]),
                      width * 1.2, width * 1.2);
}

// The charts that have axes call this first, so that their bars and lines are painted over it.
void axes(QPainter &p, const QRectF &area)
{
    p.setPen(stroke(QColor(120, 120, 120), std::max(1.0, area.width() / 40)));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
}

void tableLines(QPainter &p, const QRectF &area, int rows, bool bullets)
{
    const double h = area.height() / rows;
    for (int i = 0; i < rows; ++i) {
        // Rows are placed by their middle: with five rows the first line is at a tenth of the
        // height and the last at nine tenths.
        const double y = area.top() + h * (i + 0.5);
        double x = area.left();
        if (bullets) {
            p.setPen(Qt::NoPen);
            // The remainder matches the six chart colours, so more than six rows would start the
            // colours again and not read past the array.
            p.setBrush(kChart[i % 6]);
            p.drawEllipse(QPointF(x + h * 0.3, y), h * 0.28, h * 0.28);
            x += h * 0.8;
        }
        p.setPen(stroke(QColor(110, 110, 110), std::max(1.2, h * 0.28)));
        // The remainder gives the rows uneven lengths that come out the same on every run: 0.55,
        // 0.65, 0.75, 0.55 and 0.65 of the width for five rows. The longest stops short of the
        // second column, which begins at 0.8. The end is measured from the area's left, so a
        // bullet shortens the line without pushing it right.
        p.drawLine(QPointF(x, y), QPointF(area.left() + area.width() * (0.55 + 0.1 * ((i * 7) % 3)), y));
        p.setPen(stroke(kChart[0], std::max(1.2, h * 0.28)));
        p.drawLine(QPointF(area.right() - area.width() * 0.2, y), QPointF(area.right(), y));
    }
}

// Pairs a file name with the function that draws the chart. Every chart is painted at two sizes,
// so it must derive its positions and widths from the area it is given and not use fixed
// coordinates.
struct ReportDrawing
{
    const char *name;
    Chart chart;
};

// The numbers in these entries are fixed fractions that give a chart its shape. Within an entry
// the calls run from back to front, so what comes later covers what came before.
const ReportDrawing kReports[] = {
    {"report_income_expense", [](QPainter &p, const QRectF &a) { pie(p, a, false); }},
    {"report_income_expense_over_time",
     [](QPainter &p, const QRectF &a) { axes(p, a); bars(p, a, {0.7, 0.5, 0.8, 0.6, 0.9, 0.55}, true); }},
    {"report_capital_gains",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         bars(p, a, {0.3, 0.45, 0.4, 0.6}, false);
         // The line runs from edge to edge while the bars sit inside their slots, so with four
         // values the points fall at 0, 1/3, 2/3 and 1 of the width and not over the middles of
         // the bars.
         line(p, a, {0.35, 0.5, 0.55, 0.85}, kChart[2], true);
     }},
    {"report_net_worth",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         QPainterPath area = polyline(a, {0.3, 0.4, 0.38, 0.55, 0.7, 0.8});
         // The curve ends at the right edge, so the outline goes to the bottom right corner first
         // and then to the left. The other order would make it cross itself.
         area.lineTo(a.bottomRight());
         area.lineTo(a.bottomLeft());
         area.closeSubpath();
         p.setPen(Qt::NoPen);
         p.setBrush(kChart[2].lighter(130));
         p.drawPath(area);
         // Draws the dark edge over the filled area. The values repeat those of the filled outline
         // and must stay equal to them.
         line(p, a, {0.3, 0.4, 0.38, 0.55, 0.7, 0.8}, kChart[2], false);
     }},
    {"report_return_on_investment",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         line(p, a, {0.2, 0.35, 0.3, 0.5, 0.75}, kChart[4], true);
         const double s = a.width() / 5;
         p.setPen(stroke(kChart[1], s / 3));
         p.setBrush(Qt::NoBrush);
         // The centre of a percent sign in the upper right. The sign reaches one unit s, a fifth
         // of the chart's width, to either side, so it ends half a unit inside the right edge.
         const QPointF c(a.right() - s * 1.5, a.top() + s * 2.6);
         p.drawEllipse(QRectF(c.x() - s, c.y() - s, s * 0.7, s * 0.7));
         p.drawEllipse(QRectF(c.x() + s * 0.3, c.y() + s * 0.3, s * 0.7, s * 0.7));
         p.drawLine(QPointF(c.x() + s * 0.9, c.y() - s * 0.9), QPointF(c.x() - s * 0.9, c.y() + s * 0.9));
     }},
    {"report_investment_summary", [](QPainter &p, const QRectF &a) { donut(p, a); }},
    {"report_payee_summary",
     [](QPainter &p, const QRectF &a) { bars(p, a, {0.9, 0.7, 0.55, 0.4, 0.25}, false, true); }},
    {"report_budget_summary",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         bars(p, a, {0.6, 0.85, 0.5, 0.7}, false);
         p.setPen(QPen(kChart[3], std::max(1.5, a.width() / 25), Qt::DashLine));
         // The dashed line lies at 0.7 of the height, so the bar of 0.85 passes it, the last one
         // just reaches it, and the other two stay below.
         p.drawLine(QPointF(a.left(), a.bottom() - a.height() * 0.7), QPointF(a.right(), a.bottom() - a.height() * 0.7));
     }},
    {"report_debt_liability",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         p.setPen(Qt::NoPen);
         const double values[] = {0.9, 0.72, 0.55, 0.4, 0.22};
         // The divisor and the loop's limit are both the number of values above, so adding a bar
         // means changing all three. The margins of 0.15 and 0.7 are those of bars(), which has no
         // way to choose this red.
         const double slot = a.width() / 5;
         for (int i = 0; i < 5; ++i) {
             p.setBrush(kChart[3]);
             p.drawRect(QRectF(a.left() + i * slot + slot * 0.15, a.bottom() - a.height() * values[i], slot * 0.7,
                               a.height() * values[i]));
         }
     }},
    {"report_tax",
     [](QPainter &p, const QRectF &a) {
         const double h = a.height() / 4;
         for (int i = 0; i < 4; ++i) {
             const QRectF box(a.left(), a.top() + i * h + h * 0.2, h * 0.6, h * 0.6);
             p.setPen(QPen(QColor(110, 110, 110), std::max(1.0, h * 0.1)));
             p.setBrush(kWhite);
             p.drawRect(box);
             // The third of the four boxes is left without a tick.
             if (i != 2) {
                 p.setPen(stroke(kChart[2], std::max(1.2, h * 0.16)));
                 QPainterPath tick(QPointF(box.left() + box.width() * 0.2, box.center().y()));
                 tick.lineTo(box.left() + box.width() * 0.45, box.bottom() - box.height() * 0.2);
                 tick.lineTo(box.right() - box.width() * 0.1, box.top() + box.height() * 0.1);
                 p.setBrush(Qt::NoBrush);
                 p.drawPath(tick);
             }
             p.setPen(stroke(QColor(110, 110, 110), std::max(1.2, h * 0.22)));
             p.drawLine(QPointF(a.left() + h, box.center().y()), QPointF(a.right(), box.center().y()));
         }
     }},
    {"report_business",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         bars(p, a, {0.45, 0.6, 0.5, 0.8}, true);
         line(p, a, {0.3, 0.45, 0.55, 0.7}, kChart[4], false);
     }},
    {"report_summary", [](QPainter &p, const QRectF &a) { tableLines(p, a, 5, false); }},
    {"report_portfolio_summary", [](QPainter &p, const QRectF &a) { pie(p, a, true); }},
    {"report_expense_timeline",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         line(p, a, {0.4, 0.6, 0.35, 0.7, 0.5, 0.8}, kChart[1], true);
     }},
    {"report_category_detail", [](QPainter &p, const QRectF &a) { tableLines(p, a, 5, true); }},
    {"report_forecast",
     [](QPainter &p, const QRectF &a) {
         axes(p, a);
         // The known part takes the left 55% of the width. Its last value, 0.55 of the height, is
         // also where the dotted line starts, so the two join; change one and the other must
         // follow.
         const QRectF past(a.left(), a.top(), a.width() * 0.55, a.height());
         line(p, past, {0.3, 0.45, 0.4, 0.55}, kChart[0], false);
         QPen dashed = stroke(kChart[0], std::max(1.5, a.width() / 22));
         dashed.setStyle(Qt::DotLine);
         p.setPen(dashed);
         p.drawLine(QPointF(past.right(), a.bottom() - a.height() * 0.55), QPointF(a.right(), a.top() + a.height() * 0.1));
     }},
};

void drawSheet(QPainter &p, const QRectF &sheet)
{
    // The folded corner is 18% of the shorter side: 9.72 for the 54 by 54 sheet of an icon, 17.64
    // for the 138 by 98 sheet of a thumbnail.
    const double fold = std::min(sheet.width(), sheet.height()) * 0.18;
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is the page's own outline moved by 1.5 and painted faintly before the page, so it
    // shows along the right and lower edges.
    p.drawPath(page.translated(1.5, 1.5));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(kWhite);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(225, 225, 225));
    // The fold is filled after the page, in the corner that the page's outline cuts off. It still
    // uses the grey pen set for the page, which gives it the same edge.
    p.drawPath(corner);
}

QImage paintReport(const Chart &chart, QSize size)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double margin = size.width() / 16.0;
    // The extra 2 taken off the width and height leaves room on the right and below for the
    // shadow. At 64 by 64 the margin is 4 and the sheet 54 by 54; at 160 by 120 they are 10 and
    // 138 by 98.
    const QRectF sheet(margin, margin, size.width() - 2 * margin - 2, size.height() - 2 * margin - 2);
    drawSheet(p, sheet);
    const double inset = sheet.width() * 0.16;
    // The top inset is larger so that the chart starts below the folded corner: 10.4 against a
    // fold of 9.72 on the icon, and 26.5 against 17.64 on the thumbnail.
    chart(p, sheet.adjusted(inset, inset * 1.2, -inset, -inset));
    return image;
}

struct BadgeDrawing
{
    // Becomes the file name, without the suffix, so renaming an entry renames the picture it
    // writes.
    const char *name;
    bool disc;
    QColor colour;
    // A plain function pointer is enough because glyphs carry no state; it turns into a Glyph when
    // passed to paintBadge. It must not be null, as calling an empty std::function throws.
    void (*glyph)(QPainter &, const QColor &);
};

// One PNG is written per entry. A glyph may serve several entries under different colours or
// shapes: briefcase stands for both salary and business income, and banknote for a cash tile and a
// wages disc.
const BadgeDrawing kBadges[] = {
    // Account types.
    {"checking", false, QColor(47, 111, 176), cheque},
    {"savings", false, QColor(58, 154, 91), piggyBank},
    {"credit_card", false, QColor(123, 79, 166), creditCard},
    {"account", false, QColor(91, 107, 125), ledger},
    {"investments", false, QColor(20, 133, 127), risingChart},
    {"smart_account", false, QColor(138, 82, 201), smartFolder},
    {"categories", false, QColor(217, 130, 43), taggedFolder},
    // The lists of the Manage section.
    {"manage_transaction_templates", false, QColor(84, 110, 122), stampedForm},
    {"manage_scheduled_transactions", false, QColor(211, 84, 0), calendarPage},
    {"manage_import_rules", false, QColor(0, 121, 107), funnel},
    {"manage_sync_settings", false, QColor(63, 81, 181), syncArrows},
    {"asset", false, QColor(160, 103, 58), house},
    {"liability", false, QColor(192, 57, 43), downDocument},
    {"cash_account", false, QColor(46, 125, 50), banknote},
    {"money_market", false, QColor(57, 73, 171), coinStack},
    {"line_of_credit", false, QColor(199, 124, 2), gauge},
    // Budgets.
    {"budget", false, QColor(34, 139, 150), envelope},
    // The built-in categories.
    {"category_salary", true, QColor(60, 120, 190), briefcase},
    {"category_interest", true, QColor(38, 150, 120), percent},
    {"category_other_income", true, QColor(150, 90, 190), plusRing},
    {"category_auto", true, QColor(200, 70, 60), car},
    {"category_bank_charges", true, QColor(90, 100, 120), bank},
    {"category_clothing", true, QColor(210, 90, 150), shirt},
    {"category_dining", true, QColor(220, 120, 40), forkAndKnife},
    {"category_groceries", true, QColor(80, 150, 60), cart},
    {"category_healthcare", true, QColor(210, 60, 70), medicalCross},
    {"category_home", true, QColor(170, 110, 60), house},
    {"category_utilities", true, QColor(220, 170, 30), lightBulb},
    {"category_dividends", true, QColor(30, 130, 170), pieSlice},
    {"category_charity", true, QColor(220, 80, 110), heart},
    {"category_education", true, QColor(60, 80, 160), mortarboard},
    {"category_entertainment", true, QColor(180, 60, 160), ticket},
    {"category_gifts", true, QColor(200, 60, 90), giftBox},
    {"category_insurance", true, QColor(40, 110, 160), shield},
    {"category_mortgage", true, QColor(130, 90, 60), mortgage},
    {"category_taxes", true, QColor(110, 110, 130), receipt},
    {"category_travel", true, QColor(30, 150, 200), airplane},
    {"category_business_income", true, QColor(40, 130, 80), briefcase},
    {"category_advertising", true, QColor(230, 100, 50), megaphone},
    {"category_business_travel", true, QColor(70, 120, 180), suitcase},
    {"category_contract_labor", true, QColor(150, 110, 40), wrench},
    {"category_legal", true, QColor(100, 70, 140), scales},
    {"category_office", true, QColor(200, 150, 30), pencil},
    {"category_business_rent", true, QColor(90, 110, 130), officeBuilding},
    {"category_wages", true, QColor(50, 140, 70), banknote},
};

} // namespace

// Walks the two tables and paints and saves one picture at a time. Returns 0 when everything was
// written, 1 when the folder or any picture failed, and 2 for a wrong command line.
int main(int argc, char **argv)
{
    // Has to come before the argument check: Qt takes the options it knows out of argv and lowers
    // argc. With "-platform offscreen out" argc drops from 4 to 2, and the folder is then argv[1].
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirvo-make-images FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too and succeeds if the folder already exists. A failure does
    // not stop the run here, but it does make the final result an error.
    bool ok = QDir().mkpath(folder);
    // In these loops save stands to the left of && so that it runs even when ok is already false.
    // The other way round, the first failure would skip all later pictures.
    for (const BadgeDrawing &badge : kBadges)
        ok = save(paintBadge(badge.disc, badge.colour, badge.glyph), folder, QLatin1String(badge.name)) && ok;
    ok = save(paintFolder(), folder, QStringLiteral("GenericFolderIcon")) && ok;
    for (const ReportDrawing &report : kReports) {
        // Each report is drawn afresh for both sizes and not scaled from one to the other, so line
        // widths and insets are worked out for each. The larger picture gets the suffix
        // _thumbnail.
        ok = save(paintReport(report.chart, QSize(64, 64)), folder, QLatin1String(report.name)) && ok;
        ok = save(paintReport(report.chart, QSize(160, 120)), folder, QLatin1String(report.name) + QStringLiteral("_thumbnail"))
            && ok;
    }
    return ok ? 0 : 1;
}
