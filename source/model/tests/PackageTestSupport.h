#pragma once

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A package as a document makes it: the shared model and the eleven features.
inline std::shared_ptr<QVTAccountsPackage> makeDocumentPackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// Names of the package notifications posted with `object`, in order.
class NotificationRecorder
{
public:
    explicit NotificationRecorder(const void *object)
    {
        for (const char *name : {QVTAccountsPackageDidLoad, QVTAccountsPackageDidChange, QVTAccountsPackageDidSave,
                                 QVTUseHiddenAccountsInCalculationsDidChangeNotification,
                                 QVTSmartAccountsUseHiddenAccountsDidChangeNotification})
            m_tokens.push_back(mirvo::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), object, [this](const mirvo::Notification &n) { names.append(n.name); }));
    }
    QStringList names;

private:
    std::vector<mirvo::ObserverToken> m_tokens;
};
