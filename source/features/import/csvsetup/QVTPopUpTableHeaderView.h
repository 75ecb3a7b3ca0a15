#pragma once

#include "csvsetup/QVTTableHeaderPopUpButtonCell.h"

#include <QHeaderView>
#include <QList>

class QMenu;

// A table header whose sections are pop-ups, each showing its chosen item's
// title with the pop-up's arrow: a click inside a section opens
// that column's menu over the section; a click within 3 points of a
// section's edge is left to the header (resizing).
class QVTPopUpTableHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    // The margin at each side of a section where clicks stay the header's.
    static constexpr int kEdgeMargin = 3;

    explicit QVTPopUpTableHeaderView(QWidget *parent = nullptr);

    // The pop-up cells and their menus, one per logical column; the menus
    // are not owned.
    void setHeaderCells(QList<QVTTableHeaderPopUpButtonCell> cells, QList<QMenu *> menus);
    // A cell's title changed: the section shows it.
    void setHeaderCellTitle(int logicalIndex, const QString &title);
    const QList<QVTTableHeaderPopUpButtonCell> &headerCells() const { return m_cells; }

    // The rectangle of a column's section in the header's coordinates.
    QRect headerRectOfColumn(int logicalIndex) const;
    // Whether a click at the point would open a pop-up, and whose.
    int popUpColumnAt(const QPoint &point) const;

    bool isOpaque() const { return false; }

signals:
    // A column's menu was opened (for tests and accessibility).
    void popUpOpened(int logicalIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QList<QVTTableHeaderPopUpButtonCell> m_cells;
    QList<QMenu *> m_menus;
};
