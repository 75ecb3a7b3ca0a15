// mirvo-store-fixture <folder>: writes this build's store fixture into the
// folder, document.mirvo and its twin protected.mirvo (password "fixture"),
// and prints the model's version identifier.
#include "FixtureContent.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <optional>

namespace {

const char *const kFixturePassword = "fixture";

// One package, made, filled and saved; closed when it goes.
bool writeDocument(const QString &path, const std::optional<QString> &password, mirvo::Error *error)
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    const bool written = (!password || package->setPassword(password, error)) && package->writeToURL(path, error)
        && package->setupDefaultTransactionTypes(error) && writeFixtureContent(*package, error) && package->save(error);
    package.reset();
    QCoreApplication::processEvents(); // queued releases run here
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: mirvo-store-fixture <folder>\n");
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "mirvo-store-fixture: cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    for (const char *name : {"document.mirvo", "protected.mirvo"})
        if (folder.exists(QString::fromLatin1(name))) {
            std::fprintf(stderr, "mirvo-store-fixture: %s already holds %s\n", qPrintable(folder.path()), name);
            return 1;
        }
    mirvo::Error error;
    if (!writeDocument(folder.filePath(QStringLiteral("document.mirvo")), std::nullopt, &error)
        || !writeDocument(folder.filePath(QStringLiteral("protected.mirvo")), QString::fromLatin1(kFixturePassword), &error)) {
        std::fprintf(stderr, "mirvo-store-fixture: %s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    std::printf("%s\n", qPrintable(qvtAccountsObjectModel()->versionIdentifier()));
    return 0;
}
