/*
 * Fills a framed box with a vertical gradient and answers two questions for a bar: the name its
 * state is saved under and which size commands are enabled. The colour setters schedule a repaint,
 * and paintEvent builds the gradient afresh from the current colours and bounds. The saved name is
 * looked up on the upper view's content at each call, so a changed property shows at once.
 */
#include "views/QVTGrayBackgroundBox.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace QVTGrayBackgroundBoxDetail {

constexpr int kSizeStep = 16;
constexpr int kLargestHeight = 60;
constexpr int kSmallestHeight = 30;

// The content a scroll area shows: a plain scroll area's widget, or the
// item view itself, which is its own scroll area.
QObject *documentView(QWidget *upperView)
{
    // Must be tested before the general case: a QScrollArea is also a QAbstractScrollArea, and
    // would otherwise answer with itself instead of its widget.
    if (auto *scrollArea = qobject_cast<QScrollArea *>(upperView))
        return scrollArea->widget();
    if (qobject_cast<QAbstractScrollArea *>(upperView))
        return upperView;
    return nullptr;
}

} // namespace QVTGrayBackgroundBoxDetail

QVTGrayBackgroundBox::QVTGrayBackgroundBox(QWidget *parent)
    : QFrame(parent)
{
    setGradientStartColor(QColor::fromRgbF(0.92f, 0.92f, 0.92f, 1.0f));
    setGradientEndColor(QColor::fromRgbF(0.82f, 0.82f, 0.82f, 1.0f));
}

void QVTGrayBackgroundBox::setGradientStartColor(const QColor &color)
{
    m_gradientStartColor = color.toRgb();
    update();
}

void QVTGrayBackgroundBox::setGradientEndColor(const QColor &color)
{
    m_gradientEndColor = color.toRgb();
    update();
}

std::optional<QString> QVTGrayBackgroundBox::autosaveName() const
{
    const QObject *content = QVTGrayBackgroundBoxDetail::documentView(m_upperView);
    if (!content)
        return std::nullopt;
    // An undefined property reads as an invalid variant, which leads to the second name. A
    // property that is set but empty still counts as a name.
    QVariant name = content->property("persistentColumnsAutosaveName");
    if (!name.isValid())
        name = content->property("autosaveName");
    if (!name.isValid())
        return std::nullopt;
    return QStringLiteral("ToolbarBox State Autosave %1").arg(name.toString());
}

bool QVTGrayBackgroundBox::validateMenuItem(const QString &action) const
{
    using namespace QVTGrayBackgroundBoxDetail;
    // The height after one step must stay within the limits: from 44 the bar can grow to 60, from
    // 45 it cannot. Likewise 46 can shrink to 30 and 45 cannot.
    if (action == QLatin1String("showLargeSize:"))
        return height() + kSizeStep <= kLargestHeight;
    if (action == QLatin1String("showSmallSize:"))
        return height() - kSizeStep >= kSmallestHeight;
    return true;
}

QRectF QVTGrayBackgroundBox::gradientRect(const QRectF &bounds)
{
    const qreal left = std::trunc(bounds.x());
    // The edges are truncated, not the size: x 0.6 with width 10.6 runs from 0 to 11, so the width
    // becomes 11.
    const qreal right = std::trunc(bounds.x() + bounds.width());
    const qreal top = std::trunc(bounds.y());
    const qreal bottom = std::trunc(bounds.y() + bounds.height());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QLinearGradient QVTGrayBackgroundBox::gradientForBounds(const QRectF &bounds) const
{
    const QRectF rect = gradientRect(bounds);
    // Runs upwards, so position 0 is the bottom edge.
    QLinearGradient gradient(rect.bottomLeft(), rect.topLeft());
    gradient.setColorAt(0, m_gradientStartColor);
    gradient.setColorAt(1, m_gradientEndColor);
    return gradient;
}

void QVTGrayBackgroundBox::paintEvent(QPaintEvent *event)
{
    {
        // This painter lives in its own block so that it has ended before QFrame opens another on
        // the same widget; Qt allows only one at a time.
        QPainter painter(this);
        const QRectF bounds = rect();
        painter.fillRect(gradientRect(bounds), gradientForBounds(bounds));
    }
    QFrame::paintEvent(event);
}
