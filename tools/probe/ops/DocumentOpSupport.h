#pragma once
// What the document operations share: a document opened for one request and
// closed after it, and how a request gives a document's password.

#include "ProbeRegistry.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include <memory>
#include <optional>

class QVTAccountsPackage;
class QVTTransaction; // -- ipc
namespace mirvo {
class ManagedObjectContext;
}

// "password": null or absent is no password; a string is that password.
bool probeReadPassword(const QJsonObject &request, const char *key, std::optional<QString> *password,
                       mirvo::Error *error);

// A document package with the document's feature packages, made for one
// request. It saves nothing unless asked; closing it releases the package
// and lets the queued releases run, so a request leaves nothing open
// behind it, whichever way it ends.
class ProbeDocument
{
public:
    ProbeDocument();
    ~ProbeDocument();
    ProbeDocument(const ProbeDocument &) = delete;
    ProbeDocument &operator=(const ProbeDocument &) = delete;

    // Opens the document at "path" (required) with "password" (a string or null).
    bool open(const QJsonObject &request, mirvo::Error *error);
    bool read(const QString &path, const std::optional<QString> &password, mirvo::Error *error);

    bool saveAndClose(mirvo::Error *error);
    // Saves, closes and answers with the answer; a failed save is the answer.
    ProbeResult answerAfterSaving(const QJsonValue &answer);
    void close();

    QVTAccountsPackage *package() const { return m_package.get(); }
    QVTAccountsPackage *operator->() const { return m_package.get(); }
    mirvo::ManagedObjectContext *context() const;

private:
    std::shared_ptr<QVTAccountsPackage> m_package;
};

// "2024-05-01" is noon UTC of that day moved to the start of the day in the
// document's calendar; a date and time is taken as written. Invalid when
// the text is neither.
QDateTime probeReadDocumentDate(const QString &value, QVTAccountsPackage *package);

// A decimal as its text; none (or not a number) as null.
QJsonValue probeDecimalJson(const std::optional<mirvo::Decimal> &value);

// -- ipc: the doc.addTransaction answer of a transaction (ops/TransactionOps.cpp).
QJsonObject probeDescribeTransaction(QVTTransaction *transaction);
// A transaction in doc.addTransaction's form inserted into the open
// document, not saved; null with the reason when refused.
QVTTransaction *probeInsertTransaction(ProbeDocument &document, const QJsonObject &request, mirvo::Error *error);
