#pragma once

#include <QPointer>
#include <QScrollArea>

// A scroll view with a row of small buttons beside its horizontal
// scroller, on its left (position 0) or right (position 1). When the
// scroller goes away the buttons go with it for good.
class QVTButtonScrollView : public QScrollArea
{
    Q_OBJECT

public:
    enum Position { ButtonsLeft = 0, ButtonsRight = 1 };

    explicit QVTButtonScrollView(QWidget *parent = nullptr);

    // The button row; the view takes it when it is set up.
    void setButtons(QWidget *buttons) { m_buttons = buttons; }
    QWidget *buttons() const { return m_buttons; }
    int position() const { return m_position; }
    void setPosition(int position);

    void awakeFromNib() { setupButtons(); }
    // Places the buttons beside the scroller; nothing without buttons.
    void setupButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_buttons;
    int m_position = ButtonsLeft;
    bool m_placed = false;
};
