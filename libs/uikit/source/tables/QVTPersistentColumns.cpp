/*
 * Reads a header's sections into a layout of identifiers and widths, and puts such a layout back
 * by hiding, moving and resizing sections. Loading merges the stored value into the current layout
 * through QVTPersistentColumnsState; saving writes columns under the preference key. The column
 * menu and its item tags rest on the list taken by captureAllTableColumns, so that list has to be
 * filled before buildColumnMenu and stay unchanged while the items are in use. The column menu and
 * the held copy share actions, and both are validated as they open.
 */
#include "tables/QVTPersistentColumns.h"

#include "defaults/UserDefaults.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QMenu>

QVTPersistentColumns::QVTPersistentColumns(QHeaderView &header)
    : m_header(header)
{
}

QVTPersistentColumns::~QVTPersistentColumns() = default;

void QVTPersistentColumns::setUserDefaults(mirvo::UserDefaults *defaults)
{
    m_defaults = defaults;
}

mirvo::UserDefaults &QVTPersistentColumns::userDefaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

bool QVTPersistentColumns::hasStoredValue() const
{
    return !userDefaults().objectForKey(m_preferenceKey).isNull();
}

QString QVTPersistentColumns::identifier(int logicalColumn) const
{
    const QAbstractItemModel *model = m_header.model();
    if (!model)
        return {};
    return model->headerData(logicalColumn, m_header.orientation(), kQVTColumnIdentifierRole).toString();
}

QString QVTPersistentColumns::title(int logicalColumn) const
{
    const QAbstractItemModel *model = m_header.model();
    const QString text = model ? model->headerData(logicalColumn, m_header.orientation(), Qt::DisplayRole).toString()
                               : QString();
    return text.isEmpty() ? QStringLiteral("no title given") : text;
}

