#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

class QVTStockQuote;
class QVTHistoricalStockQuote;

// Text is null when none came; the error is empty when none happened. An
// HTML page in place of a history is neither text nor error.
class QVTStockQuoteDelegateProtocol
{
public:
    virtual ~QVTStockQuoteDelegateProtocol() = default;
    virtual void stockQuoteDidDownloadPricesString(QVTStockQuote *quote, const QString &text,
                                                   const mirvo::Error &error) = 0;
};

class QVTHistoricalStockQuoteDelegateProtocol
{
public:
    virtual ~QVTHistoricalStockQuoteDelegateProtocol() = default;
    virtual void historicalStockQuotesDidDownloadPricesString(QVTHistoricalStockQuote *quote, const QString &text,
                                                              const mirvo::Error &error) = 0;
};

// Fetches the current quote of one symbol, one CSV line, and hands the
// whole answer as text to its delegate; it parses nothing. One object, one
// request, on the thread that made it. Every beginDownload ends in exactly
// one delegate call, a request that cannot even be made included (that
// call comes at once); cancel() ends it without one.
//
// An answer outside 2xx is a failure naming its status, never text: an
// error page must not become a quote.
class QVTStockQuote : public QObject
{
public:
    QVTStockQuote(const QString &symbol, QVTStockQuoteDelegateProtocol *delegate, QObject *parent = nullptr);
    ~QVTStockQuote() override;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol) { m_symbol = symbol; }
    // The quote service's address (for history downloads, the history's).
    QString serviceURL() const { return m_serviceURL; }
    void setServiceURL(const QString &url) { m_serviceURL = url; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setDelegate(QVTStockQuoteDelegateProtocol *delegate) { m_delegate = delegate; }

    // Cancels a transfer still running (silently) and starts afresh.
    // A manager shared by many downloads (not owned); without one the
    // download makes its own.
    void setNetworkAccessManager(QNetworkAccessManager *network) { m_network = network; }

    void beginDownload();
    void cancel();
    bool isDownloading() const { return m_reply != nullptr; }
    // The request of the last beginDownload; empty when it could not be made.
    QUrl requestURL() const { return m_requestURL; }

protected:
    QVTStockQuote(QObject *parent);
    // Called by beginDownload before the request is made.
    virtual void prepareDownload() {}
    virtual QUrl makeRequestURL(mirvo::Error *error) const;
    virtual bool prefersNetwork() const { return true; }
    virtual bool logsFailures() const { return true; }
    // The received bytes as what the delegate gets.
    virtual QString textForAnswer(const QByteArray &bytes) const;
    virtual void tellDelegate(const QString &text, const mirvo::Error &error);

private:
    void finished(QNetworkReply *reply);

    QString m_symbol;
    QString m_serviceURL;
    std::chrono::milliseconds m_timeout;
    QVTStockQuoteDelegateProtocol *m_delegate = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_requestURL;
};

// Fetches the daily history of one symbol between two days, a CSV table.
class QVTHistoricalStockQuote : public QVTStockQuote
{
public:
    explicit QVTHistoricalStockQuote(QObject *parent = nullptr);

    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    // Missing: the moment the download begins.
    QDateTime endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }
    bool isIndex() const { return m_isIndex; }
    void setIsIndex(bool isIndex) { m_isIndex = isIndex; }
    void setDelegate(QVTHistoricalStockQuoteDelegateProtocol *delegate) { m_historyDelegate = delegate; }

protected:
    void prepareDownload() override;
    QUrl makeRequestURL(mirvo::Error *error) const override;
    bool prefersNetwork() const override { return false; }
    bool logsFailures() const override { return false; }
    QString textForAnswer(const QByteArray &bytes) const override;
    void tellDelegate(const QString &text, const mirvo::Error &error) override;

private:
    QDateTime m_startDate;
    QDateTime m_endDate;
    bool m_isIndex = false;
    QVTHistoricalStockQuoteDelegateProtocol *m_historyDelegate = nullptr;
};
