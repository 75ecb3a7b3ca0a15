// Answers of the quote service come from the network: any bytes must
// decode, and read as a current quote, a history table or a rate, without
// crashing, looping or yielding a value that is not a number.
#include "securities/QVTExchangeRate.h"
#include "securities/QVTHistoricalStockQuoteInfo.h"
#include "securities/QVTQuoteService.h"

#include <QByteArray>
#include <QStringConverter>

namespace {

void requireNumber(const std::optional<mirvo::Decimal> &value)
{
    if (value && value->isNaN())
        __builtin_trap(); // unreadable fields are missing, never not-a-number
}

void requireRecord(const QVTHistoricalStockQuoteInfo &info)
{
    for (const auto *value : {&info.openingPrice, &info.highPrice, &info.lowPrice, &info.closingPrice, &info.volume,
                              &info.adjustedClose})
        requireNumber(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QVTQuoteService::decodeAnswer(bytes);
    // Without a byte-order mark every byte is read, as UTF-8 or Latin-1.
    if (!QStringConverter::encodingForData(bytes) && text.isEmpty() != bytes.isEmpty())
        __builtin_trap();

    QVTSecurityQuoteParser::Options options;
    options.now = QDateTime(QDate(2012, 5, 14), QTime(12, 0));
    for (const char *symbol : {"IBM", "VOD.L"}) {
        options.symbol = QString::fromLatin1(symbol);
        for (bool fundsAs1 : {false, true}) {
            options.reportFundsAs1 = fundsAs1;
            requireRecord(QVTSecurityQuoteParser::parseCurrentQuote(text, options));
        }
        const QList<QVTHistoricalStockQuoteInfo> rows = QVTSecurityQuoteParser::parseHistory(text, options);
        if (rows.size() > text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')))
            __builtin_trap(); // at most one record per line after the header
        for (const QVTHistoricalStockQuoteInfo &row : rows)
            requireRecord(row);
    }

    mirvo::Error error;
    const auto rate = QVTExchangeRate::readRate(text, QStringLiteral("USD"), QStringLiteral("EUR"), &error);
    if (rate ? (rate->isNaN() || rate->isZero() || rate->isNegative() || bool(error)) : !error)
        __builtin_trap(); // a rate is above zero, or there is an error
    return 0;
}
