/*
 * Reads a sibling's dictionary into a value object: the four texts first, then the amount, then
 * the date. The first value refused ends the reading with an error and nullopt, so a caller never
 * sees a partly filled object. An absent key is no refusal and leaves the member at its default.
 * Types are compared exactly instead of relying on QVariant's conversions, which would accept far
 * more.
 */
#include "QVTInterAppTransactionInfo.h"

#include "QVTInterAppErrors.h"

#include "calendar/Calendar.h"
#include "primary/QVTAccountModelErrors.h"

#include <QDate>
#include <QTimeZone>

#include <cmath>

using mirvo::Decimal;
using mirvo::Error;

namespace QVTInterAppTransactionInfoDetail {

// QVariant would also convert a number to text, so the exact type is compared: a memo sent as the
// integer 42 is refused.
bool isText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// A text value of the key, or nullopt when the key is absent; wrong types
// and overlong texts are refusals.
bool readText(const QVariantMap &dictionary, const char *key, std::optional<QString> *text, Error *error)
{
    const auto found = dictionary.constFind(QString::fromLatin1(key));
    // The optional stays unset for an absent key, while a key with an empty text sets it. Callers
    // can therefore tell "not given" from "given as empty".
    if (found == dictionary.constEnd())
        return true;
    if (!isText(*found)) {
        mirvo::setError(error, qvtInterAppError(QVTInterAppWrongValueType,
                                                qvtLocalizedString(QStringLiteral("The value of %1 is not text."))
                                                    .arg(QString::fromLatin1(key))));
        return false;
    }
    const QString value = found->toString();
    // A text of exactly 1000 units passes and one of 1001 is refused. A character outside the
    // Basic Multilingual Plane counts as two.
    if (value.size() > kQVTInterAppMaximumStringLength) {
        const QString text = qvtLocalizedString(QStringLiteral("The value of %1 is longer than %2 characters."));
        mirvo::setError(error, qvtInterAppError(QVTInterAppStringTooLong,
                                                text.arg(QString::fromLatin1(key)).arg(kQVTInterAppMaximumStringLength)));
        return false;
    }
    *text = value;
    return true;
}

// The letter T decides: "2024-03-05" is a day, "2024-03-05T14:30:00Z" a moment. A moment without
// an offset is taken by Qt as local time. Unreadable text gives an invalid QDateTime, which
// fromDictionary turns into the refusal.
QDateTime dateFromText(const QString &text, const mirvo::Calendar &calendar)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char('T'))) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        // The day is anchored at noon UTC before the calendar finds its start. At UTC-5 that is
        // 07:00 on the same date, where midnight UTC would be 19:00 on the day before.
        return day.isValid() ? calendar.startOfDay(QDateTime(day, QTime(12, 0), QTimeZone::utc())) : QDateTime();
    }
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs);
}

} // namespace QVTInterAppTransactionInfoDetail

Decimal qvtInterAppDecimalFromValue(const QVariant &value)
{
    // Only the types listed are numbers. A boolean reaches the default and is refused, although
    // QVariant could convert it to 1 or 0.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Decimal(std::int64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The text form avoids a signed 64-bit step, in which 18446744073709551615 would become
        // -1.
        return Decimal::fromString(QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble()); // non-finite gives not-a-number
    case QMetaType::QString: // a number the decimal cannot hold exactly is none
        return Decimal::fromStringExactly(value.toString().trimmed()).value_or(Decimal::notANumber());
    default:
        break;
    }
    // Decimal is no built-in type and gets its type id at run time, so it cannot be a case label
    // above.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return Decimal::notANumber();
}

std::optional<QVTInterAppTransactionInfo> QVTInterAppTransactionInfo::fromDictionary(const QVariantMap &dictionary,
                                                                                     const mirvo::Calendar &calendar,
                                                                                     Error *error)
{
    using namespace QVTInterAppTransactionInfoDetail;
    QVTInterAppTransactionInfo info;
    std::optional<QString> identifier;
    // The chain stops at the first text refused, so the error describes that one and later keys
    // are not read.
    if (!readText(dictionary, kDNAccountIdentifier, &identifier, error)
        || !readText(dictionary, kDNTransactionName, &info.m_payee, error)
        || !readText(dictionary, kDNtransactionMemo, &info.m_memo, error)
        || !readText(dictionary, kDNTransactionCategory, &info.m_categoryName, error))
        return std::nullopt;
    // An absent identifier becomes an empty one, which InterAppCommunication::addTransaction
    // matches to no account.
    info.m_accountIdentifier = identifier.value_or(QString());

    const QVariant amount = dictionary.value(QString::fromLatin1(kDNtransactionAmount));
    if (amount.isValid()) {
        // The amount does not pass through readText, so the length limit is applied here, before
        // the text is parsed.
        if (isText(amount) && amount.toString().size() > kQVTInterAppMaximumStringLength) {
            const QString text = qvtLocalizedString(QStringLiteral("The amount text is longer than %1 characters."));
            mirvo::setError(error, qvtInterAppError(QVTInterAppStringTooLong, text.arg(kQVTInterAppMaximumStringLength)));
            return std::nullopt;
        }
        info.m_amount = qvtInterAppDecimalFromValue(amount);
        // Not-a-number is the only sign of failure the conversion gives, and it covers wrong types
        // and unreadable text alike.
        if (info.m_amount.isNaN()) {
            mirvo::setError(error, qvtInterAppError(QVTInterAppUnreadableAmount,
                                                    qvtLocalizedString(QStringLiteral("The amount is not a finite number."))));
            return std::nullopt;
        }
    }

    const QVariant date = dictionary.value(QString::fromLatin1(kDNtransactionDate));
    if (date.isValid()) {
        if (date.metaType() == QMetaType::fromType<QDateTime>()) {
            info.m_date = date.toDateTime();
        } else if (date.metaType() == QMetaType::fromType<QDate>()) {
            info.m_date = calendar.startOfDay(QDateTime(date.toDate(), QTime(12, 0), QTimeZone::utc()));
        } else if (isText(date) && date.toString().size() <= kQVTInterAppMaximumStringLength) {
            info.m_date = dateFromText(date.toString(), calendar);
        }
        // An overlong text or a value of another type has matched no branch and left the date
        // invalid, so it is refused here with the unreadable ones. Past this point an invalid date
        // means that none was given.
        if (!info.m_date.isValid()) {
            const QString text = qvtLocalizedString(QStringLiteral("The date is neither a date nor ISO 8601 text."));
            mirvo::setError(error, qvtInterAppError(QVTInterAppUnreadableDate, text));
            return std::nullopt;
        }
    }
    return info;
}
