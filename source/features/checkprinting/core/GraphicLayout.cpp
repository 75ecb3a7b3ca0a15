/*
 * Keeps the graphics and the selection as two lists of shared pointers, and turns clicks, drags
 * and attribute lists into changes to them. mouseDown finds the graphic under the point, adjusts
 * the selection and records a tracking mode; mouseDragged applies the distance since the last
 * point in that mode; mouseUp ends it. Edits ask for a repaint through needsDisplay, and moves
 * also report to didMoveGraphic. On screen, paint copies a cached backdrop before it draws the
 * graphics in list order.
 */
#include "GraphicLayout.h"

#include "ImageGraphic.h"
#include "QVTCheckTextAttributes.h"
#include "TextGraphic.h"

#include "base/QVTFLogging.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GraphicLayout::GraphicLayout() = default;
GraphicLayout::~GraphicLayout() = default;

void GraphicLayout::setFrame(const QRectF &frame)
{
    m_frame = frame;
    setNeedsDisplay();
}

void GraphicLayout::setNeedsDisplay() const
{
    if (needsDisplay)
        needsDisplay();
}

void GraphicLayout::setGraphics(const QList<GraphicPtr> &graphics)
{
    if (&graphics == &m_graphics)
        return;
    m_graphics = graphics;
    setNeedsDisplay();
}

Graphic *GraphicLayout::graphicWithIdentifier(const QString &identifier) const
{
    // The first match wins when identifiers repeat, as they do for pictures. The returned pointer
    // is borrowed from the list.
    for (const GraphicPtr &graphic : m_graphics)
        if (graphic->identifier() == identifier)
            return graphic.get();
    return nullptr;
}

GraphicLayout::GraphicPtr GraphicLayout::shared(Graphic *graphic) const
{
    // Finds the owning pointer already held for a raw one; wrapping the raw pointer anew would
    // start a second reference count and delete the object twice. The selection is searched too,
    // since setGraphics replaces the list without touching it.
    for (const GraphicPtr &g : m_graphics)
        if (g.get() == graphic)
            return g;
    for (const GraphicPtr &g : m_selected)
        if (g.get() == graphic)
            return g;
    return nullptr;
}

bool GraphicLayout::isGraphicSelected(const Graphic *graphic) const
{
    return std::any_of(m_selected.begin(), m_selected.end(), [graphic](const GraphicPtr &g) { return g.get() == graphic; });
}

void GraphicLayout::selectGraphic(Graphic *graphic)
{
    // A graphic in neither list is ignored, and one already selected is not added again, so a drag
    // step moves it once.
    if (GraphicPtr g = shared(graphic); g && !isGraphicSelected(graphic))
        m_selected.append(g);
    setNeedsDisplay();
}

void GraphicLayout::deselectGraphic(Graphic *graphic)
{
    m_selected.removeIf([graphic](const GraphicPtr &g) { return g.get() == graphic; });
    setNeedsDisplay();
}

void GraphicLayout::deselectAllGraphics()
{
    m_selected.clear();
    setNeedsDisplay();
}

QList<Graphic *> GraphicLayout::selectedTextGraphics() const
{
    QList<Graphic *> text;
    for (const GraphicPtr &g : m_selected)
        if (g->usesText())
            text.append(g.get());
    return text;
}

Graphic *GraphicLayout::graphicUnderPoint(QPointF point) const
{
    // Part 0 means no knob was hit. Knobs count only on selected graphics; the others react to
    // their bounds alone.
    for (const GraphicPtr &g : m_graphics)
        if ((isGraphicSelected(g.get()) && g->partHitByPoint(point) != 0) || g->containsPoint(point))
            return g.get();
    return nullptr;
}

// Entries are matched by address. Dropping both references can destroy a graphic, so raw pointers
// handed out earlier must not be used afterwards unless someone else shares ownership.
void GraphicLayout::removeGraphics(const QList<Graphic *> &graphics)
{
    m_graphics.removeIf([&graphics](const GraphicPtr &g) { return graphics.contains(g.get()); });
    // Deleted fields leave the selection too: moves must not reach them unseen.
    m_selected.removeIf([&graphics](const GraphicPtr &g) { return graphics.contains(g.get()); });
    setNeedsDisplay();
}

