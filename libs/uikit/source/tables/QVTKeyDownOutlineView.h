#pragma once

#include "views/QVTMOutlineView.h"

#include <QPointer>

#include <QMenu>

// The item-data role under which an outline's items hand out the
// object they stand for (a QObject*).
inline constexpr int kQVTRepresentedObjectRole = Qt::UserRole + 82;

// An outline whose delete key deletes: it sends `deleteObject` to its
// connected target, or, with none, `deleteAccount` to the objects of the
// selected items. A right click selects the clicked row before the menu.
class QVTKeyDownOutlineView : public QVTMOutlineView
{
    Q_OBJECT

public:
    explicit QVTKeyDownOutlineView(QWidget *parent = nullptr);

    void setKeyDownTarget(QObject *target) { m_keyDownTarget = target; }
    QObject *keyDownTarget() const { return m_keyDownTarget; }
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

    // Whether the selected item's object offered to delete itself the last
    // time the delete key was pressed.
    bool selectedObjectCanDelete() const { return m_selectedObjectCanDelete; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void deleteSelection();
    QObject *representedObject(const QModelIndex &index) const;

    QPointer<QObject> m_keyDownTarget;
    QPointer<QMenu> m_menu;
    bool m_selectedObjectCanDelete = false;
};
