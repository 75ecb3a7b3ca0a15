// The accounts model and the stores of its versions: a store written before
// stores described themselves has its description made again from the file,
// equal to what the model records in a store of its own.
#include "primary/QVTAccountsModel.h"

#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"
#include "store/StoreDescription.h"
#include "store/StoreSchema.h"
#include "store/StoreUpgrade.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

QString fixtureStore(const QString &version)
{
    return QStringLiteral(MIRVO_TESTDATA_DIR "/store-versions/%1/document.mirvo/accountsData.mirvo").arg(version);
}

} // namespace

TEST(StoreVersionTest, TheCurrentFixtureIsOfTheCurrentModelAndItsDescriptionIsRebuiltFromTheFileAlone)
{
    const auto model = qvtAccountsObjectModel();
    const QString store = fixtureStore(model->versionIdentifier());
    ASSERT_TRUE(QFileInfo::exists(store)) << "write the fixture of the current model: tools/store-fixtures/write-fixture.sh";
    Error error;
    const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(store, &error);
    const auto recorded = StoreDescription::fromPropertyList(metadata.value(QLatin1String(kStoreModelDescriptionKey)));
    ASSERT_TRUE(recorded) << error.localizedDescription().toStdString();
    EXPECT_EQ(*recorded, StoreDescription::describe(StoreSchema(*model)));

    SqliteConnection c;
    ASSERT_TRUE(c.open(store, SqliteConnection::Mode::ReadOnlyUnchanged, &error));
    QVariantMap undescribed = metadata;
    undescribed.remove(QLatin1String(kStoreModelDescriptionKey));
    const auto rebuilt = StoreUpgrade::rebuildDescription(c, undescribed, *model, &error);
    ASSERT_TRUE(rebuilt) << error.localizedDescription().toStdString();
    EXPECT_EQ(*rebuilt, *recorded);

    // Such a store opens with its description written, in a copy as every upgrade is.
    const auto plan = StoreUpgrade::plan(c, undescribed, *model, store, &error);
    ASSERT_TRUE(plan) << error.localizedDescription().toStdString();
    EXPECT_TRUE(plan->isNeeded());
    EXPECT_TRUE(plan->statements().isEmpty());
    EXPECT_EQ(plan->fromVersionIdentifier(), model->versionIdentifier());
}

// Each fixture folder is named by the version that wrote it, and that version
// is one this build knows: a change of the model that forgot to name the
// version it replaces would take the stores of that version for newer ones.
TEST(StoreVersionTest, EachFixtureIsNamedByItsVersionAndEveryKnownVersionHasOne)
{
    const auto model = qvtAccountsObjectModel();
    const QDir versions(QStringLiteral(MIRVO_TESTDATA_DIR "/store-versions"));
    const QStringList folders = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_TRUE(folders.contains(model->versionIdentifier()));
    for (const QString &version : model->earlierVersionIdentifiers())
        EXPECT_TRUE(folders.contains(version)) << version.toStdString();
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QString store = fixtureStore(folder);
        Error error;
        const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(store, &error);
        ASSERT_FALSE(metadata.isEmpty()) << error.localizedDescription().toStdString();
        const QVariant recorded = metadata.value(QLatin1String(kStoreModelDescriptionKey));
        if (recorded.isValid()) {
            const auto description = StoreDescription::fromPropertyList(recorded);
            ASSERT_TRUE(description);
            EXPECT_EQ(description->versionIdentifier, folder);
            EXPECT_TRUE(folder == model->versionIdentifier() || model->earlierVersionIdentifiers().contains(folder))
                << "name it in qvtAccountsModelEarlierVersions()";
        } else {
            SqliteConnection c;
            ASSERT_TRUE(c.open(store, SqliteConnection::Mode::ReadOnlyUnchanged, &error));
            const auto rebuilt = StoreUpgrade::rebuildDescription(c, metadata, *model, &error);
            ASSERT_TRUE(rebuilt) << error.localizedDescription().toStdString();
            EXPECT_EQ(rebuilt->versionIdentifier, folder);
        }
    }
}
