// The document's numbered repairs at open: run once on a store below level
// 3 and saved, never while the document is being filled by a conversion;
// and the older documents' password read as the document's cipher reads it.
#include "QVTLegacyStoreWriter.h"

#include "AccountsDocument.h"
#include "Encrypt.h"
#include "migration/legacy/QVTLegacyPassword.h"
#include "primary/QVTAccountsPackageFixupDatabase.h"
#include "store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A store of the current model at level 0 whose source account is named
// like a category.
QString clashingDocument(const QTemporaryDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    mirvo::Error error;
    const QJsonArray objects{
        QJsonObject{{"entity", "Category"}, {"values", QJsonObject{{"name", "Travel"}, {"fullName", "Travel"}}}},
        QJsonObject{{"entity", "PrimaryAccount"}, {"values", QJsonObject{{"name", "travel"}, {"fullName", "travel"}, {"type", 0}}}}};
    EXPECT_TRUE(qvtWriteLegacyStore(QJsonObject{{"path", path}, {"model", "current"}, {"objects", objects}}, &error))
        << error.localizedDescription().toStdString();
    return path;
}

qint64 storedLevel(const QString &package)
{
    const QVariantMap metadata =
        mirvo::PersistentStoreCoordinator::metadataForPersistentStore(QVTAccountsPackage::accountsDataURLPathForPackageAtPath(package), nullptr);
    return metadata.value(QString::fromLatin1(kQVTFixupDatabaseNumberKey), -1).toLongLong();
}

TEST(DocumentFixupAtOpen, RunsOnceBelowLevelThreeAndIsSaved)
{
    QTemporaryDir folder;
    const QString path = clashingDocument(folder, QStringLiteral("Clash.mirvo"));
    EXPECT_EQ(storedLevel(path), -1);
    {
        QPointer<AccountsDocument> document = new AccountsDocument;
        mirvo::Error error;
        ASSERT_TRUE(document->readFromURL(path, &error)) << error.localizedDescription().toStdString();
        EXPECT_EQ(qvtFixupDatabaseNumber(document->accountsPackage()), kQVTCurrentFixupDatabaseNumber);
        EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("travel 1")));
        // Nothing of it can be undone or asks to be saved.
        EXPECT_FALSE(document->isDocumentEdited());
        document->close();
        QTRY_VERIFY_WITH_TIMEOUT(document.isNull(), 10000);
    }
    EXPECT_EQ(storedLevel(path), 3);
}

TEST(DocumentFixupAtOpen, NotWhileTheDocumentIsFilledByAConversion)
{
    QTemporaryDir folder;
    const QString path = clashingDocument(folder, QStringLiteral("Migrating.mirvo"));
    QPointer<AccountsDocument> document = new AccountsDocument;
    document->setMigrating(true);
    mirvo::Error error;
    ASSERT_TRUE(document->readFromURL(path, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(qvtFixupDatabaseNumber(document->accountsPackage()), 0u);
    EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("travel")));
    document->close();
    QTRY_VERIFY_WITH_TIMEOUT(document.isNull(), 10000);
    EXPECT_EQ(storedLevel(path), -1);
}

TEST(LegacyPasswordCipher, IsTheDocumentsOwn)
{
    // The conversion and the document read one cipher with one key.
    const QByteArray enciphered = QVTLegacyPassword::encipher(QStringLiteral("pässwörd"));
    EXPECT_EQ(Encrypt::decryptObjectWithData(enciphered, Encrypt::legacyPasswordKey()).toString(), QStringLiteral("pässwörd"));
    const QByteArray byDocument = Encrypt::encryptObjectWithKey(QStringLiteral("s3cret"), Encrypt::legacyPasswordKey());
    EXPECT_EQ(QVTLegacyPassword::decipher(byDocument), QStringLiteral("s3cret"));
    EXPECT_EQ(QVTLegacyPassword::decipher(QByteArray("garbage!")), std::nullopt);
}

} // namespace
