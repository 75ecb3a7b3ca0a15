#pragma once

#include <QObject>

class QAbstractItemView;
class QWidget;

// Tab in a table walks its cells, as Qt has it, until the last cell (Shift+Tab
// the first): from there it leads on to the window's next (previous)
// control, so no table keeps the keys. Cell widgets (a pop-up set in a cell)
// count as their cell. Installed once on the application.
class QVTMTabLeavesItemViews : public QObject
{
    Q_OBJECT

public:
    static void installApplicationWide();

    // Whether Tab (forward) or Shift+Tab from `widget`, the view or a cell
    // widget of it, leaves the view rather than moving to another cell.
    static bool leavesView(const QAbstractItemView &view, const QWidget &widget, bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVTMTabLeavesItemViews(QObject *parent) : QObject(parent) { }
    bool m_resending = false;
};
