#pragma once

#include <QImage>
#include <QPersistentModelIndex>
#include <QTreeView>

// An outline view whose selected row is painted with a picture stretched
// over the row (blue while the view has focus or edits a cell, grey
// otherwise) instead of the flat selection colour, on a plain background.
// Only the most recently selected row gets the picture; cells draw their
// own selected text over it. The row the keys are on shows the key focus
// ring while the view has the focus.
class GradientSelectionOutlineView : public QTreeView
{
    Q_OBJECT

public:
    explicit GradientSelectionOutlineView(QWidget *parent = nullptr);

    // The pictures, by default the application's "highlight_blue.tiff" and
    // "highlight_grey.tiff" (resources under ":/images/"). Without a picture
    // the selection is not painted.
    void setSelectionImages(const QImage &focused, const QImage &unfocused);
    bool drawsFocusedSelection() const;
    QImage selectionImage() const;

    // The row that carries the picture: the most recently selected one.
    QModelIndex lastSelectedIndex() const;
    // The picture's rectangle for a row: 2 points shorter; empty when
    // nothing is left.
    static QRect selectionBarRect(const QRect &rowRect);

    using QTreeView::edit;

    // The row whole in sight: scrolled by pixels, the tree itself stops one
    // pixel short of a row below the part shown.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QImage m_focusedImage;
    QImage m_unfocusedImage;
    QPersistentModelIndex m_lastSelected;
};
