#pragma once

#include "tables/QVTPersistentColumns.h"
#include "views/QVTMTableView.h"

#include <QPointer>

class QAction;

// The older table that keeps its whole column set as a keyed archive and
// does not store which columns are visible.
class QVTTableView : public QVTMTableView
{
    Q_OBJECT

public:
    explicit QVTTableView(QWidget *parent = nullptr);
    ~QVTTableView() override;

    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name) { m_autosaveName = name; }
    QString persistentColumnsAutosaveName() const;

    QVTPersistentColumns &persistentColumns() { return m_columns; }
    const QVTPersistentColumns &persistentColumns() const { return m_columns; }
    // Receives the column menu as its submenu.
    void setSubmenu(QAction *item) { m_columns.setMenuItemForSubmenu(item); }

    void awakeFromNib();
    void loadPersistentColumns();
    void toggleColumnVisible(QAction *sender);

private:
    QVTPersistentColumns m_columns;
    QString m_autosaveName;
};
