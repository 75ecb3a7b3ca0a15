#pragma once

#include "core/Error.h"
#include "store/StoreDescription.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace mirvo {

class StoreKey;

class ObjectModel;
class SqliteConnection;

// The tables, columns and indexes a store file has, as SQLite reports them.
struct PhysicalSchema
{
    struct Column
    {
        QString name;
        QString type;
    };
    QHash<QString, QList<Column>> tables; // every table but SQLite's own and the metadata
    QHash<QString, QString> indexSql;     // index -> its CREATE INDEX (indexes SQLite made itself are left out)
    QHash<QString, QString> indexTable;   // index -> its table

    static std::optional<PhysicalSchema> read(SqliteConnection &connection, Error *error);
    bool hasColumn(const QString &table, const QString &column) const;
};

// What opening a store with a model takes: nothing (the store is of the
// model), or an upgrade from the model it was written by. An upgrade only
// adds: entities, optional or defaulted attributes, optional relationships,
// indexes; what the model dropped stays in the file, unread. Anything else
// (a changed type or kind, a new required attribute) is refused, as is a
// store of a model this build does not know, which is taken for a newer one.
//
// The upgrade never touches the store itself: it runs on a copy made by
// SQLite's backup beside the store, is checked and synced, and then takes
// the store's name, the original kept as "<store>.<old version>.backup".
// A process killed at any moment leaves either store whole; a copy left
// half-made is removed by the next open.
class StoreUpgrade
{
public:
    // Decides from the store's metadata and its file, read through
    // `connection` (which it leaves unchanged). Null with an error for a
    // store it refuses.
    static std::optional<StoreUpgrade> plan(SqliteConnection &connection, const QVariantMap &metadata,
                                            const ObjectModel &model, const QString &path, Error *error);

    // A store written before stores kept their description: its
    // description made again from its hashes, its tables and its rows, with
    // the current model's word for what the file cannot tell (optionality,
    // defaults, indexes of properties whose shape is unchanged).
    static std::optional<StoreDescription> rebuildDescription(SqliteConnection &connection, const QVariantMap &metadata,
                                                              const ObjectModel &model, Error *error);

    // A store without a description gets one, even where nothing else
    // changes (a store of this very model written before descriptions).
    bool isNeeded() const
    {
        return !m_statements.isEmpty() || m_from != m_description.versionIdentifier || !m_described;
    }
    // The version the store was written by, and its description after the upgrade.
    const QString &fromVersionIdentifier() const { return m_from; }
    const StoreDescription &description() const { return m_description; }
    const QStringList &statements() const { return m_statements; }

    // Copies, upgrades and swaps the store at `path`; `metadata` is the
    // store's and becomes the upgraded store's. An encrypted store is
    // read, copied and kept with its `key`.
    bool run(const QString &path, QVariantMap *metadata, Error *error, const StoreKey *key = nullptr) const;

    static QString backupPath(const QString &path, const QString &fromVersion);
    static QString workingCopyPath(const QString &path);

private:
    StoreDescription m_description;
    QString m_from;
    QStringList m_statements;
    bool m_described = true;
    QStringList m_writtenTables;
    QStringList m_storeTables; // every table of the store as planned, for the row counts
    QVariantMap m_hashes;
};

} // namespace mirvo
