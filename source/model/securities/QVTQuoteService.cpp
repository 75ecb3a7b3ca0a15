/*
 * Builds the request addresses for current quotes, daily history and exchange rates, and turns an
 * answer's bytes into text. Each request builder first passes its base through readBase, then
 * checks its own arguments, then joins encoded bytes that finish parses into a QUrl. A refused
 * argument sets the error and gives an empty QUrl. Nothing here opens a connection or keeps state
 * between calls, so the functions need no particular order.
 */
#include "securities/QVTQuoteService.h"

#include "defaults/UserDefaults.h"

#include <QDateTime>
#include <QStringConverter>
#include <QStringDecoder>

using mirvo::Error;

QVTQuoteServiceAddresses QVTQuoteServiceAddresses::fromUserDefaults()
{
    // The braces below fill the members in declaration order, quote address first. The strings are
    // not checked here: readBase judges an address when a request is built from it.
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    return {defaults.stringForKey(QString::fromLatin1(kQVTQuoteServiceURLKey)),
            defaults.stringForKey(QString::fromLatin1(kQVTQuoteHistoryURLKey))};
}

QVariantMap QVTQuoteServiceAddresses::defaultSettings()
{
    return {{QString::fromLatin1(kQVTQuoteServiceURLKey), QString()},
            {QString::fromLatin1(kQVTQuoteHistoryURLKey), QString()}};
}

namespace QVTQuoteService {

namespace {

Error serviceError(int code, const QString &text)
{
    return Error(QString::fromLatin1(QVTQuoteServiceErrorDomain), code, text);
}

// The base must be a whole http(s) address with a host; its own query or
// fragment would swallow the request's.
bool readBase(const QString &base, QByteArray *encoded, Error *error)
{
    // StrictMode makes a malformed address invalid instead of repairing it, so the test further
    // down can refuse it.
    const QUrl url(base.trimmed(), QUrl::StrictMode);
    // Tested before validity: an empty QUrl is invalid too and would otherwise get the message
    // about http and https.
    if (base.trimmed().isEmpty()) {
        setError(error, noAddressError());
        return false;
    }
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        setError(error, serviceError(QVTQuoteServiceNoAddress,
                                     QStringLiteral("The quote service address \"%1\" is not an http or https address.")
                                         .arg(base)));
        return false;
    }
    // Callers append paths that begin with a slash, so trailing ones go: a base ending in
    // "/quotes//" ends in "/quotes" afterwards. The output is written only on success.
    QByteArray bytes = url.toEncoded();
    while (bytes.endsWith('/'))
        bytes.chop(1);
    *encoded = bytes;
    return true;
}

QByteArray queryValue(const QString &text)
{
    // Everything but the unreserved characters: "&", "=", "+", "#", "/",
    // "?" and blanks cannot end the value or start another.
    return QUrl::toPercentEncoding(text);
}

QUrl finish(const QByteArray &encoded)
{
    // The bytes are percent-encoded already, and fromEncoded reads them as such.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace

QUrl currentQuoteURL(const QString &base, const QString &symbol, Error *error)
{
    QByteArray encoded;
    if (!readBase(base, &encoded, error))
        return {};
    if (symbol.trimmed().isEmpty()) {
        setError(error, serviceError(QVTQuoteServiceBadSymbol, QStringLiteral("must have symbol to get quotes")));
        return {};
    }
    return finish(encoded + "/d/quotes.csv?s=" + queryValue(symbol) + "&f=sl1d1t1c1ohgv&e-.csv");
}

QUrl historyURL(const QString &base, const QString &symbol, bool isIndex, const QDateTime &start,
                const QDateTime &end, Error *error)
{
    QByteArray encoded;
    if (!readBase(base, &encoded, error))
        return {};
    if (symbol.trimmed().isEmpty()) {
        setError(error, serviceError(QVTQuoteServiceBadSymbol, QStringLiteral("must have symbol to get quotes")));
        return {};
    }
    if (!start.isValid()) {
        setError(error, serviceError(QVTQuoteServiceBadSymbol, QStringLiteral("start date must not be nil")));
        return {};
    }
    // Both ends become dates on the machine's local clock, so a moment given in UTC may fall on
    // the neighbouring day; an invalid end means today. The query counts months from zero: 15
    // March 2024 as the start is sent as a=2, b=15, c=2024.
    const QDate from = start.toLocalTime().date();
    const QDate to = (end.isValid() ? end : QDateTime::currentDateTime()).toLocalTime().date();
    // For an index, carets are removed before one is put in front, so "ABC" and "^ABC" both become
    // "^ABC".
    QString symbolText = symbol;
    if (isIndex)
        symbolText = QLatin1Char('^') + symbolText.remove(QLatin1Char('^'));
    // The date fields go in first and the symbol last, already encoded, so
    // nothing in a symbol is ever taken for a field.
    const QByteArray query = "s=" + queryValue(symbolText) + "&a=" + QByteArray::number(from.month() - 1)
                             + "&b=" + QByteArray::number(from.day()) + "&c=" + QByteArray::number(from.year())
                             + "&d=" + QByteArray::number(to.month() - 1) + "&e=" + QByteArray::number(to.day())
                             + "&f=" + QByteArray::number(to.year()) + "&g=d&ignore=.csv";
    return finish(encoded + "/table.csv?" + query);
}

bool isCurrencyCode(const QString &code)
{
    // Tests the shape only: "usd" passes, "US1" does not, and whether such a currency exists is
    // not asked.
    if (code.size() != 3)
        return false;
    for (QChar c : code)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

QUrl exchangeRateURL(const QString &base, const QString &fromCode, const QString &toCode, Error *error)
{
    QByteArray encoded;
    if (!readBase(base, &encoded, error))
        return {};
    // The codes enter the query without percent-encoding, so this test is what keeps other
    // characters out. The from code is tested first and its error wins.
    for (const QString &code : {fromCode, toCode}) {
        if (!isCurrencyCode(code)) {
            setError(error, serviceError(QVTQuoteServiceBadCurrencyCode,
                                         QStringLiteral("\"%1\" is not a currency code of three letters.").arg(code)));
            return {};
        }
    }
    // The pair forms one value: "USD" and "EUR" give "USDEUR=X+". toLatin1 loses nothing, as both
    // codes are ASCII by now.
    return finish(encoded + "/d?s=" + (fromCode + toCode).toLatin1() + "=X+&f=sl1d1t1ba");
}

QString decodeAnswer(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error, not held back
    // for more bytes that never come.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom, QStringConverter::Flag::Stateless);
        // Naming QString runs the conversion here; with auto it would be put off, and hasError
        // would be asked too early.
        const QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // For example the bytes 63 61 66 E9 end in an unfinished UTF-8 sequence and are read here as
    // "café".
    return QString::fromLatin1(bytes);
}

Error noAddressError()
{
    return serviceError(QVTQuoteServiceNoAddress, QStringLiteral("No address of the quote service is set."));
}

Error statusError(int status, const QString &reason)
{
    // The reason is filled in last, so a "%1" inside it is not taken for a placeholder.
    const QString text = reason.isEmpty() ? QStringLiteral("The quote service answered with status %1.").arg(status)
                                          : QStringLiteral("The quote service answered with status %1 (%2).")
                                                .arg(status)
                                                .arg(reason);
    return Error(QString::fromLatin1(QVTQuoteServiceErrorDomain), status, text);
}

Error transferError(const QString &description)
{
    return serviceError(QVTQuoteServiceTransferFailed, description);
}

} // namespace QVTQuoteService
