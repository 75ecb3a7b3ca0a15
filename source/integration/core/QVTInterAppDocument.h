#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QVTAccountsPackage;

// What the bus services see of one open document. The package is null
// while the document's store is not loaded (it waits for its password):
// such a document is listed, but never served.
struct QVTInterAppDocument
{
    QString name;
    QString path;
    std::shared_ptr<QVTAccountsPackage> package;
};

// The open documents in the document controller's order, asked afresh at
// every request.
using QVTInterAppDocumentProvider = std::function<QList<QVTInterAppDocument>()>;
