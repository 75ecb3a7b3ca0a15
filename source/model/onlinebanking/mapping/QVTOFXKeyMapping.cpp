/*
 * Turns a property list into the lookup tables that decide how OFX items become import
 * dictionaries. The built-in list is read from the application's resources, checked to be a
 * dictionary, then split into key mappings, translated value texts and five key sets. A failed
 * read yields an empty dictionary and so a mapping with empty tables, so only the error argument
 * tells the caller that something went wrong.
 */
#include "mapping/QVTOFXKeyMapping.h"

#include "QVTOFXLogging.h"

#include "archive/PropertyList.h"

#include <QCoreApplication>
#include <QFile>

namespace ofx_key_mapping_detail {

// Only the keys count, so an entry set to false is still a member. A missing or non-dictionary
// value gives an empty set.
QSet<QString> memberSet(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return QSet<QString>(map.keyBegin(), map.keyEnd());
}

} // namespace ofx_key_mapping_detail

QVTOFXKeyMapping QVTOFXKeyMapping::fromDictionary(const QVariantMap &dictionary)
{
    using ofx_key_mapping_detail::memberSet;
    QVTOFXKeyMapping mapping;
    const QVariantMap keys = dictionary.value(QStringLiteral("keyMappings")).toMap();
    // An element whose import key is empty or not convertible to text is left out of both tables,
    // which therefore hold the same pairs: the map for ordered walks, the hash for lookups.
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        if (!it.value().toString().isEmpty())
        {
            mapping.m_keyMappings.insert(it.key(), it.value().toString());
            mapping.m_keyHash.insert(it.key(), it.value().toString());
        }
    // The texts are fixed in the language active now; a later language change needs a new mapping.
    // Without a translation the list's own text is kept.
    const QVariantMap values = dictionary.value(QStringLiteral("valueMappings")).toMap();
    // Looked up once here rather than for every item.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        mapping.m_valueMappings.insert(
            it.key(), QCoreApplication::translate("OFXKeyMappings", it.value().toString().toUtf8().constData()));
    mapping.m_decimals = memberSet(dictionary.value(QStringLiteral("formDecimalsFromKeys")));
    mapping.m_numbers = memberSet(dictionary.value(QStringLiteral("formNumbersFromKeys")));
    mapping.m_dates = memberSet(dictionary.value(QStringLiteral("formCalendarDatesFromKeys")));
    mapping.m_negative = memberSet(dictionary.value(QStringLiteral("makeNegativeFromKeys")));
    mapping.m_forceNegativeTypes = memberSet(dictionary.value(QStringLiteral("transactionTypesForceNegativeFromKeys")));
    return mapping;
}

QVariantMap QVTOFXKeyMapping::builtInDictionary(mirvo::Error *error)
{
    QFile file(QStringLiteral(":/onlinebanking/OFXKeyMappings.plist"));
    if (!file.open(QIODevice::ReadOnly)) {
        mirvo::setError(error, mirvo::Error(QStringLiteral("NSCocoaErrorDomain"), 260,
                                            QStringLiteral("The OFX key mappings could not be read.")));
        return {};
    }
    mirvo::Error readError;
    const QVariant list = mirvo::PropertyList::read(file.readAll(), &readError);
    // A list that parses but has, say, an array at its root is refused too; a parse error takes
    // precedence in the report.
    if (readError || list.typeId() != QMetaType::QVariantMap) {
        qCWarning(qvtOFXLog) << "the OFX key mappings are unreadable";
        mirvo::setError(error, readError ? readError
                                         : mirvo::Error(QStringLiteral("NSCocoaErrorDomain"), 259,
                                                        QStringLiteral("The OFX key mappings are not a dictionary.")));
        return {};
    }
    return list.toMap();
}

QVTOFXKeyMapping QVTOFXKeyMapping::builtIn(mirvo::Error *error)
{
    return fromDictionary(builtInDictionary(error));
}

// The match is exact and case-sensitive. No value means the raw text is not listed.
std::optional<QString> QVTOFXKeyMapping::mappedValue(const QString &raw) const
{
    const auto found = m_valueMappings.constFind(raw);
    if (found == m_valueMappings.constEnd())
        return std::nullopt;
    return *found;
}
