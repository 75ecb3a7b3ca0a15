#pragma once

#include <QFrame>
#include <QString>

// Posted on the default notification center with the box as object
// whenever a box is selected or deselected.
extern const QString QVTMSelectableBoxDidChangeSelection;

// A box the user selects by clicking it: it is selected exactly while it
// has the keyboard focus, drawn tinted and outlined in the selection
// colour then, with a thin grey outline otherwise.
class QVTMSelectableBox : public QFrame
{
    Q_OBJECT

public:
    explicit QVTMSelectableBox(QWidget *parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    // Setting the current value does nothing, and posts nothing.
    void setIsSelected(bool selected);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isSelected = false;
};
