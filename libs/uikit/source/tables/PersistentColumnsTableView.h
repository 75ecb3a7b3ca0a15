#pragma once

#include "tables/QVTPersistentColumns.h"
#include "views/QVTMTableView.h"

#include <QPointer>

#include <QMenu>

// A table that remembers across launches which columns the user shows, in
// which order and how wide, and offers a menu to show or hide each column.
// Set the model, the autosave name and the connected objects, then call
// awakeFromNib() once.
class PersistentColumnsTableView : public QVTMTableView
{
    Q_OBJECT

public:
    explicit PersistentColumnsTableView(QWidget *parent = nullptr);
    ~PersistentColumnsTableView() override;

    virtual QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name) { m_autosaveName = name; }
    QString persistentColumnsAutosaveName() const;

    QVTPersistentColumns &persistentColumns() { return m_columns; }
    const QVTPersistentColumns &persistentColumns() const { return m_columns; }

    // Receives `remove` when the user presses the delete key.
    void setKeyDownTarget(QObject *target) { m_keyDownTarget = target; }
    QObject *keyDownTarget() const { return m_keyDownTarget; }
    // The view's own menu, shown on a right click.
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

    const QList<int> &hiddenOnFirstLaunch() const { return m_hiddenOnFirstLaunch; }

    // How long a moved or resized column waits before it is kept.
    static constexpr int kColumnChangeSettleMs = 200;

    void awakeFromNib();
    // The column menu at a point of the header, each item checked when its column shows.
    void showHeaderMenu(const QPoint &headerPosition);
    // Subclasses fill their rules (columns hidden on first use) here.
    virtual void loadupEditableColumnRules() {}
    void checkHiddenOnFirstLaunch();
    // Shows or hides the column of a column-menu item.
    void toggleColumnVisible(QAction *sender);
    // Shares the view's width equally among the visible columns.
    void sizeToFit();

protected:
    void setHiddenOnFirstLaunch(QList<int> columns) { m_hiddenOnFirstLaunch = std::move(columns); }
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void registerForNotifications();

    QVTPersistentColumns m_columns;
    QString m_autosaveName;
    QPointer<QObject> m_keyDownTarget;
    QPointer<QMenu> m_menu;
    QList<int> m_hiddenOnFirstLaunch;
};
