/*
 * Holds the ordered visible columns of a layout and converts them to and from two stored forms: a
 * list of maps, and an older keyed archive. storedColumns reads either form into plain entries,
 * and loadStoredColumns merges these into the columns already held: the held columns decide what
 * may appear, the entries decide order and width. The archive class has to be registered before
 * archiving or unarchiving, which both paths see to themselves. Header and defaults are not
 * touched here; callers pass values in and take them out.
 */
#include "tables/QVTPersistentColumnsState.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

#include <QSet>
#include <QVariantMap>

#include <mutex>

namespace QVTPersistentColumnsStateDetail {

const QString kIdentifierKey = QStringLiteral("identifier");
const QString kWidthKey = QStringLiteral("width");
// The column objects of the older form keep the platform's own keys.
const QString kArchivedColumnClass = QStringLiteral("NSTableColumn");
const QString kArchivedIdentifierKey = QStringLiteral("NSIdentifier");
const QString kArchivedWidthKey = QStringLiteral("NSWidth");

void registerArchivedColumnClass()
{
    // Writing and reading both come through here, so the class is registered by whichever runs
    // first, and once per process even with several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        mirvo::KeyedArchiveRegistry::shared().registerValueClass<QVTPersistentColumn>(
            kArchivedColumnClass, {QStringLiteral("NSObject")},
            [](mirvo::KeyedArchiver &archiver, const QVTPersistentColumn &column) {
                archiver.encodeObject(column.identifier, kArchivedIdentifierKey);
                archiver.encodeDouble(column.width, kArchivedWidthKey);
            },
            // Read back as the same two keys the dictionaries have, so both
            // forms load through one path.
            [](mirvo::KeyedUnarchiver &unarchiver) {
                QVariantMap entry;
                const QVariant identifier = unarchiver.decodeObject(kArchivedIdentifierKey);
                if (!identifier.isNull())
                    entry.insert(kIdentifierKey, identifier);
                // A missing width is left out of the map instead of being decoded to some default,
                // so it later counts as no width given.
                if (unarchiver.containsValue(kArchivedWidthKey))
                    entry.insert(kWidthKey, unarchiver.decodeDouble(kArchivedWidthKey));
                return QVariant(entry);
            });
    });
}

// Tests the type held, not whether it converts: a string holding 120 is refused although QVariant
// could turn it into a number.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace QVTPersistentColumnsStateDetail

QVTPersistentColumnsState::QVTPersistentColumnsState(QList<QVTPersistentColumn> visibleColumns)
    : m_columns(std::move(visibleColumns))
{
}

QString QVTPersistentColumnsState::persistentColumnsAutosaveName(const QString &autosaveName)
{
    return persistentColumnsAutosaveName(autosaveName, QStringLiteral("no autosave name provided"));
}

QString QVTPersistentColumnsState::persistentColumnsAutosaveName(const QString &autosaveName,
                                                                 const QString &fallback)
{
    // The name Files gives QVTTableView Persistent Columns Files. One call fills in all three
    // arguments, so a %1 inside the name stays as it is.
    return QStringLiteral("%1 %2 %3")
        .arg(QStringLiteral("QVTTableView"), QStringLiteral("Persistent Columns"),
             autosaveName.isEmpty() ? fallback : autosaveName);
}

QStringList QVTPersistentColumnsState::archiveClassNames()
{
    return mirvo::KeyedUnarchiver::propertyListClasses() << QVTPersistentColumnsStateDetail::kArchivedColumnClass;
}

QByteArray QVTPersistentColumnsState::archivedColumns(const QList<QVTPersistentColumn> &columns,
                                                      mirvo::Error *error)
{
    QVTPersistentColumnsStateDetail::registerArchivedColumnClass();
    QVariantList objects;
    objects.reserve(columns.size());
    for (const QVTPersistentColumn &column : columns)
        objects.append(QVariant::fromValue(column));
    return mirvo::KeyedArchiver::archivedDataWithRootObject(objects, error);
}

