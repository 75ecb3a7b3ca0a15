/*
 * Turns CSV text into one dictionary per row, taking each field's meaning from its position in the
 * import order. Dates, amounts and check numbers are converted and other fields are kept as text.
 * A row is dropped at its first unreadable field, or at the end when a date or amount it should
 * have is absent, so a dropped row leaves exactly one problem. The import order and formats have
 * to be set before items() is called; registersForItems() then wraps the result in the shape the
 * import takes.
 */
#include "readers/LegacyCSVReader.h"

#include "readers/QVTImportDateReader.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "base/CSVScanner.h"
#include "base/XNSDecimalNumber.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace LegacyCSVReaderDetail {

// True for an empty text as well.
bool isBlankText(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool containsDigit(QStringView text)
{
    for (QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// The value of the leading digits after blanks and a sign, 0 without any, as
// check numbers were always read.
int leadingIntegerValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Wider than the result, so that one more digit cannot overflow before the check. The value is
    // at most 2147483647 before each step; "2147483648" passes that at its last digit and gives
    // the largest int, or the smallest after a minus.
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        value = value * 10 + text[i].digitValue();
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

} // namespace LegacyCSVReaderDetail

// The day and the time zone are taken once, here. A reader that is kept longer goes on using them
// until setToday() or setTimeZone() is called.
LegacyCSVReader::LegacyCSVReader()
    : m_separatorString(QStringLiteral(",")),
      m_dateFormat(QStringLiteral("%m/%d/%y")),
      m_timeZone(QTimeZone::systemTimeZone()),
      m_today(QDate::currentDate())
{
}

QList<QVariantMap> LegacyCSVReader::items(const QString &csvString)
{
    using namespace LegacyCSVReaderDetail;
    m_problems.clear();
    const QChar separator = m_separatorString.isEmpty() ? QChar(u',') : m_separatorString.at(0);
    // The default format is in percent style, the date pop-up's in pattern style.
    const auto style = m_dateFormat.contains(u'%') ? QVTImportDateReader::Style::Percent
                                                    : QVTImportDateReader::Style::Pattern;
    const QVTImportDateReader dateReader(m_dateFormat, style, m_today);
    if (m_dateFormat.isEmpty())
        qCWarning(qvtImportLog) << "date format nil, will return today's date";
    const QDateTime today = m_today.startOfDay(m_timeZone);
    // Keyed by the field's raw text. A date that did not read is remembered too, as nullopt, so it
    // is parsed once but still reported for each row that holds it.
    QHash<QString, std::optional<QDateTime>> dates; // statements repeat their dates

    QList<QVariantMap> items;
    for (const CSVRow &row : csvRowsWithLines(csvString, separator)) {
        // Also true for a row with no fields at all.
        if (std::all_of(row.fields.cbegin(), row.fields.cend(), [](const QString &f) { return isBlankText(f); }))
            continue;
        QVariantMap item;
        // Ends the loop over the fields at the first one that does not read.
        bool skipped = false;
        for (qsizetype i = 0; i < row.fields.size() && !skipped; ++i) {
            const QString &field = row.fields.at(i);
            const QString &key = i < m_importOrder.size() ? m_importOrder.at(i) : kUnknownKey;
            if (key.isEmpty()) // a blank column of the table: skipped
                continue;
            if (key == QVTImportKey::date) {
                if (m_dateFormat.isEmpty()) {
                    item.insert(key, today);
                } else if (!isBlankText(field)) {
                    auto known = dates.constFind(field);
                    if (known == dates.cend())
                        known = dates.insert(field, dateReader.dateTime(field, m_timeZone));
                    if (*known) {
                        item.insert(key, **known);
                    } else {
                        m_problems.append({row.lines.at(i), QStringLiteral("date"), field});
                        skipped = true;
                    }
                }
            } else if (key == QVTImportKey::amount) {
                const std::optional<mirvo::Decimal> amount =
                    containsDigit(field) ? exactDecimalFromCurrencyString(field) : std::nullopt;
                // No number, or one the decimal cannot hold: never taken for 0.
                if (!amount && !isBlankText(field)) {
                    // "n/a" has no digit and lands here. A blank field does not: it only leaves
                    // the key out, and the check after the loop reports it.
                    m_problems.append({row.lines.at(i), QStringLiteral("amount"), field.trimmed()});
                    skipped = true;
                } else if (amount) {
                    item.insert(key, QVariant::fromValue(*amount));
                }
            } else if (key == QVTImportKey::checkNumber) {
                item.insert(key, leadingIntegerValue(field));
            } else {
                item.insert(key, field);
            }
        }
        // Has to come before the checks for missing keys, which would report the same row a second
        // time.
        if (skipped)
            continue;
        // A row without a date (when dates are read) or without an amount
        // is no transaction: a footer, a note line.
        const auto missing = [&](const QString &key) { return m_importOrder.contains(key) && !item.contains(key); };
        if (missing(QVTImportKey::date) && !m_dateFormat.isEmpty()) {
            // There is no field to point at, so the row's first line and an empty text are
            // reported.
            m_problems.append({row.lines.constFirst(), QStringLiteral("date"), QString()});
            continue;
        }
        if (missing(QVTImportKey::amount)) {
            m_problems.append({row.lines.constFirst(), QStringLiteral("amount"), QString()});
            continue;
        }
        items.append(std::move(item));
    }
    return items;
}

QVariantList LegacyCSVReader::registersForItems(const QList<QVariantMap> &items)
{
    QVariantList transactions;
    transactions.reserve(items.size());
    for (const QVariantMap &item : items)
        transactions.append(item);
    // The register carries neither name nor kind, and it is there even when the list of items is
    // empty.
    return {QVariantMap{{QVTImportKey::transactions, transactions}}};
}
