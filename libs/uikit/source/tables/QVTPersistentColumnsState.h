#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One column of a table as the column layouts store it.
struct QVTPersistentColumn
{
    QString identifier;
    double width = 0.0;

    friend bool operator==(const QVTPersistentColumn &, const QVTPersistentColumn &) = default;
};

// The visible columns of a table or outline view, in on-screen order, and
// the rules by which a stored column layout changes them. It knows nothing
// of widgets, so the views and the conformance harness share it.
class QVTPersistentColumnsState
{
public:
    QVTPersistentColumnsState() = default;
    explicit QVTPersistentColumnsState(QList<QVTPersistentColumn> visibleColumns);

    // The user-defaults key of a view's layout.
    static QString persistentColumnsAutosaveName(const QString &autosaveName);
    // Same, with the text used when the view has no autosave name.
    static QString persistentColumnsAutosaveName(const QString &autosaveName, const QString &fallback);

    // The entries of a stored value: a list of "identifier"/"width"
    // dictionaries, or the older keyed archive of column objects. Anything
    // else (and an archive that cannot be read) has no entries.
    static QList<QVTPersistentColumn> storedColumns(const QVariant &storedValue);
    // The older form: a keyed archive of the column objects.
    static QByteArray archivedColumns(const QList<QVTPersistentColumn> &columns, mirvo::Error *error);
    // The classes the older form may hold.
    static QStringList archiveClassNames();

    const QList<QVTPersistentColumn> &visibleColumns() const { return m_columns; }
    int indexOfColumnWithIdentifier(const QString &identifier) const;
    bool isColumnVisible(const QString &identifier) const { return indexOfColumnWithIdentifier(identifier) >= 0; }

    // Applies a stored layout: columns it does not name are hidden, the
    // others take their stored widths and the stored order.
    void loadStoredValue(const QVariant &storedValue);
    void loadStoredColumns(const QList<QVTPersistentColumn> &stored);
    // Hides the visible columns with these identifiers.
    void removeColumns(const QStringList &identifiers);
    // Shows a hidden column as the first one; nothing when it is visible.
    void showColumnFirst(const QVTPersistentColumn &column);
    void setWidth(const QString &identifier, double width);

    // The current form to store: one dictionary per visible column.
    QVariantList storedValue() const;

private:
    QList<QVTPersistentColumn> m_columns;
};
