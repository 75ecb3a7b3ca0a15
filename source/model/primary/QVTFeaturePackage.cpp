/*
 * Creates a new feature of the same concrete class through makeInstance and registers it on the
 * given package; with a null package the feature is returned unregistered.
 */
#include "primary/QVTFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"

QVTFeaturePackage::QVTFeaturePackage(const QString &featureIdentifier)
    : m_featureIdentifier(featureIdentifier)
{
}

QVTFeaturePackage::~QVTFeaturePackage() = default;

std::shared_ptr<QVTFeaturePackage> QVTFeaturePackage::makeFeatureForPackage(QVTAccountsPackage *package) const
{
    std::shared_ptr<QVTFeaturePackage> feature = makeInstance();
    if (package && feature)
        package->addFeaturePackage(feature);
    return feature;
}
