#pragma once

#include <QColor>
#include <QWidget>

// An item view that fills itself with the selection colour while selected:
// the active colour while its collection view has the focus in the active
// window, a quiet grey otherwise.
class QVTMCollectionViewSelectableItemView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ selected WRITE setSelected)

public:
    explicit QVTMCollectionViewSelectableItemView(QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    // The fill for a selected item.
    QColor selectionColor(bool active) const;
    // Whether the collection view holding it has the focus in the active window.
    bool isActive() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};
