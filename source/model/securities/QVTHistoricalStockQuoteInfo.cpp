#include "securities/QVTHistoricalStockQuoteInfo.h"

#include <QRegularExpression>
#include <QStringList>

using mirvo::Calendar;
using mirvo::Decimal;
using mirvo::DecimalBehavior;

namespace {

using OptionalDecimal = std::optional<Decimal>;

// "N/A", empty, anything that is not a plain number and a number the
// decimal cannot hold exactly (too large, or rounded) are all missing.
OptionalDecimal quotedNumber(QStringView field)
{
    field = field.trimmed();
    if (field.isEmpty() || field == u"N/A")
        return std::nullopt;
    return Decimal::fromStringExactly(field);
}

// A price in pence in pounds; missing when the pounds cannot be held
// exactly (a price so small that its last digits fall below the range).
OptionalDecimal inPounds(const OptionalDecimal &value, bool pence)
{
    if (!value || !pence)
        return value;
    DecimalBehavior exactly = DecimalBehavior::defaultBehavior();
    exactly.raiseOnExactness = true;
    const Decimal pounds = value->divide(Decimal(100), exactly);
    if (pounds.isNaN())
        return std::nullopt;
    return pounds;
}

QString withoutQuotes(QStringView field)
{
    QString text = field.trimmed().toString();
    text.remove(QLatin1Char('"'));
    return text.trimmed();
}

// Whole non-negative numbers only: "+5" or "1e3" are not a day.
std::optional<int> plainNumber(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QDateTime midnight(const Calendar &calendar, std::optional<int> year, std::optional<int> month, std::optional<int> day)
{
    if (!year || !month || !day)
        return {};
    const QDate date(*year, *month, *day);
    if (!date.isValid() || *year < 1000)
        return {};
    return QDateTime(date, QTime(0, 0), calendar.timeZone());
}

// "5/14/2012": month, day, four-digit year.
QDateTime readQuoteDate(const QString &field, const Calendar &calendar)
{
    const QStringList parts = withoutQuotes(field).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    return midnight(calendar, plainNumber(parts[2]), plainNumber(parts[0]), plainNumber(parts[1]));
}

// "2012-05-14".
QDateTime readHistoryDate(const QString &field, const Calendar &calendar)
{
    const QStringList parts = withoutQuotes(field).split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    return midnight(calendar, plainNumber(parts[0]), plainNumber(parts[1]), plainNumber(parts[2]));
}

} // namespace

bool QVTSecurityQuoteParser::isQuotedInPence(const QString &symbol)
{
    return symbol.size() >= 2 && symbol.endsWith(QLatin1String(".L"), Qt::CaseInsensitive);
}

QVTHistoricalStockQuoteInfo QVTSecurityQuoteParser::parseCurrentQuote(const QString &text, const Options &options)
{
    QVTHistoricalStockQuoteInfo info;
    const bool pence = isQuotedInPence(options.symbol);
    // One line is asked for; anything after its end is not part of it.
    const QString line = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    const QStringList fields = line.split(QLatin1Char(','));
    for (qsizetype index = 0; index < fields.size() && index <= 7; ++index) {
        const QString field = fields.at(index).trimmed();
        if (field.isEmpty() || field == QLatin1String("N/A"))
            continue;
        switch (index) {
        case 1:
            if (field.size() >= 2 && field.endsWith(QLatin1Char('%'))) {
                // A percentage is no price: only the user's choice gives one.
                if (options.reportFundsAs1)
                    info.closingPrice = Decimal(1);
            } else {
                info.closingPrice = inPounds(quotedNumber(field), pence);
            }
            break;
        case 2: {
            QDateTime date = readQuoteDate(field, options.calendar);
            // Today's quote is of this moment; any other day's of its day.
            const QDateTime now = options.now.toTimeZone(options.calendar.timeZone());
            if (date.isValid() && date.date() == now.date())
                date = QDateTime(date.date(), now.time(), options.calendar.timeZone());
            info.date = date;
            break;
        }
        case 5:
            info.openingPrice = inPounds(quotedNumber(field), pence);
            break;
        case 6:
            info.highPrice = inPounds(quotedNumber(field), pence);
            break;
        case 7:
            info.lowPrice = inPounds(quotedNumber(field), pence);
            break;
        default:
            break; // symbol, time and change are not stored
        }
    }
    return info;
}

QList<QVTHistoricalStockQuoteInfo> QVTSecurityQuoteParser::parseHistory(const QString &text, const Options &options)
{
    QList<QVTHistoricalStockQuoteInfo> records;
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lines.isEmpty())
        return records;
    const QString header = lines.takeFirst();
    const bool pence = isQuotedInPence(options.symbol);
    records.reserve(lines.size());
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (*line == header || line->size() <= 9)
            continue;
        const QStringList fields = line->split(QLatin1Char(','));
        QVTHistoricalStockQuoteInfo info;
        info.date = readHistoryDate(fields.at(0), options.calendar);
        auto field = [&fields](qsizetype index) {
            return index < fields.size() ? quotedNumber(fields.at(index)) : std::nullopt;
        };
        info.openingPrice = inPounds(field(1), pence);
        info.highPrice = inPounds(field(2), pence);
        info.lowPrice = inPounds(field(3), pence);
        info.closingPrice = inPounds(field(4), pence);
        info.volume = field(5);
        info.adjustedClose = inPounds(field(6), pence);
        records.append(info);
    }
    return records;
}
