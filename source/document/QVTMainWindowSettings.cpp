/*
 * Keeps a document's window state as one shared object in the package's settings and converts it
 * to and from a keyed archive. qvtMainWindowSettings finds or creates that object, and the coding
 * struct writes and reads its fields once registerArchiveClass has made the class known to the
 * registry. Values that were never set are archived as null variants, so they come back unset
 * rather than empty. The frame travels as text through the two rectangle functions at the end.
 */
#include "QVTMainWindowSettings.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "primary/QVTAccountsPackage.h"

#include <QRegularExpression>

using namespace mirvo;

namespace {
const QString kWindowFrame = QStringLiteral("windowFrame");
const QString kDividerPosition = QStringLiteral("dividerPosition");
const QString kShowAuxiliaryView = QStringLiteral("showAuxiliaryView");
const QString kExpandedItems = QStringLiteral("sourceListExpandedItems");
const QString kSelectedItemId = QStringLiteral("sourceListSelectedItemId");
const QString kViewSettings = QStringLiteral("accountsViewControllerSettings");
} // namespace

VariantSet &QVTMainWindowSettings::sourceListExpandedItems()
{
    // Reading creates the set, so hasSourceListExpandedItems() is true from here on and the next
    // encode writes an empty set instead of null. Call that method first if the difference
    // matters.
    if (!m_expandedItems)
        m_expandedItems = VariantSet();
    return *m_expandedItems;
}

QVariantMap &QVTMainWindowSettings::accountsViewControllerSettings()
{
    if (!m_viewSettings)
        m_viewSettings = QVariantMap();
    return *m_viewSettings;
}

struct QVTMainWindowSettingsCoding
{
    static void encode(KeyedArchiver &archiver, const QVTMainWindowSettings::Pointer &settings)
    {
        // A null pointer has no fields to write, so the archiver is put into its failed state and
        // nothing is encoded.
        if (!settings) {
            archiver.failWithError(Error(QStringLiteral("QVTMainWindowSettings"), 1,
                                         QStringLiteral("No window settings to archive")));
            return;
        }
        archiver.encodeObject(qvtStringFromRect(settings->m_windowFrame), kWindowFrame);
        archiver.encodeDouble(settings->m_dividerPosition, kDividerPosition);
        archiver.encodeBool(settings->m_showAuxiliaryView, kShowAuxiliaryView);
        archiver.encodeObject(settings->m_expandedItems ? QVariant::fromValue(*settings->m_expandedItems) : QVariant(),
                              kExpandedItems);
        // isNull, not isEmpty: an empty but non-null id is still written as a string.
        archiver.encodeObject(settings->m_selectedItemId.isNull() ? QVariant() : QVariant(settings->m_selectedItemId),
                              kSelectedItemId);
        archiver.encodeObject(settings->m_viewSettings ? QVariant(*settings->m_viewSettings) : QVariant(), kViewSettings);
    }

    // Creation defaults first, then every field from the archive: a missing
    // key gives the coder's zero value, not the default.
    static QVariant decode(KeyedUnarchiver &unarchiver)
    {
        auto settings = std::make_shared<QVTMainWindowSettings>();
        settings->m_windowFrame = qvtRectFromString(unarchiver.decodeObject(kWindowFrame).toString());
        settings->m_dividerPosition = unarchiver.decodeDouble(kDividerPosition);
        settings->m_showAuxiliaryView = unarchiver.decodeBool(kShowAuxiliaryView);
        const QVariant expanded = unarchiver.decodeObject(kExpandedItems);
        // canConvert alone would also accept other types that merely convert to a set; the exact
        // type comparison limits this to a real VariantSet. Anything else leaves the field unset.
        if (expanded.canConvert<VariantSet>() && expanded.metaType() == QMetaType::fromType<VariantSet>())
            settings->m_expandedItems = expanded.value<VariantSet>();
        else
            settings->m_expandedItems.reset();
        const QVariant selected = unarchiver.decodeObject(kSelectedItemId);
        settings->m_selectedItemId = selected.metaType().id() == QMetaType::QString ? selected.toString() : QString();
        const QVariant views = unarchiver.decodeObject(kViewSettings);
        if (views.metaType().id() == QMetaType::QVariantMap)
            settings->m_viewSettings = views.toMap();
        else
            settings->m_viewSettings.reset();
        return QVariant::fromValue(settings);
    }
};

void QVTMainWindowSettings::registerArchiveClass()
{
    // The static's initializer runs on the first call only, so repeated calls don't register the
    // class twice.
    static const bool registered = [] {
        KeyedArchiveRegistry::shared().registerValueClass<QVTMainWindowSettings::Pointer>(
            QString::fromLatin1(kQVTMainWindowSettingsKey), {QStringLiteral("NSObject")},
            &QVTMainWindowSettingsCoding::encode, &QVTMainWindowSettingsCoding::decode);
        return true;
    }();
    Q_UNUSED(registered);
}

QVTMainWindowSettings::Pointer qvtMainWindowSettings(QVTAccountsPackage *package)
{
    if (!package)
        return {};
    const QString key = QString::fromLatin1(kQVTMainWindowSettingsKey);
    const QVariant stored = package->settingsObjectForKey(key);
    if (stored.canConvert<QVTMainWindowSettings::Pointer>()) {
        // The variant can have the right type and still hold a null pointer; that case falls
        // through and is replaced by a new object.
        if (auto settings = stored.value<QVTMainWindowSettings::Pointer>())
            return settings;
    }
    auto settings = std::make_shared<QVTMainWindowSettings>();
    package->setSettingsObject(QVariant::fromValue(settings), key);
    return settings;
}

QString qvtStringFromRect(const QRectF &rect)
{
    // Seventeen significant digits let a double survive the trip through text unchanged. A frame
    // at 10, 20.5 sized 800 by 600 becomes "{{10, 20.5}, {800, 600}}".
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x(), 0, 'g', 17)
        .arg(rect.y(), 0, 'g', 17)
        .arg(rect.width(), 0, 'g', 17)
        .arg(rect.height(), 0, 'g', 17);
}

QRectF qvtRectFromString(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[4] = {0, 0, 0, 0};
    int i = 0;
    // Braces and commas are skipped, as only the numbers are matched, in the order x, y, width,
    // height. "{{10, 20}, {800" gives 10, 20, 800, 0; empty text gives a zero rectangle, and
    // numbers after the fourth are ignored.
    for (auto it = number.globalMatch(text); it.hasNext() && i < 4; ++i)
        values[i] = it.next().captured().toDouble();
    return QRectF(values[0], values[1], values[2], values[3]);
}
