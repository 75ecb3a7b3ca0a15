#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>

inline constexpr auto kQVTQuoteServiceURLKey = "QuoteServiceURL";
inline constexpr auto kQVTQuoteHistoryURLKey = "QuoteHistoryURL";
inline constexpr auto QVTQuoteServiceErrorDomain = "QVTQuoteServiceErrorDomain";

// Codes of QVTQuoteServiceErrorDomain; an answer's HTTP status is its own code.
enum QVTQuoteServiceError : int {
    QVTQuoteServiceNoAddress = 1,
    QVTQuoteServiceBadSymbol = 2,
    QVTQuoteServiceBadCurrencyCode = 3,
    QVTQuoteServiceNoRate = 4,
    QVTQuoteServiceTransferFailed = 5,
};

// The addresses of the finance quote service: one host for current quotes
// and rates, one for the daily history. The program ships none: the user
// defaults are registered empty, and without one a download fails at once.
struct QVTQuoteServiceAddresses
{
    QString quoteURL;
    QString historyURL;

    static QVTQuoteServiceAddresses fromUserDefaults();
    // What the application registers: both keys, empty.
    static QVariantMap defaultSettings();
};

// The requests and the reading of answers, shared by the quote and rate
// downloaders. Outside text (a symbol, a code) only ever becomes one
// percent-encoded query value: it cannot add a parameter or a path.
namespace QVTQuoteService {

inline constexpr std::chrono::milliseconds kQuoteTimeout{60000};
inline constexpr std::chrono::milliseconds kRateTimeout{30000};

// "<base>/d/quotes.csv?s=<symbol>&f=sl1d1t1c1ohgv&e-.csv".
QUrl currentQuoteURL(const QString &base, const QString &symbol, mirvo::Error *error);
// "<base>/table.csv?s=<symbol>&a=…&b=…&c=…&d=…&e=…&f=…&g=d&ignore=.csv" with the
// dates' fields in the calendar of `timeZone`; an index is sent as "^SYMBOL".
QUrl historyURL(const QString &base, const QString &symbol, bool isIndex, const QDateTime &start,
                const QDateTime &end, mirvo::Error *error);
// "<base>/d?s=<FROM><TO>=X+&f=sl1d1t1ba": only codes of three ASCII letters.
QUrl exchangeRateURL(const QString &base, const QString &fromCode, const QString &toCode, mirvo::Error *error);
bool isCurrencyCode(const QString &code);

// The bytes as text: a byte-order mark's encoding, else UTF-8 when they
// are valid UTF-8, else Latin-1 (which reads any bytes).
QString decodeAnswer(const QByteArray &bytes);

mirvo::Error noAddressError();
mirvo::Error statusError(int status, const QString &reason);
mirvo::Error transferError(const QString &description);

} // namespace QVTQuoteService
