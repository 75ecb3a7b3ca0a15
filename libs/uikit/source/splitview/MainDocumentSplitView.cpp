/*
 * Saves and restores pane sizes as text rectangles in the user defaults, and supplies the handles
 * through which callers steer a drag. Storing writes one frame per pane in index order; loading
 * reads back only the extent along the current orientation, then adjusts one pane so the total
 * fits the present size. The handles ask the constrain and snap methods, which return a position
 * unchanged while no hook is set.
 */
#include "splitview/MainDocumentSplitView.h"

#include "splitview/MainDocumentSplitViewHandle.h"

#include "defaults/UserDefaults.h"

#include <QRegularExpression>
#include <QStringList>

MainDocumentSplitView::MainDocumentSplitView(QWidget *parent)
    : MainDocumentSplitView(Qt::Horizontal, parent)
{
}

MainDocumentSplitView::MainDocumentSplitView(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(dividerThickness());
}

mirvo::UserDefaults &MainDocumentSplitView::userDefaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

QString MainDocumentSplitView::layoutKey(const QString &name)
{
    return QStringLiteral("KRBNSSplitView Layout %1").arg(name);
}

QColor MainDocumentSplitView::dividerColor()
{
    return QColor::fromRgbF(2 / 3.0f, 2 / 3.0f, 2 / 3.0f);
}

namespace {

QString number(qreal value)
{
    // Up to fifteen significant digits, without trailing zeros: 200.0 is written as 200.
    return QString::number(value, 'g', 15);
}

} // namespace

QString MainDocumentSplitView::stringFromRect(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QRectF MainDocumentSplitView::rectFromString(const QString &text)
{
    // Braces and commas are skipped; the first four numbers are taken as x, y, width and height,
    // so {{0, 0}, {200, 400}} gives width 200. Text without numbers yields an empty rectangle,
    // which loading treats as a collapsed pane.
    static const QRegularExpression numberPattern(
        QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    qreal values[4] = {0, 0, 0, 0};
    int count = 0;
    for (auto it = numberPattern.globalMatch(text); it.hasNext() && count < 4;) {
        bool ok = false;
        const qreal value = it.next().captured().toDouble(&ok);
        values[count++] = ok && qIsFinite(value) ? value : 0;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

void MainDocumentSplitView::storeLayoutWithName(const QString &name)
{
    const QList<int> paneSizes = sizes();
    QStringList frames;
    for (int i = 0; i < count(); ++i) {
        // The splitter reports size 0 for a collapsed pane, while the widget's own geometry may
        // still hold its old extent.
        const bool collapsed = i < paneSizes.size() && paneSizes.at(i) == 0;
        frames.append(stringFromRect(collapsed ? QRectF() : QRectF(widget(i)->geometry())));
    }
    userDefaults().setObject(frames, layoutKey(name));
}

void MainDocumentSplitView::loadLayoutWithName(const QString &name)
{
    const QStringList frames = userDefaults().stringArrayForKey(layoutKey(name));
    const int n = std::min<int>(frames.size(), count());
    if (n > 0) {
        QList<int> paneSizes = sizes();
        for (int i = 0; i < n; ++i) {
            const QRectF frame = rectFromString(frames.at(i));
            // An empty frame is a collapsed pane.
            if (frame.width() <= 0 || frame.height() <= 0)
                paneSizes[i] = 0;
            else
                paneSizes[i] = qRound(orientation() == Qt::Horizontal ? frame.width() : frame.height());
        }
        // The panes fill the split view: what the stored sizes leave over
        // (or take too much) goes to the last open pane, so the others keep
        // their sizes exactly.
        int available = orientation() == Qt::Horizontal ? width() : height();
        // In a split view not yet shown no handle reports itself visible, so each is counted then;
        // afterwards only visible handles take up space.
        for (int i = 1; i < count(); ++i)
            available -= handle(i)->isVisible() || !isVisible() ? handleWidth() : 0;
        int total = 0;
        for (int size : std::as_const(paneSizes))
            total += size;
        // With width 500, panes stored as 200 and 250 and one 1-pixel handle, available is 499 and
        // total 450, so the last pane becomes 250 + 499 - 450 = 299. Collapsed panes are passed
        // over so that they stay closed.
        for (int i = int(paneSizes.size()) - 1; i >= 0; --i) {
            if (paneSizes[i] > 0) {
                paneSizes[i] = std::max(0, paneSizes[i] + available - total);
                break;
            }
        }
        setSizes(paneSizes);
    }
    update();
}

int MainDocumentSplitView::constrainSplitPosition(int position, int dividerIndex) const
{
    return m_constrain ? m_constrain(position, dividerIndex) : position;
}

int MainDocumentSplitView::snapSplitPosition(int position, int dividerIndex) const
{
    return m_snap ? m_snap(position, dividerIndex) : position;
}

QSplitterHandle *MainDocumentSplitView::createHandle()
{
    return new MainDocumentSplitViewHandle(orientation(), this);
}
