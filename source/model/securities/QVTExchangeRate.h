#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

class QVTExchangeRate;

class QVTExchangeRateDownloadProtocol
{
public:
    virtual ~QVTExchangeRateDownloadProtocol() = default;
    // A rate (always above zero) and no error, or no rate and the error.
    virtual void exchangeRateDidRetreiveExchangeRate(QVTExchangeRate *download,
                                                     const std::optional<mirvo::Decimal> &rate,
                                                     const mirvo::Error &error) = 0;
};

// Fetches the rate of one ordered pair of currency codes: an amount in
// `fromCode` times the rate is the amount in `toCode`. The rate is read as
// the decimal the service wrote. One delegate call per beginDownload, a
// request that cannot be made (a code that is not three letters, no
// address) included; cancel() ends it without one.
class QVTExchangeRate : public QObject
{
public:
    QVTExchangeRate(const QString &fromCode, const QString &toCode, QObject *parent = nullptr);
    ~QVTExchangeRate() override;

    QString fromCode() const { return m_fromCode; }
    QString toCode() const { return m_toCode; }
    std::optional<mirvo::Decimal> exchangeRate() const { return m_rate; }
    void setDelegate(QVTExchangeRateDownloadProtocol *delegate) { m_delegate = delegate; }
    void setServiceURL(const QString &url) { m_serviceURL = url; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // A manager shared by many downloads (not owned); without one the
    // download makes its own.
    void setNetworkAccessManager(QNetworkAccessManager *network) { m_network = network; }

    void beginDownload();
    // Silences the delegate and stops the transfer.
    void cancel();
    QUrl requestURL() const { return m_requestURL; }

    // The rate in an answer "USDEUR=X,0.7654,…": the second field as a
    // decimal above zero; anything else is an error naming the pair.
    static std::optional<mirvo::Decimal> readRate(const QString &answer, const QString &fromCode,
                                                  const QString &toCode, mirvo::Error *error);

private:
    void stopTransfer();
    void finished(QNetworkReply *reply);
    void tellDelegate(const mirvo::Error &error);

    QString m_fromCode;
    QString m_toCode;
    QString m_serviceURL;
    std::chrono::milliseconds m_timeout;
    std::optional<mirvo::Decimal> m_rate;
    QVTExchangeRateDownloadProtocol *m_delegate = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_requestURL;
};
