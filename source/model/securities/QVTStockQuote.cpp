/*
 * Sends one GET request at a time and sorts its end into text or an error for the delegate.
 * beginDownload() builds the address and connects the reply to finished(), with m_reply marking
 * the transfer that still counts. The history class changes the address, the reading of the answer
 * and the delegate told through virtual methods, while the transfer itself stays here.
 */
#include "securities/QVTStockQuote.h"

#include "securities/QVTQuoteService.h"

#include "base/QVTFLogging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using mirvo::Error;

QVTStockQuote::QVTStockQuote(QObject *parent)
    : QObject(parent)
    , m_timeout(QVTQuoteService::kQuoteTimeout)
{
}

QVTStockQuote::QVTStockQuote(const QString &symbol, QVTStockQuoteDelegateProtocol *delegate, QObject *parent)
    : QVTStockQuote(parent)
{
    m_symbol = symbol;
    m_delegate = delegate;
}

QVTStockQuote::~QVTStockQuote()
{
    cancel();
}

QUrl QVTStockQuote::makeRequestURL(Error *error) const
{
    return QVTQuoteService::currentQuoteURL(m_serviceURL, m_symbol, error);
}

QString QVTStockQuote::textForAnswer(const QByteArray &bytes) const
{
    // An empty answer is still an answer: text, not null.
    const QString text = QVTQuoteService::decodeAnswer(bytes);
    return text.isNull() ? QStringLiteral("") : text;
}

void QVTStockQuote::tellDelegate(const QString &text, const Error &error)
{
    if (m_delegate)
        m_delegate->stockQuoteDidDownloadPricesString(this, text, error);
}

void QVTStockQuote::beginDownload()
{
    cancel();
    // Runs before the address is built, as a history fills in its missing end date here.
    prepareDownload();
    Error error;
    m_requestURL = makeRequestURL(&error);
    if (!m_requestURL.isValid()) {
        if (!error)
            error = QVTQuoteService::transferError(QStringLiteral("The quote request could not be made."));
        tellDelegate(QString(), error);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this); // a child: gone with this object
    QNetworkRequest request(m_requestURL);
    // AlwaysNetwork passes any cache by; a history gets Qt's default policy, which may use a
    // cached copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         prefersNetwork() ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    // Qt aborts a transfer past this limit, and finished() then reports it as a transfer error.
    request.setTransferTimeout(int(m_timeout.count()));
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void QVTStockQuote::cancel()
{
    if (QNetworkReply *reply = m_reply.data()) {
        // Cleared and disconnected first: abort() emits finished at once, which would otherwise
        // reach the delegate.
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void QVTStockQuote::finished(QNetworkReply *reply)
{
    if (reply != m_reply.data())
        return;
    // Cleared before the delegate is told, so it can begin a new download from inside the call.
    m_reply.clear();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    Error error;
    QString text;
    // The status is asked first because Qt also reports 404 or 503 as a reply error, and the
    // status says more. 200 to 299 pass; without a status, as when no response came, the transfer
    // error is used.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        error = QVTQuoteService::statusError(status.toInt(),
                                             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        error = QVTQuoteService::transferError(reply->errorString());
    } else {
        text = textForAnswer(reply->readAll());
    }
    if (error && logsFailures())
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("Download Quote Connection Failed. Error - %1 %2")
                                                    .arg(error.localizedDescription(), m_requestURL.toString());
    // The delegate may let go of this object from inside the call.
    tellDelegate(text, error);
}

QVTHistoricalStockQuote::QVTHistoricalStockQuote(QObject *parent)
    : QVTStockQuote(parent)
{
}

void QVTHistoricalStockQuote::prepareDownload()
{
    if (!m_endDate.isValid())
        m_endDate = QDateTime::currentDateTime();
}

QUrl QVTHistoricalStockQuote::makeRequestURL(Error *error) const
{
    return QVTQuoteService::historyURL(serviceURL(), symbol(), m_isIndex, m_startDate, m_endDate, error);
}

QString QVTHistoricalStockQuote::textForAnswer(const QByteArray &bytes) const
{
    // Exactly this lower-case beginning, in more than ten characters, counts as a page; an
    // upper-case DOCTYPE passes as text.
    const QString text = QVTQuoteService::decodeAnswer(bytes);
    // A web page in place of the table: nothing to store, nothing wrong.
    if (text.size() > 10 && text.startsWith(QLatin1String("<!doctype")))
        return QString();
    return text.isNull() ? QStringLiteral("") : text;
}

void QVTHistoricalStockQuote::tellDelegate(const QString &text, const Error &error)
{
    if (m_historyDelegate)
        m_historyDelegate->historicalStockQuotesDidDownloadPricesString(this, text, error);
}
