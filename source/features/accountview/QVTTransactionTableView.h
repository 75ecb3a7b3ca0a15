#pragma once

#include "QVTClearedGlyphClickTracker.h"
#include "QVTRegisterDragAndDrop.h"
#include "QVTResponder.h"

#include <QTableView>

#include <functional>

// The register's table: rows of 48 points, the editor as a child of its
// viewport, and the mouse and keyboard rules the register needs that a
// plain table lacks. Its owner (the register table controller) answers the
// hooks; unset hooks change nothing.
class QVTTransactionTableView : public QTableView, public QVTResponder
{
    Q_OBJECT

public:
    explicit QVTTransactionTableView(QWidget *parent = nullptr);

    // The commands the register answers while it or its editor has the
    // focus (the sort toggles): the owner's answers.
    std::function<bool(const QString &action)> answersAction;
    std::function<std::optional<bool>(const QString &action)> actionState;
    std::function<void(const QString &action)> actionPerformed;

    bool respondsToAction(const QString &action) const override { return answersAction && answersAction(action); }
    std::optional<bool> stateForAction(const QString &action) const override
    {
        return actionState ? actionState(action) : std::nullopt;
    }
    void performAction(const QString &action, QObject *sender) override;

    // A selection change is refused while this answers true; the refusal
    // calls `selectionRefused` (which starts the editor's commit).
    std::function<bool()> selectionShouldChange;
    // The cleared glyph's active rectangle of a row in viewport coordinates
    // (empty: none), and what a completed click on it does.
    std::function<QRect(int row)> activeGlyphRect;
    std::function<void(int row)> glyphClicked;
    std::function<void(bool highlighted, int row)> glyphHighlightChanged;
    // Scrolling that the user did with the wheel or by dragging the scroller.
    std::function<void()> scrolledByUser;
    // The viewport changed its size (the editor follows its width).
    std::function<void()> viewportResized;

    // The row of the last right-click while its menu is open, else -1.
    int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }
    bool isTrackingGlyph() const { return m_glyphTracker.isTracking(); }

    // -- register drag and drop. Where a drag would drop, asked with the row
    // it is above (the row count below the last row): the operation, and the
    // row it goes to (-1: the whole table). Unset: nowhere. The drop itself
    // goes to the model at that row.
    std::function<QVTRegisterDragAndDrop::DropTarget(const QMimeData &data, int proposedRow)> dropTargetForDrag;
    // The row a drag at a point in the viewport is above.
    int proposedDropRow(const QPoint &point) const;
    // -- end register drag and drop

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // -- register drag and drop
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // -- end register drag and drop

private:
    // The rows and the panels over them (the editor), which show whether
    // the register has the keys.
    void updateRowsAndPanels();

    mutable bool m_selectionRefused = false;
    mutable bool m_keyMoveAnswered = false;
    int m_clickedRow = -1;
    QVTClearedGlyphClickTracker m_glyphTracker;
    int m_glyphRow = -1;
    // -- register drag and drop
    bool answerDrag(QDragMoveEvent *event);
    void showDropTarget(const QVTRegisterDragAndDrop::DropTarget &target);
    QVTRegisterDragAndDrop::DropTarget m_dropTarget;
    QPoint m_pressPosition;
    // -- end register drag and drop
};