void GraphicLayout::tryDeleteOfSelectedGraphics()
{
    QList<Graphic *> doomed;
    for (const GraphicPtr &g : m_selected)
        doomed.append(g.get());
    removeGraphics(doomed);
}

void GraphicLayout::mouseDown(QPointF point, bool shift)
{
    // Reset before any early return, so that a press which grabs nothing leaves the following drag
    // steps without effect.
    m_tracking = Tracking::None;
    if (!m_selectable)
        return;
    Graphic *graphic = graphicUnderPoint(point);
    if (!graphic) {
        deselectAllGraphics();
        return;
    }
    int part = 0;
    if (isGraphicSelected(graphic)) {
        if (shift) {
            deselectGraphic(graphic);
            return;
        }
        // Only a graphic that was already selected can be resized: a press on an unselected one
        // leaves part at 0 and starts a move.
        part = graphic->partHitByPoint(point);
    } else {
        if (!shift)
            m_selected.clear();
        selectGraphic(graphic);
    }
    m_trackedGraphic = graphic;
    m_trackedPart = part;
    m_lastPoint = point;
    m_tracking = part != 0 ? Tracking::Resize : Tracking::Move;
}

void GraphicLayout::mouseDragged(QPointF point)
{
    if (m_tracking == Tracking::Resize) {
        m_trackedGraphic->movePart(m_trackedPart, QSizeF(point.x() - m_lastPoint.x(), point.y() - m_lastPoint.y()));
        m_lastPoint = point;
        setNeedsDisplay();
        if (didMoveGraphic)
            didMoveGraphic(this, m_trackedGraphic);
        return;
    }
    if (m_tracking != Tracking::Move)
        return;
    const double width = m_frame.width();
    // The clamped y is also what m_lastPoint stores: in a view 252 high, points at 260 and then
    // 250 both become 248, so the second step moves nothing vertically. The inner max keeps the
    // upper limit from falling below 4, as std::clamp requires.
    point.setY(std::clamp(point.y(), 4.0, std::max(4.0, m_frame.height() - 4)));
    for (const GraphicPtr &g : m_selected) {
        g->setIsBeingDragged(true);
        double dx = point.x() - m_lastPoint.x();
        const double dy = point.y() - m_lastPoint.y();
        const QRectF &b = g->bounds();
        // A sideways step across the 4-point edge is dropped whole, not shortened: in a view 612
        // wide, a field at x 500 and 100 wide stays put for dx 10, as 610 exceeds 608. The right
        // edge is tested only for rightward steps, so a field already past it can be dragged back.
        // Each graphic is judged alone, so one may stop while others go on.
        if (b.x() + dx < 4 || (dx > 0 && b.x() + b.width() + dx > width - 4))
            dx = 0;
        g->moveBy(QSizeF(dx, dy));
        if (didMoveGraphic)
            didMoveGraphic(this, g.get());
    }
    m_lastPoint = point;
    setNeedsDisplay();
}

void GraphicLayout::mouseUp()
{
    if (m_tracking == Tracking::Move)
        for (const GraphicPtr &g : m_selected)
            g->setIsBeingDragged(false);
    m_tracking = Tracking::None;
    m_trackedGraphic = nullptr;
    setNeedsDisplay();
}

bool GraphicLayout::moveGraphic(Graphic *graphic, QSizeF delta)
{
    // A zero delta leaves the dragged flag alone but still notifies the listener; changeFont and
    // changeColor rely on this to report a new size.
    const bool moves = !delta.isNull();
    if (moves)
        graphic->setIsBeingDragged(true);
    graphic->moveBy(delta);
    setNeedsDisplay();
    if (didMoveGraphic)
        didMoveGraphic(this, graphic);
    return moves;
}

void GraphicLayout::moveSelected(QSizeF delta)
{
    // Works on a copy, since didMoveGraphic runs inside the loop and a listener may change the
    // selection.
    const QList<GraphicPtr> selection = m_selected;
    for (const GraphicPtr &g : selection)
        moveGraphic(g.get(), delta);
}

void GraphicLayout::hideAllInfoShownForMovingGraphics()
{
    for (const GraphicPtr &g : m_graphics)
        g->setIsBeingDragged(false);
    setNeedsDisplay();
}

