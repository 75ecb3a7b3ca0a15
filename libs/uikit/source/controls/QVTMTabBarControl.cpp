/*
 * Puts a style object in charge of a QTabBar's look and tab sizes. The count and indicator of each
 * tab are held in m_extras, which tabInserted() and tabRemoved() keep in step with the tabs by
 * index. cellDescription() gathers a tab's state into one value that both the size hints and
 * paintEvent() hand to the style, so measuring and drawing start from the same data. Mouse events
 * maintain m_hoveredIndex, which marks the highlighted cell.
 */
#include "controls/QVTMTabBarControl.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace QVTMTabBarControlDetail {
constexpr int kCellHeight = 22;
}

QVTMTabBarControl::QVTMTabBarControl(QWidget *parent)
    : QTabBar(parent)
{
    setStyleNamed(QStringLiteral("UnifiedGradient"));
    setTabsClosable(false);
    // m_extras follows insertions and removals only, so a drag that reordered tabs would leave
    // counts and indicators at their old positions.
    setMovable(false);
    setDrawBase(false);
    setExpanding(false);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent() skips
    // those, so hovering would go unnoticed.
    setMouseTracking(true);
}

bool QVTMTabBarControl::setStyleNamed(const QString &name)
{
    // An unknown name returns false and leaves the current style in place.
    if (name != QLatin1String("UnifiedGradient"))
        return false;
    m_style = PSMUnifiedGradientTabStyle();
    update();
    return true;
}

void QVTMTabBarControl::setTabObjectCount(int index, int count)
{
    if (index < 0 || index >= m_extras.size())
        return;
    m_extras[index].count = count;
    // The count is part of the cell the style measures, so the size hint may change along with the
    // look.
    updateGeometry();
    update();
}

int QVTMTabBarControl::tabObjectCount(int index) const
{
    return index >= 0 && index < m_extras.size() ? m_extras[index].count : 0;
}

void QVTMTabBarControl::setTabIndicatorVisible(int index, bool visible)
{
    if (index < 0 || index >= m_extras.size())
        return;
    m_extras[index].indicatorVisible = visible;
    updateGeometry();
    update();
}

bool QVTMTabBarControl::tabIndicatorVisible(int index) const
{
    return index >= 0 && index < m_extras.size() && m_extras[index].indicatorVisible;
}

qreal QVTMTabBarControl::availableCellWidth() const
{
    return width() - m_style.leftMarginForTabBarControl() - m_style.rightMarginForTabBarControl();
}

QRectF QVTMTabBarControl::genericCellRect() const
{
    using namespace QVTMTabBarControlDetail;
    // Measured up from the bottom edge: in a bar 30 high the cell starts at y = 8.
    return QRectF(m_style.leftMarginForTabBarControl(), height() - kCellHeight, availableCellWidth(), kCellHeight);
}

PSMTabCellDescription QVTMTabBarControl::cellDescription(int index) const
{
    PSMTabCellDescription cell;
    cell.frame = tabRect(index);
    cell.title = tabText(index);
    const QIcon icon = tabIcon(index);
    if (!icon.isNull())
        cell.icon = icon.pixmap(16, 16);
    cell.count = tabObjectCount(index);
    cell.indicatorVisible = tabIndicatorVisible(index);
    cell.selected = index == currentIndex();
    // With no tab under the mouse m_hoveredIndex is -1, which matches no cell.
    cell.highlighted = index == m_hoveredIndex;
    return cell;
}

QSize QVTMTabBarControl::tabSizeHint(int index) const
{
    PSMTabCellDescription cell = cellDescription(index);
    return QSize(int(m_style.desiredWidthOfTabCell(cell)), QVTMTabBarControlDetail::kCellHeight);
}

QSize QVTMTabBarControl::minimumTabSizeHint(int index) const
{
    return QSize(int(m_style.minimumWidthOfTabCell(cellDescription(index))), QVTMTabBarControlDetail::kCellHeight);
}

QSize QVTMTabBarControl::sizeHint() const
{
    QSize size = QTabBar::sizeHint();
    size.setWidth(size.width() + int(m_style.leftMarginForTabBarControl() + m_style.rightMarginForTabBarControl()));
    return size;
}

void QVTMTabBarControl::tabInserted(int index)
{
    // Shifts the later entries along with their tabs: an insertion at 1 moves the old entry 1 to
    // 2.
    m_extras.insert(index, TabExtras());
    QTabBar::tabInserted(index);
}

void QVTMTabBarControl::tabRemoved(int index)
{
    if (index >= 0 && index < m_extras.size())
        m_extras.removeAt(index);
    QTabBar::tabRemoved(index);
}

void QVTMTabBarControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QList<PSMTabCellDescription> cells;
    for (int index = 0; index < count(); ++index)
        cells.append(cellDescription(index));
    m_style.drawTabBar(painter, rect(), cells, tr("No Tabs"));
}

void QVTMTabBarControl::mouseMoveEvent(QMouseEvent *event)
{
    // Tabs stay where they are: a drag moves nothing.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    const int hovered = tabAt(event->position().toPoint());
    if (hovered != m_hoveredIndex) {
        m_hoveredIndex = hovered;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void QVTMTabBarControl::leaveEvent(QEvent *event)
{
    // No move event follows once the mouse is outside, so the highlight has to be dropped here.
    m_hoveredIndex = -1;
    update();
    QTabBar::leaveEvent(event);
}