QList<QVTPersistentColumn> QVTPersistentColumnsState::storedColumns(const QVariant &storedValue)
{
    QVariantList entries;
    // The type alone tells the two forms apart. Another type, a failed unarchiving or a root that
    // is not a list leaves no entries.
    if (storedValue.typeId() == QMetaType::QByteArray) {
        QVTPersistentColumnsStateDetail::registerArchivedColumnClass();
        mirvo::Error error;
        const QVariant root = mirvo::KeyedUnarchiver::unarchive(storedValue.toByteArray(), archiveClassNames(), &error);
        if (!error && root.typeId() == QMetaType::QVariantList)
            entries = root.toList();
    } else if (storedValue.typeId() == QMetaType::QVariantList) {
        entries = storedValue.toList();
    }

    QList<QVTPersistentColumn> columns;
    columns.reserve(entries.size());
    for (const QVariant &entry : entries) {
        QVTPersistentColumn column;
        // An entry without a numeric width keeps the column's own width.
        column.width = -1.0;
        if (entry.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = entry.toMap();
            const QVariant identifier = map.value(QVTPersistentColumnsStateDetail::kIdentifierKey);
            if (identifier.typeId() == QMetaType::QString)
                column.identifier = identifier.toString();
            const QVariant width = map.value(QVTPersistentColumnsStateDetail::kWidthKey);
            if (QVTPersistentColumnsStateDetail::isNumber(width))
                column.width = width.toDouble();
        }
        // Even an entry that is not a map is added, with an empty identifier and width -1;
        // loadStoredColumns matches it to nothing.
        columns.append(column);
    }
    return columns;
}

int QVTPersistentColumnsState::indexOfColumnWithIdentifier(const QString &identifier) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).identifier == identifier)
            return int(i);
    }
    return -1;
}

void QVTPersistentColumnsState::loadStoredValue(const QVariant &storedValue)
{
    loadStoredColumns(storedColumns(storedValue));
}

// A column stays only if an entry names it. With a 100, b 60, c 40 held and c 50, x 30, a -1, c 70
// stored, the result is c 50, a 100: b is dropped, x is ignored, a keeps its width and the second
// c has no effect.
void QVTPersistentColumnsState::loadStoredColumns(const QList<QVTPersistentColumn> &stored)
{
    auto firstEntry = [&stored](const QString &identifier) -> const QVTPersistentColumn * {
        // Columns without an identifier cannot be recognised again, so a load drops them.
        if (identifier.isEmpty())
            return nullptr;
        for (const QVTPersistentColumn &entry : stored) {
            if (entry.identifier == identifier)
                return &entry;
        }
        return nullptr;
    };

    QList<QVTPersistentColumn> kept;
    for (const QVTPersistentColumn &column : std::as_const(m_columns)) {
        const QVTPersistentColumn *entry = firstEntry(column.identifier);
        if (!entry)
            continue;
        QVTPersistentColumn loaded = column;
        // Width 0 is taken as stored; a negative one means that none was given.
        if (entry->width >= 0.0)
            loaded.width = entry->width;
        kept.append(loaded);
    }

    // Matched columns take the stored order. Entries naming no column (or
    // naming one again) take no place, so no column moves past the last.
    QList<QVTPersistentColumn> ordered;
    ordered.reserve(kept.size());
    QSet<QString> placed;
    for (const QVTPersistentColumn &entry : stored) {
        if (placed.contains(entry.identifier))
            continue;
        for (const QVTPersistentColumn &column : std::as_const(kept)) {
            if (column.identifier == entry.identifier) {
                ordered.append(column);
                placed.insert(entry.identifier);
                break;
            }
        }
    }
    m_columns = ordered;
}

void QVTPersistentColumnsState::removeColumns(const QStringList &identifiers)
{
    // The index is looked up afresh for each identifier, as a removal shifts the columns behind
    // it; unknown identifiers are skipped.
    for (const QString &identifier : identifiers) {
        const int index = indexOfColumnWithIdentifier(identifier);
        if (index >= 0)
            m_columns.removeAt(index);
    }
}

void QVTPersistentColumnsState::showColumnFirst(const QVTPersistentColumn &column)
{
    // A column already visible keeps its place and its width.
    if (isColumnVisible(column.identifier))
        return;
    m_columns.prepend(column);
}

void QVTPersistentColumnsState::setWidth(const QString &identifier, double width)
{
    const int index = indexOfColumnWithIdentifier(identifier);
    if (index >= 0)
        m_columns[index].width = width;
}

// Gives the list form, under the keys storedColumns reads back; widths stay doubles, a type
// isNumber accepts.
QVariantList QVTPersistentColumnsState::storedValue() const
{
    QVariantList value;
    value.reserve(m_columns.size());
    for (const QVTPersistentColumn &column : m_columns)
        value.append(QVariantMap{{QVTPersistentColumnsStateDetail::kIdentifierKey, column.identifier}, {QVTPersistentColumnsStateDetail::kWidthKey, column.width}});
    return value;
}
