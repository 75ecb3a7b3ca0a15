/*
 * Asks a quote service for the rate of one currency pair and hands the outcome to a delegate.
 * beginDownload builds the address and starts the transfer, finished turns the reply into a rate
 * or an error, and tellDelegate does the reporting. m_reply marks the transfer under way. Address,
 * timeout and any shared manager must be set before beginDownload; cancel also forgets the
 * delegate, so reuse after it needs a new one.
 */
#include "securities/QVTExchangeRate.h"

#include "securities/QVTQuoteService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using mirvo::Decimal;
using mirvo::Error;

QVTExchangeRate::QVTExchangeRate(const QString &fromCode, const QString &toCode, QObject *parent)
    : QObject(parent)
    , m_fromCode(fromCode)
    , m_toCode(toCode)
    , m_timeout(QVTQuoteService::kRateTimeout)
{
}

QVTExchangeRate::~QVTExchangeRate()
{
    cancel();
}

void QVTExchangeRate::beginDownload()
{
    // A second call drops the transfer still running, and the old rate is cleared so that it
    // cannot pass for the new answer.
    stopTransfer();
    m_rate.reset();
    Error error;
    m_requestURL = QVTQuoteService::exchangeRateURL(m_serviceURL, m_fromCode, m_toCode, &error);
    // Here the delegate is called before beginDownload returns, so callers must have their own
    // state ready first.
    if (!m_requestURL.isValid()) {
        tellDelegate(error ? error : QVTQuoteService::transferError(QStringLiteral("The rate request could not be made.")));
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this); // a child: gone with this object
    QNetworkRequest request(m_requestURL);
    request.setTransferTimeout(int(m_timeout.count()));
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void QVTExchangeRate::cancel()
{
    m_delegate = nullptr;
    stopTransfer();
}

void QVTExchangeRate::stopTransfer()
{
    if (QNetworkReply *reply = m_reply.data()) {
        // abort() can emit finished at once. Clearing m_reply and disconnecting first keeps that
        // from being reported as an answer.
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

std::optional<Decimal> QVTExchangeRate::readRate(const QString &answer, const QString &fromCode, const QString &toCode,
                                                 Error *error)
{
    const QStringList fields = answer.split(QLatin1Char(','));
    // A number the decimal cannot hold exactly is no rate either.
    const std::optional<Decimal> rate =
        fields.size() > 1 ? Decimal::fromStringExactly(fields.at(1).trimmed()) : std::nullopt;
    // "USDEUR=X" alone has no second field and "USDEUR=X,0" gives zero; both end in the error.
    if (!rate || rate->isZero() || rate->isNegative()) {
        setError(error, Error(QString::fromLatin1(QVTQuoteServiceErrorDomain), QVTQuoteServiceNoRate,
                              QStringLiteral("The quote service gave no exchange rate from %1 to %2.")
                                  .arg(fromCode, toCode)));
        return std::nullopt;
    }
    return rate;
}

void QVTExchangeRate::finished(QNetworkReply *reply)
{
    if (reply != m_reply.data())
        return;
    m_reply.clear();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    Error error;
    // The HTTP status comes first because Qt also reports a 404 as a network error, which would
    // hide the status and its reason phrase. Without any HTTP response the status is invalid, and
    // the transfer error is used.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        error = QVTQuoteService::statusError(status.toInt(),
                                             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        error = QVTQuoteService::transferError(reply->errorString());
    } else {
        m_rate = readRate(QVTQuoteService::decodeAnswer(reply->readAll()), m_fromCode, m_toCode, &error);
    }
    tellDelegate(error);
}

void QVTExchangeRate::tellDelegate(const Error &error)
{
    // Keeps the delegate's rule that a rate and an error never come together.
    if (error)
        m_rate.reset();
    // The delegate may let go of this object from inside the call.
    if (m_delegate)
        m_delegate->exchangeRateDidRetreiveExchangeRate(this, m_rate, error);
}