std::optional<QFont> GraphicLayout::selectedFont() const
{
    for (const GraphicPtr &g : m_selected)
        if (auto *text = dynamic_cast<TextGraphic *>(g.get()))
            return QVTCheckText::font(text->textAttributes());
    return std::nullopt;
}

void GraphicLayout::changeFont(const QFont &font)
{
    const QList<GraphicPtr> selection = m_selected;
    for (const GraphicPtr &g : selection) {
        auto *text = dynamic_cast<TextGraphic *>(g.get());
        if (!text || text->text().isEmpty())
            continue;
        QVariantMap attributes = text->textAttributes();
        attributes.insert(QLatin1String(QVTCheckText::kFontKey), QVariant::fromValue(font));
        text->setTextAttributes(attributes);
        // The size the text has in the chosen font, also where a fixed-font
        // field keeps its own.
        text->setBounds(QRectF(text->bounds().topLeft(), QVTCheckText::size(text->text(), attributes)));
        moveGraphic(text, QSizeF());
    }
}

void GraphicLayout::changeColor(const QColor &color)
{
    const QList<GraphicPtr> selection = m_selected;
    for (const GraphicPtr &g : selection) {
        auto *text = dynamic_cast<TextGraphic *>(g.get());
        if (!text || text->text().isEmpty())
            continue;
        // Starting from the field's own attributes passes its font along with the new colour, and
        // the bounds are measured with the same map.
        QVariantMap attributes = text->textAttributes();
        attributes.insert(QLatin1String(QVTCheckText::kColorKey), QVariant::fromValue(color));
        text->setText(text->text(), attributes);
        text->setBounds(QRectF(text->bounds().topLeft(), QVTCheckText::size(text->text(), attributes)));
        moveGraphic(text, QSizeF());
    }
}

bool GraphicLayout::dropImages(const QList<QImage> &images, QPointF point)
{
    if (!m_selectable)
        return false;
    for (const QImage &image : images) {
        auto graphic = std::make_shared<ImageGraphic>(image);
        QRectF b(point, graphic->bounds().size());
        // Each side is cut to the frame on its own, so proportions may change: a 1000 by 100
        // picture in a frame 612 by 252 becomes 612 by 100, moved to the left edge.
        if (b.height() > m_frame.height()) {
            b.setHeight(m_frame.height());
            b.moveTop(0);
        }
        if (b.width() > m_frame.width()) {
            b.setWidth(m_frame.width());
            b.moveLeft(0);
        }
        if (b.x() < 0)
            b.moveLeft(0);
        if (b.y() < 0)
            b.moveTop(0);
        graphic->setBounds(b);
        m_graphics.append(graphic);
    }
    setNeedsDisplay();
    return true;
}

void GraphicLayout::changeSizeBy(QSizeF delta)
{
    m_frame.setSize(m_frame.size() + delta);
    const QRectF f = bounds();
    for (const GraphicPtr &g : m_graphics) {
        QRectF b = g->bounds();
        // Graphics keep their size and are only shifted. The right edge is tested after the left,
        // so it decides for a graphic wider than the view. At a new width of 500, a field at x 450
        // and 100 wide ends up at x 400.
        if (b.x() < f.x())
            b.moveLeft(f.x() + 1);
        if (b.right() > f.width())
            b.moveRight(f.width());
        if (b.y() > f.y() + f.height())
            b.moveBottom(f.y() + f.height() - 4);
        if (b.y() < f.y())
            b.moveTop(f.y());
        g->setBounds(b);
    }
    setNeedsDisplay();
}

QVariantList GraphicLayout::graphicsAttributes() const
{
    QVariantList list;
    for (const GraphicPtr &g : m_graphics)
        list.append(g->attributes());
    return list;
}

