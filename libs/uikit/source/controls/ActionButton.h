#pragma once

#include <QPointer>
#include <QPushButton>

#include <QMenu>

// A button that opens its menu just under itself while it is pressed: at
// its left edge, 4 points below its bottom, wherever the click was.
class ActionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ActionButton(QWidget *parent = nullptr);

    void setActionMenu(QMenu *menu) { m_menu = menu; }
    QMenu *actionMenu() const { return m_menu; }

    // Where the menu opens, in global coordinates.
    QPoint menuPosition() const;

protected:
    // The menu a press shows.
    virtual QMenu *menuToShow() const { return m_menu; }
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<QMenu> m_menu;
};
