/*
 * Holds a sort order and direction for each template view style and moves them to and from the
 * document's settings as an archived value. Reading and storing both register the archive class
 * first, so the archiver knows how to encode and decode it. Reading can also write: when the
 * stored object is not of this class, defaults are stored and returned. Callers change a settings
 * value in memory and then store it explicitly.
 */
#include "QVTTransactionTemplateViewSettings.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "primary/QVTAccountsPackage.h"

#include <QStringList>

using namespace mirvo;

std::optional<QVTTransactionTemplateViewSettings::Sort> QVTTransactionTemplateViewSettings::sortForViewStyle(qint32 viewStyle) const
{
    switch (viewStyle) {
    case 0:
        return Sort{payeeSortOrder, payeeSortAscending};
    case 1:
        return Sort{scheduleSortOrder, scheduleSortAscending};
    case 2:
        return Sort{importRuleSortOrder, importRuleSortAscending};
    default:
        return std::nullopt;
    }
}

bool QVTTransactionTemplateViewSettings::setSortForViewStyle(qint32 viewStyle, const Sort &sort)
{
    // An unknown style gives no sort, which never equals the given one, so the second test is what
    // turns it away.
    if (sortForViewStyle(viewStyle) == sort || !sortForViewStyle(viewStyle))
        return false;
    switch (viewStyle) {
    case 0:
        payeeSortOrder = sort.order;
        payeeSortAscending = sort.ascending;
        break;
    case 1:
        scheduleSortOrder = sort.order;
        scheduleSortAscending = sort.ascending;
        break;
    // Only style 2 gets here, because the check above has let nothing but 0 to 2 through.
    default:
        importRuleSortOrder = sort.order;
        importRuleSortAscending = sort.ascending;
        break;
    }
    return true;
}

const QStringList &QVTTransactionTemplateViewSettings::archiveKeys()
{
    // encodeViewSettings and decodeViewSettings pick keys by position, so reordering this list
    // without changing both would swap values between fields. Renaming a key would make entries in
    // existing archives unreachable.
    static const QStringList keys{QStringLiteral("scheduleSortOrder"),   QStringLiteral("scheduleSortAscending"),
                                  QStringLiteral("payeeSortOrder"),      QStringLiteral("payeeSortAscending"),
                                  QStringLiteral("importRuleSortOrder"), QStringLiteral("importRuleSortAscending")};
    return keys;
}

namespace {

// The index used for each field here must match the one in decodeViewSettings.
void encodeViewSettings(KeyedArchiver &archiver, const QVTTransactionTemplateViewSettings &settings)
{
    const QStringList &keys = QVTTransactionTemplateViewSettings::archiveKeys();
    // BOOLs are archived as the integers 0 and 1, like the orders.
    archiver.encodeInt32(settings.scheduleSortOrder, keys[0]);
    archiver.encodeInt32(settings.scheduleSortAscending ? 1 : 0, keys[1]);
    archiver.encodeInt32(settings.payeeSortOrder, keys[2]);
    archiver.encodeInt32(settings.payeeSortAscending ? 1 : 0, keys[3]);
    archiver.encodeInt32(settings.importRuleSortOrder, keys[4]);
    archiver.encodeInt32(settings.importRuleSortAscending ? 1 : 0, keys[5]);
}

// Every field is read, so a missing entry gives order 0 or descending, not
// the default.
QVariant decodeViewSettings(KeyedUnarchiver &unarchiver)
{
    const QStringList &keys = QVTTransactionTemplateViewSettings::archiveKeys();
    QVTTransactionTemplateViewSettings settings;
    settings.scheduleSortOrder = unarchiver.decodeInt32(keys[0]);
    // Any nonzero entry reads as ascending, not just the 1 that is written.
    settings.scheduleSortAscending = unarchiver.decodeInt32(keys[1]) != 0;
    settings.payeeSortOrder = unarchiver.decodeInt32(keys[2]);
    settings.payeeSortAscending = unarchiver.decodeInt32(keys[3]) != 0;
    settings.importRuleSortOrder = unarchiver.decodeInt32(keys[4]);
    settings.importRuleSortAscending = unarchiver.decodeInt32(keys[5]) != 0;
    return QVariant::fromValue(settings);
}

} // namespace

void QVTTransactionTemplateViewSettings::registerArchiveClass()
{
    // The static's initialiser runs once, so the callers in this file can each ask for
    // registration without registering twice.
    static const bool registered = [] {
        // The archived class name is the same text as the settings key, so changing that constant
        // changes both where the settings are looked up and how they are named inside the archive.
        KeyedArchiveRegistry::shared().registerValueClass<QVTTransactionTemplateViewSettings>(
            QString::fromLatin1(kQVTTransactionTemplateViewSettingsKey), {QStringLiteral("NSObject")}, &encodeViewSettings,
            &decodeViewSettings);
        return true;
    }();
    Q_UNUSED(registered);
}

QByteArray QVTTransactionTemplateViewSettings::archivedData() const
{
    registerArchiveClass();
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(*this));
}

QVTTransactionTemplateViewSettings qvtTransactionTemplateViewSettings(QVTAccountsPackage &package)
{
    // Comes before the lookup, so that a stored archive can be decoded into this class.
    QVTTransactionTemplateViewSettings::registerArchiveClass();
    const QString key = QString::fromLatin1(kQVTTransactionTemplateViewSettingsKey);
    const QVariant stored = package.settingsObjectForKey(key);
    // An exact type match: a missing entry gives another type too, so it falls through to the
    // defaults like a foreign object does.
    if (stored.metaType() == QMetaType::fromType<QVTTransactionTemplateViewSettings>())
        return stored.value<QVTTransactionTemplateViewSettings>();
    const QVTTransactionTemplateViewSettings defaults;
    qvtStoreTransactionTemplateViewSettings(package, defaults);
    return defaults;
}

void qvtStoreTransactionTemplateViewSettings(QVTAccountsPackage &package, const QVTTransactionTemplateViewSettings &settings)
{
    // Stores and marks the settings dirty without comparing. The answer of setSortForViewStyle
    // tells a caller whether there is anything new to store.
    QVTTransactionTemplateViewSettings::registerArchiveClass();
    package.setSettingsObject(QVariant::fromValue(settings), QString::fromLatin1(kQVTTransactionTemplateViewSettingsKey));
    package.markSettingsDirty();
}