void GraphicLayout::layoutGraphicsWithAttributes(const QVariantList &attributes)
{
    // New graphics wait in their own list until the loop ends, so a later entry cannot match one
    // made by an earlier entry.
    QList<GraphicPtr> made;
    for (const QVariant &entry : attributes) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = entry.toMap();
        const QString identifier = map.value(QStringLiteral("identifier")).toString();
        // Every picture is a new field: several share their identifier.
        Graphic *present = identifier == QLatin1String(ImageGraphic::kIdentifier) ? nullptr
                                                                                   : graphicWithIdentifier(identifier);
        if (present && !identifier.isEmpty())
            present->setAttributes(map);
        else if (GraphicPtr graphic = newGraphicWithAttributes(map))
            made.append(graphic);
    }
    m_graphics.append(made);
    setNeedsDisplay();
}

GraphicLayout::GraphicPtr GraphicLayout::newGraphicWithAttributes(const QVariantMap &attributes)
{
    if (attributes.value(QStringLiteral("identifier")).toString() != QLatin1String(ImageGraphic::kIdentifier))
        return nullptr;
    // The stored attributes are applied after the constructor has set its defaults, so that they
    // win. A missing image gives a null QImage, which drawContent skips.
    auto graphic = std::make_shared<ImageGraphic>(attributes.value(QStringLiteral("image")).value<QImage>());
    graphic->setAttributes(attributes);
    return graphic;
}

void GraphicLayout::setDrawsGrid(bool draws)
{
    m_drawsGrid = draws;
    setNeedsDisplay();
}

void GraphicLayout::setDrawsBorder(bool draws)
{
    m_drawsBorder = draws;
    setNeedsDisplay();
}

void GraphicLayout::paint(QPainter &painter, const QRectF &rect, bool onScreen) const
{
    if (onScreen && (m_drawsBorder || m_drawsBackground || m_drawsGrid)) {
        const QRectF all = bounds();
        const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // A change in any of these values redraws the backdrop. A view of 612 by 252 at scale 2,
        // with all three parts on and spacing 16, has the key "612 252 2 111 16".
        const QString key = QStringLiteral("%1 %2 %3 %4%5%6 %7")
                                .arg(all.width())
                                .arg(all.height())
                                .arg(scale)
                                .arg(m_drawsBorder)
                                .arg(m_drawsBackground)
                                .arg(m_drawsGrid)
                                .arg(m_gridSpacing);
        if (key != m_backdropKey) {
            // Sized in device pixels, 1224 by 504 for that view, and at least 1 by 1, because
            // QPainter cannot draw on a null image.
            m_backdrop = QImage((all.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            m_backdrop.setDevicePixelRatio(scale);
            m_backdrop.fill(Qt::transparent);
            QPainter backdrop(&m_backdrop);
            if (m_drawsBorder) {
                backdrop.setPen(QPen(m_borderColor, 1));
                backdrop.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            if (m_drawsBackground)
                drawBackgroundGradientInRect(backdrop, all);
            if (m_drawsGrid)
                drawGridInRect(backdrop, all);
            m_backdropKey = key;
        }
        // The source rectangle is in the image's own pixels, hence the scale; only the part being
        // repainted is copied.
        painter.drawImage(rect, m_backdrop, QRectF(rect.topLeft() * scale, rect.size() * scale));
    }
    for (const GraphicPtr &g : m_graphics)
        g->draw(painter, onScreen && isGraphicSelected(g.get()));
}

void GraphicLayout::drawGridInRect(QPainter &painter, const QRectF &) const
{
    // A spacing of 0 would never advance the loops below, and a negative one would run away from
    // their end.
    if (m_gridSpacing <= 0) {
        qCWarning(qvtfLogCategory) << "Grid spcing <=0, bailing-out of drawing grid.";
        return;
    }
    const QRectF b = bounds();
    QPainterPath path;
    for (double y = 0; y < b.height(); y += m_gridSpacing) {
        path.moveTo(0, y);
        path.lineTo(b.width(), y);
    }
    for (double x = 0; x < b.width(); x += m_gridSpacing) {
        path.moveTo(x, 0);
        path.lineTo(x, b.height());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Pen width 0 is cosmetic: the lines stay one device pixel wide at any scale.
    painter.strokePath(path, QPen(m_gridColor, 0));
    painter.restore();
}

void GraphicLayout::drawBackgroundGradientInRect(QPainter &painter, const QRectF &rect) const
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, m_gradientStart);
    gradient.setColorAt(1, m_gradientEnd);
    painter.fillRect(rect, gradient);
}
