/*
 * Escapes text for XML and turns entity texts back into characters. Both directions start from one
 * table, the four standard entries overlaid with the caller's. Escaping keys that table by code
 * point and walks the text once, appending either the entity or the character, so its own output
 * is never read again. Unescaping runs one replacement over the whole text per entity, which makes
 * their order part of the result.
 */
#include "base/XMLEntities.h"

#include "locale/CharacterSet.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

const QString kAmpersandEntity = QStringLiteral("&amp;");

QVTFEntityTable entityTable(const QVTFEntityTable &extra)
{
    QVTFEntityTable table{
        {QStringLiteral("&"), kAmpersandEntity},
        {QStringLiteral("<"), QStringLiteral("&lt;")},
        {QStringLiteral(">"), QStringLiteral("&gt;")},
        {QStringLiteral("\""), QStringLiteral("&quot;")},
    };
    // insert overwrites the value under an existing key, so a caller's entry for "<" wins over the
    // standard one.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        table.insert(it.key(), it.value());
    return table;
}

// The table by code point; keys of any other length take no part.
QHash<char32_t, QString> byCodePoint(const QVTFEntityTable &table)
{
    QHash<char32_t, QString> result;
    // A key counts when it is one unit that is no surrogate, or a high and low pair: D83D DE00 is
    // stored as 0x1F600, while "ab" is skipped.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString &key = it.key();
        if (key.size() == 1 && !key[0].isSurrogate())
            result.insert(key[0].unicode(), it.value());
        else if (key.size() == 2 && key[0].isHighSurrogate() && key[1].isLowSurrogate())
            result.insert(QChar::surrogateToUcs4(key[0], key[1]), it.value());
    }
    return result;
}

// Characters an XML text may not carry, nor the exchange files keep.
bool isDropped(char32_t codePoint)
{
    static const mirvo::CharacterSet dropped =
        mirvo::CharacterSet::illegalCharacters().united(mirvo::CharacterSet::controlCharacters());
    return dropped.contains(codePoint);
}

} // namespace

QString qvtfStringByEscapingEntities(QStringView receiver, const QVTFEntityTable &extraEntities)
{
    const QHash<char32_t, QString> table = byCodePoint(entityTable(extraEntities));
    QString result;
    result.reserve(receiver.size() + receiver.size() / 8);
    for (qsizetype i = 0; i < receiver.size();) {
        const char16_t unit = receiver[i].unicode();
        qsizetype units = 1;
        char32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < receiver.size() && QChar::isLowSurrogate(receiver[i + 1].unicode())) {
            codePoint = QChar::surrogateToUcs4(unit, receiver[i + 1].unicode());
            units = 2;
        } else if (QChar::isSurrogate(unit)) {
            ++i; // a lone half of a pair is no character at all
            continue;
        }
        const QStringView character = receiver.mid(i, units);
        i += units;
        // Tested before the table, so an extra entry for a tab has no effect here. The index has
        // already moved on, so skipping cannot stall the loop.
        if (isDropped(codePoint))
            continue;
        const auto entity = table.constFind(codePoint);
        if (entity != table.cend())
            result.append(entity.value());
        else
            result.append(character);
    }
    return result;
}

QString qvtfStringByUnescapingEntities(QStringView receiver, const QVTFEntityTable &extraEntities)
{
    const QVTFEntityTable table = entityTable(extraEntities);
    // A fixed order (longest entity first, then by text) keeps the result the
    // same from run to run when one entity text contains another.
    QList<std::pair<QString, QString>> entries;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // An empty entity text leaves nothing to search for, and replacing an empty string would
        // insert the character throughout the text.
        if (it.value() != kAmpersandEntity && !it.value().isEmpty())
            entries.append({it.value(), it.key()});
    }
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a.first < b.first;
    });

    QString result = receiver.toString();
    for (const auto &[entity, character] : std::as_const(entries))
        result.replace(entity, character);
    // Must come last: done first, it would turn "&amp;lt;" into "&lt;", which the loop would then
    // turn into "<".
    result.replace(kAmpersandEntity, QStringLiteral("&"));
    return result;
}

QString qvtfStringByEscapingStandardXMLEntities(QStringView receiver)
{
    return qvtfStringByEscapingEntities(receiver);
}

QString qvtfStringByUnescapingStandardXMLEntities(QStringView receiver)
{
    return qvtfStringByUnescapingEntities(receiver);
}
