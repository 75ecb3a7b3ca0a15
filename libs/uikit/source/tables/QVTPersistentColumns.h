#pragma once

#include "tables/QVTPersistentColumnsState.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QHeaderView;
#include <QMenu>
class QObject;

namespace mirvo {
class UserDefaults;
}

// The header-data role under which a model names its columns.
inline constexpr int kQVTColumnIdentifierRole = Qt::UserRole + 81;

// The column layout of one view that remembers its columns: the sections of
// its header, which the user shows, hides, moves and resizes, kept in the
// user defaults under the view's key. Columns are logical sections; a
// hidden column stays in the header, so `allTableColumns` can show it again.
class QVTPersistentColumns
{
public:
    explicit QVTPersistentColumns(QHeaderView &header);
    ~QVTPersistentColumns();
    QVTPersistentColumns(const QVTPersistentColumns &) = delete;
    QVTPersistentColumns &operator=(const QVTPersistentColumns &) = delete;

    void setUserDefaults(mirvo::UserDefaults *defaults);
    mirvo::UserDefaults &userDefaults() const;
    void setPreferenceKey(const QString &key) { m_preferenceKey = key; }
    const QString &preferenceKey() const { return m_preferenceKey; }
    bool hasStoredValue() const;

    // The column whose menu item is disabled and which cannot be hidden
    // (an outline view's tree column); -1 for none.
    void setFixedColumn(int logicalColumn) { m_fixedColumn = logicalColumn; }
    int fixedColumn() const { return m_fixedColumn; }

    QString identifier(int logicalColumn) const;
    QString title(int logicalColumn) const;
    // The visible columns in on-screen order.
    QList<int> currentColumns() const;
    QVTPersistentColumnsState state() const;
    // Shows, hides, orders and sizes the header's sections as `state` says.
    void applyState(const QVTPersistentColumnsState &state);

    // Every column the view has now, in on-screen order; kept from then on.
    void captureAllTableColumns();
    const QList<int> &allTableColumns() const { return m_allTableColumns; }
    void setAllTableColumns(QList<int> columns) { m_allTableColumns = std::move(columns); }
    // The first column of `allTableColumns` with this identifier, or -1.
    int columnWithIdentifier(const QString &identifier) const;

    bool tableColumnIsVisible(int logicalColumn) const;
    int indexOfTableColumnWithIdentifier(const QString &identifier) const;
    void removeTableColumns(const QList<int> &columns);
    // Shows a hidden column as the first one.
    void showColumnFirst(int logicalColumn);
    // Shows a hidden column as the last one.
    void showColumnLast(int logicalColumn);

    void loadPersistentColumns();
    void saveVisibleColumnsInPreferences();
    // The older form: a keyed archive of every column.
    void savePersistentColumnsInPreferences();

    // The column menu: one checkable item per column of `allTableColumns`
    // (its data is the index), each calling `toggle` with itself.
    void buildColumnMenu(bool skipColumnsWithoutIdentifier, QObject *context, std::function<void(QAction *)> toggle);
    QMenu *columnMenu() const { return m_columnMenu.get(); }
    // Checks the item of a visible column; false for the fixed column's item.
    bool validateMenuItem(QAction *item) const;
    int columnOfMenuItem(const QAction *item) const;

    QAction *menuItemForSubmenu() const { return m_menuItemForSubmenu; }
    void setMenuItemForSubmenu(QAction *item) { m_menuItemForSubmenu = item; }
    QMenu *menuForTableColumns() const { return m_menuForTableColumns.get(); }
    // Keeps a copy holding the same items; nothing when given the held one.
    void setMenuForTableColumns(QMenu *menu);

private:
    void validateMenu(QMenu *menu) const;

    QHeaderView &m_header;
    mirvo::UserDefaults *m_defaults = nullptr;
    QString m_preferenceKey;
    QList<int> m_allTableColumns;
    int m_fixedColumn = -1;
    std::unique_ptr<QMenu> m_columnMenu;
    std::unique_ptr<QMenu> m_menuForTableColumns;
    QPointer<QAction> m_menuItemForSubmenu;
};