QList<int> QVTPersistentColumns::currentColumns() const
{
    QList<int> columns;
    for (int visual = 0; visual < m_header.count(); ++visual) {
        const int logical = m_header.logicalIndex(visual);
        if (!m_header.isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

QVTPersistentColumnsState QVTPersistentColumns::state() const
{
    QList<QVTPersistentColumn> columns;
    for (int logical : currentColumns())
        columns.append({identifier(logical), double(m_header.sectionSize(logical))});
    return QVTPersistentColumnsState(columns);
}

void QVTPersistentColumns::applyState(const QVTPersistentColumnsState &state)
{
    QList<int> shown;
    for (const QVTPersistentColumn &column : state.visibleColumns()) {
        for (int logical = 0; logical < m_header.count(); ++logical) {
            // A section is claimed once, so two entries with the same identifier take two
            // different sections rather than the first one twice.
            if (!shown.contains(logical) && identifier(logical) == column.identifier) {
                shown.append(logical);
                break;
            }
        }
    }
    // Showing comes before sizing, because a hidden section reports size 0 and would mislead the
    // width comparison below.
    for (int logical = 0; logical < m_header.count(); ++logical)
        m_header.setSectionHidden(logical, !shown.contains(logical));
    // Sections are placed from the left, so those already placed stay put. With a, b, c on screen
    // and c, a wanted, c moves from 2 to 0, which leaves a at 1, where it belongs.
    for (qsizetype position = 0; position < shown.size(); ++position) {
        const int logical = shown.at(position);
        const int from = m_header.visualIndex(logical);
        if (from != int(position))
            m_header.moveSection(from, int(position));
        const double width = state.visibleColumns().at(position).width;
        if (qRound(width) != m_header.sectionSize(logical))
            m_header.resizeSection(logical, qRound(width));
    }
}

void QVTPersistentColumns::captureAllTableColumns()
{
    // Sections hidden at this moment are left out, so this has to run before any are hidden that
    // the menu should still offer.
    m_allTableColumns = currentColumns();
}

int QVTPersistentColumns::columnWithIdentifier(const QString &columnIdentifier) const
{
    for (int logical : m_allTableColumns) {
        if (identifier(logical) == columnIdentifier)
            return logical;
    }
    return -1;
}

bool QVTPersistentColumns::tableColumnIsVisible(int logicalColumn) const
{
    return indexOfTableColumnWithIdentifier(identifier(logicalColumn)) >= 0;
}

int QVTPersistentColumns::indexOfTableColumnWithIdentifier(const QString &columnIdentifier) const
{
    const QList<int> columns = currentColumns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (identifier(columns.at(i)) == columnIdentifier)
            return int(i);
    }
    return -1;
}

void QVTPersistentColumns::removeTableColumns(const QList<int> &columns)
{
    for (int logical : columns)
        m_header.setSectionHidden(logical, true);
}

void QVTPersistentColumns::showColumnFirst(int logicalColumn)
{
    m_header.setSectionHidden(logicalColumn, false);
    m_header.moveSection(m_header.visualIndex(logicalColumn), 0);
}

void QVTPersistentColumns::showColumnLast(int logicalColumn)
{
    m_header.setSectionHidden(logicalColumn, false);
    // The count includes hidden sections, so the column lands behind those as well.
    m_header.moveSection(m_header.visualIndex(logicalColumn), m_header.count() - 1);
}

void QVTPersistentColumns::loadPersistentColumns()
{
    // Only columns visible now can be matched; the others stay hidden. With nothing stored the
    // layout comes out empty and every section gets hidden, so callers need to ask hasStoredValue
    // first.
    QVTPersistentColumnsState loaded = state();
    loaded.loadStoredValue(userDefaults().objectForKey(m_preferenceKey));
    applyState(loaded);
}

void QVTPersistentColumns::saveVisibleColumnsInPreferences()
{
    userDefaults().setObject(state().storedValue(), m_preferenceKey);
}

void QVTPersistentColumns::savePersistentColumnsInPreferences()
{
    QList<QVTPersistentColumn> columns;
    for (int logical : m_allTableColumns)
        columns.append({identifier(logical), double(m_header.sectionSize(logical))});
    mirvo::Error error;
    const QByteArray archive = QVTPersistentColumnsState::archivedColumns(columns, &error);
    // A failed archive leaves the value stored earlier in place.
    if (!error)
        userDefaults().setObject(archive, m_preferenceKey);
}

void QVTPersistentColumns::buildColumnMenu(bool skipColumnsWithoutIdentifier, QObject *context,
                                           std::function<void(QAction *)> toggle)
{
    // Replacing the menu deletes the old one and the items it owns, which then vanish from the
    // held copy too.
    m_columnMenu = std::make_unique<QMenu>();
    QObject::connect(m_columnMenu.get(), &QMenu::aboutToShow, context,
                     [this] { validateMenu(m_columnMenu.get()); });
    for (qsizetype i = 0; i < m_allTableColumns.size(); ++i) {
        const int logical = m_allTableColumns.at(i);
        if (skipColumnsWithoutIdentifier && identifier(logical).isEmpty())
            continue;
        QAction *item = m_columnMenu->addAction(title(logical));
        item->setCheckable(true);
        // The tag is the place in m_allTableColumns, not the logical section. With columns 3, 0, 5
        // and 0 skipped for its empty identifier, the items carry 0 and 2, and columnOfMenuItem
        // turns 2 back into 5.
        item->setData(int(i));
        QObject::connect(item, &QAction::triggered, context, [toggle, item] { toggle(item); });
        if (m_menuForTableColumns)
            m_menuForTableColumns->addAction(item);
    }
    if (m_menuForTableColumns) {
        QFont small = QApplication::font();
        small.setPointSize(10);
        for (QAction *item : m_menuForTableColumns->actions())
            item->setFont(small);
    } else {
        setMenuForTableColumns(m_columnMenu.get());
    }
    if (m_menuItemForSubmenu)
        m_menuItemForSubmenu->setMenu(m_columnMenu.get());
}

bool QVTPersistentColumns::validateMenuItem(QAction *item) const
{
    const int logical = columnOfMenuItem(item);
    if (logical < 0)
        return false;
    item->setChecked(tableColumnIsVisible(logical));
    return logical != m_fixedColumn;
}

int QVTPersistentColumns::columnOfMenuItem(const QAction *item) const
{
    bool ok = false;
    // An item without data fails the conversion and yields -1, which is how validateMenu tells
    // other entries from column items and leaves them alone.
    const int tag = item ? item->data().toInt(&ok) : -1;
    if (!ok || tag < 0 || tag >= m_allTableColumns.size())
        return -1;
    return m_allTableColumns.at(tag);
}

void QVTPersistentColumns::setMenuForTableColumns(QMenu *menu)
{
    // Going on with the held menu would replace it and delete the very object the caller passed
    // in.
    if (menu == m_menuForTableColumns.get())
        return;
    if (!menu) {
        m_menuForTableColumns.reset();
        return;
    }
    auto copy = std::make_unique<QMenu>(menu->title());
    // The copy shows the same QAction objects without owning them, so check marks agree in both
    // menus, and an item disappears from the copy when its owner deletes it.
    copy->addActions(menu->actions());
    QObject::connect(copy.get(), &QMenu::aboutToShow, copy.get(), [this, shown = copy.get()] { validateMenu(shown); });
    m_menuForTableColumns = std::move(copy);
}

void QVTPersistentColumns::validateMenu(QMenu *menu) const
{
    for (QAction *item : menu->actions()) {
        if (columnOfMenuItem(item) >= 0)
            item->setEnabled(validateMenuItem(item));
    }
}
