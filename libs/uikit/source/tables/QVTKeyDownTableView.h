#pragma once

#include "views/QVTMTableView.h"

#include <QPointer>

#include <QMenu>

// A table whose delete key sends `remove` to its connected target, and
// whose right click selects the clicked row before the menu.
class QVTKeyDownTableView : public QVTMTableView
{
    Q_OBJECT

public:
    explicit QVTKeyDownTableView(QWidget *parent = nullptr);

    void setKeyDownTarget(QObject *target) { m_keyDownTarget = target; }
    QObject *keyDownTarget() const { return m_keyDownTarget; }
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<QObject> m_keyDownTarget;
    QPointer<QMenu> m_menu;
};
