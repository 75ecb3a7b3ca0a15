/*
 * Restores a table's column set from the user defaults, or stores the model's columns when nothing
 * is stored yet, and lets a menu show and hide columns. awakeFromNib() drives this: it sets the
 * preference key, loads or captures the columns, then builds the menu, whose items come back to
 * toggleColumnVisible(). The column work itself is left to m_columns, which is bound to the
 * horizontal header.
 */
#include "tables/QVTTableView.h"

#include "defaults/UserDefaults.h"

#include <QHeaderView>

QVTTableView::QVTTableView(QWidget *parent)
    : QVTMTableView(parent)
    , m_columns(*horizontalHeader())
{
}

QVTTableView::~QVTTableView() = default;

QString QVTTableView::persistentColumnsAutosaveName() const
{
    return QVTPersistentColumnsState::persistentColumnsAutosaveName(m_autosaveName);
}

void QVTTableView::awakeFromNib()
{
    // The key comes before the stored value is looked up under it. setAutosaveName() has to run
    // earlier still, since it does not touch a key already set.
    m_columns.setPreferenceKey(persistentColumnsAutosaveName());
    if (m_columns.hasStoredValue()) {
        loadPersistentColumns();
    } else {
        m_columns.captureAllTableColumns();
        m_columns.savePersistentColumnsInPreferences();
    }
    m_columns.buildColumnMenu(false, this, [this](QAction *item) { toggleColumnVisible(item); });
}

void QVTTableView::loadPersistentColumns()
{
    // The archived columns become the column set; the visible ones stay as
    // they are. Archived columns the model does not have are left out.
    QList<int> columns;
    const QList<QVTPersistentColumn> archived =
        QVTPersistentColumnsState::storedColumns(m_columns.userDefaults().objectForKey(m_columns.preferenceKey()));
    for (const QVTPersistentColumn &entry : archived) {
        for (int logical = 0; logical < horizontalHeader()->count(); ++logical) {
            // The stored order is kept and a repeated identifier counts once: with model columns
            // a, b and stored entries b, a, b the list becomes 1, 0.
            if (!columns.contains(logical) && !entry.identifier.isEmpty()
                && m_columns.identifier(logical) == entry.identifier) {
                columns.append(logical);
                break;
            }
        }
    }
    m_columns.setAllTableColumns(columns);
}

void QVTTableView::toggleColumnVisible(QAction *sender)
{
    const int column = m_columns.columnOfMenuItem(sender);
    if (column < 0)
        return;
    if (m_columns.tableColumnIsVisible(column))
        m_columns.removeTableColumns({column});
    else
        m_columns.showColumnLast(column);
}
