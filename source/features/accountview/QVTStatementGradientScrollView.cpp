/*
 * Paints a grey gradient and an optional centred message under a list view whose items stand in
 * one row. Each paint runs in layers: background, then message, then the items painted by
 * QListView. The message shows whenever its text is not empty, whatever the model holds, so the
 * caller must clear it once there are items.
 */
#include "QVTStatementGradientScrollView.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor white(double level, double alpha = 1.0)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

} // namespace

QVTStatementGradientScrollView::QVTStatementGradientScrollView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    // Icon mode wraps by default; without wrapping the items stay in one row, which scrolls
    // sideways.
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(6);
    // The gradient is the background; the base must not fill over it.
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
}

void QVTStatementGradientScrollView::setDisplayInfo(const QString &info)
{
    // An unchanged text costs no repaint, so callers may set it as often as they like.
    if (info == m_displayInfo)
        return;
    m_displayInfo = info;
    viewport()->update();
}

QFont QVTStatementGradientScrollView::messageFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

std::optional<QVTStatementGradientScrollView::MessageLayout>
QVTStatementGradientScrollView::messageLayout(const QSizeF &textSize, const QRectF &drawn)
{
    const double w = textSize.width(), h = textSize.height();
    // Both sides must be strictly smaller: a text exactly as wide as the area is not drawn.
    if (!(w < drawn.width() && h < drawn.height()))
        return std::nullopt;
    // A text of 100 by 20 in an area of 400 by 100 at the origin gives x = 150 and y = 40. The
    // text rectangle is then 110 by 30 at (150, 40), and the box has the same size at (150, 43).
    const double x = drawn.x() + drawn.width() * 0.5 - w / 2;
    const double y = drawn.y() + drawn.height() * 0.5 - h / 2;
    // The box reaches 3 points below the text's own rectangle.
    return MessageLayout{QRectF(x, y, w + 10, h + 10), QRectF(x, y + 3, w + 10, h + 10)};
}

void QVTStatementGradientScrollView::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before QListView paints, since a paint device takes only one
        // active painter at a time; the inner block ends it.
        QPainter painter(viewport());
        drawBackground(painter);
        if (!m_displayInfo.isEmpty())
            drawMessage(painter, QRectF(viewport()->rect()));
    }
    QListView::paintEvent(event);
}

void QVTStatementGradientScrollView::drawBackground(QPainter &painter) const
{
    painter.save();
    // One point short of the bottom, where the frame line runs.
    const QRectF frame(viewport()->rect().adjusted(0, 0, 0, -1));
    // The gradient runs upwards: position 0 is the bottom edge and 1 the top, so the grey darkens
    // towards the top.
    QLinearGradient gradient(frame.bottomLeft(), frame.topLeft());
    gradient.setColorAt(0, white(0.92));
    gradient.setColorAt(1, white(0.82));
    painter.fillRect(frame, gradient);
    painter.restore();
}

void QVTStatementGradientScrollView::drawMessage(QPainter &painter, const QRectF &drawn) const
{
    const QFont font = messageFont();
    // Measured with the same font and single-line flag as the drawing below, so the fit test
    // matches what is drawn.
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, m_displayInfo);
    const std::optional<MessageLayout> layout = messageLayout(size, drawn);
    if (!layout)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(layout->boxRect, 5, 5);
    QLinearGradient fill(layout->boxRect.bottomLeft(), layout->boxRect.topLeft());
    fill.setColorAt(0, white(0.82, 0.6));
    fill.setColorAt(1, white(0.791, 0.6));
    painter.fillPath(box, fill);
    painter.setPen(QColor(Qt::lightGray));
    painter.drawPath(box);
    painter.setFont(font);
    // A white copy one point higher lifts the text off the grey.
    const QRectF text = layout->textRect;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(Qt::white);
    painter.drawText(text.translated(0, -1), flags, m_displayInfo);
    painter.setPen(QColor::fromRgbF(0.1f, 0.1f, 0.8f, 0.9f));
    painter.drawText(text, flags, m_displayInfo);
    painter.restore();
}
