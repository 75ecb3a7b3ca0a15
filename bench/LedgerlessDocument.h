#pragma once
// A new, empty document on disk as the new-document assistant leaves it:
// the model's eleven features, the transaction types and one currency,
// saved; accounts added on request.

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

#include <QCoreApplication>

struct BenchDocument
{
    explicit BenchDocument(const QString &path)
        : package(QVTAccountsPackage::initWithModel(qvtAccountsObjectModel()))
    {
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        mirvo::Error error;
        package->writeToURL(path, &error);
        package->setupDefaultTransactionTypes(&error);
        usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        package->save(&error);
    }

    QVTPrimaryAccount *account(const QString &name)
    {
        mirvo::Error error;
        QVTPrimaryAccount *made = package->insertNewPrimaryAccount(name, 0, usd, &error);
        package->save(&error);
        return made;
    }

    // Lets the package's queued releases run, as closing a document does.
    void close()
    {
        package.reset();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<QVTAccountsPackage> package;
    QVTCurrency *usd = nullptr;
};
