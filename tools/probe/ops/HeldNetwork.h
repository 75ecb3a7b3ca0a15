#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

// The transport's network for an op: every request is kept and none is
// sent, so the server's answer comes from the request and a request the
// controller starts after it is only counted.
class HeldNetwork : public QNetworkAccessManager
{
public:
    int requestsMade() const { return m_requests; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *) override
    {
        ++m_requests;
        return new HeldReply(operation, request, this);
    }

private:
    class HeldReply : public QNetworkReply
    {
    public:
        HeldReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
            : QNetworkReply(parent)
        {
            setOperation(operation);
            setRequest(request);
            setUrl(request.url());
            open(QIODevice::ReadOnly);
        }
        void abort() override {}

    protected:
        qint64 readData(char *, qint64) override { return -1; }
    };

    int m_requests = 0;
};
