#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

class QVTAccountsPackage;

// The document setting under which the template view keeps its sorts.
inline constexpr auto kQVTTransactionTemplateViewSettingsKey = "QVTTransactionTemplateViewSettings";

// The stored sort of each template view style (0 memorized payees, 1
// scheduled transactions, 2 import rules), kept in the document settings as
// a keyed archive of six integer entries.
class QVTTransactionTemplateViewSettings
{
public:
    struct Sort {
        qint32 order = 0;
        bool ascending = false;
        friend bool operator==(const Sort &, const Sort &) = default;
    };

    qint32 scheduleSortOrder = 0; // by next date
    bool scheduleSortAscending = true;
    qint32 payeeSortOrder = 1; // by title
    bool payeeSortAscending = true;
    qint32 importRuleSortOrder = 1; // by title
    bool importRuleSortAscending = true;

    // None for a style outside 0 to 2.
    std::optional<Sort> sortForViewStyle(qint32 viewStyle) const;
    // False when the style stores nothing or the sort is already the stored one.
    bool setSortForViewStyle(qint32 viewStyle, const Sort &sort);

    friend bool operator==(const QVTTransactionTemplateViewSettings &, const QVTTransactionTemplateViewSettings &) = default;

    // The archived class; registered before the first document settings are
    // read or written.
    static void registerArchiveClass();
    // The keys of the archive, in the order they are written.
    static const QStringList &archiveKeys();
    QByteArray archivedData() const;
};

Q_DECLARE_METATYPE(QVTTransactionTemplateViewSettings)

// The document's view settings; when it has none (or something else under
// the key), new defaults are stored there, which marks the settings dirty.
QVTTransactionTemplateViewSettings qvtTransactionTemplateViewSettings(QVTAccountsPackage &package);
void qvtStoreTransactionTemplateViewSettings(QVTAccountsPackage &package, const QVTTransactionTemplateViewSettings &settings);
