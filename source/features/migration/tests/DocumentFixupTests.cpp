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
    // The category "Travel" and the account "travel" differ only in case, and that is enough of a
    // clash for the repair: opening the document is expected to rename the account to "travel 1".
    const QString path = folder.filePath(name);
    mirvo::Error error;
    const QJsonArray objects{
        QJsonObject{{"entity", "Category"}, {"values", QJsonObject{{"name", "Travel"}, {"fullName", "Travel"}}}},
        QJsonObject{{"entity", "PrimaryAccount"}, {"values", QJsonObject{{"name", "travel"}, {"fullName", "travel"}, {"type", 0}}}}};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one. After a failure the path is still returned, and
    // the test goes on to fail at its own checks.
    EXPECT_TRUE(qvtWriteLegacyStore(QJsonObject{{"path", path}, {"model", "current"}, {"objects", objects}}, &error))
        << error.localizedDescription().toStdString();
    return path;
}

// Reads the repair level from the metadata on disk, without opening a document, so it shows what
// was really saved. A store that carries no number gives -1, which keeps "never written" apart
// from a stored 0.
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
    // The store as written carries no number at all. This fixes the starting point, so the 3 found
    // at the end can only come from opening the document.
    EXPECT_EQ(storedLevel(path), -1);
    {
        QPointer<AccountsDocument> document = new AccountsDocument;
        mirvo::Error error;
        // The repairs run inside this call; the test asks for nothing else before it looks at the
        // level and the new name.
        ASSERT_TRUE(document->readFromURL(path, &error)) << error.localizedDescription().toStdString();
        EXPECT_EQ(qvtFixupDatabaseNumber(document->accountsPackage()), kQVTCurrentFixupDatabaseNumber);
        EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("travel 1")));
        // Nothing of it can be undone or asks to be saved.
        EXPECT_FALSE(document->isDocumentEdited());
        document->close();
        // The document goes away some time after close(), so the event loop has to run until the
        // QPointer clears. Only then is the file read again.
        QTRY_VERIFY_WITH_TIMEOUT(document.isNull(), 10000);
    }
    // The test itself never saves, so a 3 on disk means that opening the document wrote the
    // repaired data.
    EXPECT_EQ(storedLevel(path), 3);
}

TEST(DocumentFixupAtOpen, NotWhileTheDocumentIsFilledByAConversion)
{
    QTemporaryDir folder;
    const QString path = clashingDocument(folder, QStringLiteral("Migrating.mirvo"));
    QPointer<AccountsDocument> document = new AccountsDocument;
    // Has to be set before readFromURL, since the repairs are decided while the document opens.
    // Set afterwards, the account would already be "travel 1".
    document->setMigrating(true);
    mirvo::Error error;
    ASSERT_TRUE(document->readFromURL(path, &error)) << error.localizedDescription().toStdString();
    // The open package reports 0 for a store without a number, while storedLevel gives -1 for the
    // same file. Both mean here that no repair has run, and the account keeps its clashing name.
    EXPECT_EQ(qvtFixupDatabaseNumber(document->accountsPackage()), 0u);
    EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("travel")));
    document->close();
    QTRY_VERIFY_WITH_TIMEOUT(document.isNull(), 10000);
    // Read after the document is gone, so a level written while closing would show up here as
    // well.
    EXPECT_EQ(storedLevel(path), -1);
}

// Checks both directions, as a pair that agreed only with itself would prove nothing: text
// enciphered by the conversion is read by the document's cipher, and the other way round. The
// umlauts in the first password also make the two sides agree on how text becomes bytes.
TEST(LegacyPasswordCipher, IsTheDocumentsOwn)
{
    // The conversion and the document read one cipher with one key.
    const QByteArray enciphered = QVTLegacyPassword::encipher(QStringLiteral("pässwörd"));
    EXPECT_EQ(Encrypt::decryptObjectWithData(enciphered, Encrypt::legacyPasswordKey()).toString(), QStringLiteral("pässwörd"));
    const QByteArray byDocument = Encrypt::encryptObjectWithKey(QStringLiteral("s3cret"), Encrypt::legacyPasswordKey());
    EXPECT_EQ(QVTLegacyPassword::decipher(byDocument), QStringLiteral("s3cret"));
    // Bytes that are no enciphered password must give no value, not an empty or scrambled string
    // that a caller would take for a password.
    EXPECT_EQ(QVTLegacyPassword::decipher(QByteArray("garbage!")), std::nullopt);
}

} // namespace

// -- the document's side of a conversion ---------------------------------------------------------

#include "AccountsDocumentMigration.h"
#include "QVTMigrationWarningsWindowController.h"
#include "migration/QVTDocumentConversion.h"

namespace {

// Writes an older store holding one loan and converts it, leaving Old.mirvo and New.mirvo side by
// side in the folder. Tests rely on both names, and the path returned is that of the converted
// file.
QString convertedDocument(const QTemporaryDir &folder)
{
    mirvo::Error error;
    // The "ref" given to the account is what the "to" entry of the CVLLoan points at, so the two
    // objects are joined by the label "loan" and not by their order or name.
    const QJsonArray objects{
        QJsonObject{{"entity", "PrimaryAccount"}, {"ref", "loan"}, {"values", QJsonObject{{"name", "Loan"}, {"fullName", "Loan"}, {"type", 10}}}},
        QJsonObject{{"entity", "CVLLoan"}, {"values", QJsonObject{{"lenderName", "Bank"}, {"interestRate", "3"}}}, {"to", QJsonObject{{"account", "loan"}}}}};
    const QString old = folder.filePath(QStringLiteral("Old.mirvo"));
    // No "model" is named here, unlike in clashingDocument, and the store written this way is one
    // that needs converting.
    EXPECT_TRUE(qvtWriteLegacyStore(QJsonObject{{"path", old}, {"objects", objects}}, &error));
    const QString converted = folder.filePath(QStringLiteral("New.mirvo"));
    EXPECT_TRUE(QVTDocumentConversion::convert(old, converted, std::nullopt, {}, &error)) << error.localizedDescription().toStdString();
    return converted;
}

TEST(DocumentMigration, OlderStoresNeedConvertingAndOursDoNot)
{
    QTemporaryDir folder;
    const QString converted = convertedDocument(folder);
    mirvo::Error error;
    // The answer has three states: true for a store to convert, false for a current one, and no
    // value when the question cannot be answered. The last comes with an error, so a caller must
    // not treat it as false.
    EXPECT_EQ(AccountsDocumentMigration::needToMigrateFileAtURL(folder.filePath(QStringLiteral("Old.mirvo")), &error), true);
    EXPECT_EQ(AccountsDocumentMigration::needToMigrateFileAtURL(converted, &error), false);
    EXPECT_EQ(AccountsDocumentMigration::needToMigrateFileAtURL(folder.filePath(QStringLiteral("nothing")), &error), std::nullopt);
    EXPECT_EQ(error.domain(), QStringLiteral("Source Metadata Nil."));
}

TEST(DocumentMigration, TheForegroundRepairsShowTheirLogInAWindowOfTheDocument)
{
    QTemporaryDir folder;
    const QString converted = convertedDocument(folder);
    // Must come before the repairs, because it connects documents with the log window. Without it
    // the search through the window controllers below would have nothing to find.
    QVTMigrationWarningsWindowController::installInDocuments();
    QPointer<AccountsDocument> document = new AccountsDocument;
    mirvo::Error error;
    ASSERT_TRUE(document->readFromURL(converted, &error));
    const QVTMigrationIssues issues = AccountsDocumentMigration::fixupDataAfterMigration(document);
    // An empty log would leave the comparison with the window's issues without meaning, so the
    // test stops here if the repairs reported nothing.
    ASSERT_FALSE(issues.isEmpty());
    QVTMigrationWarningsWindowController *shown = nullptr;
    // The document may have other windows too, so the log window is picked out by its type.
    for (QVTWindowController *controller : document->windowControllers())
        if (auto *warnings = qobject_cast<QVTMigrationWarningsWindowController *>(controller))
            shown = warnings;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->issues(), issues);
    EXPECT_TRUE(shown->window()->isVisible());
    document->close();
    QTRY_VERIFY_WITH_TIMEOUT(document.isNull(), 10000);
}

TEST(DocumentMigration, AFailedConversionsDocumentClosesWithoutSaving)
{
    QTemporaryDir folder;
    const QString converted = convertedDocument(folder);
    QPointer<AccountsDocument> document = new AccountsDocument;
    mirvo::Error error;
    ASSERT_TRUE(document->readFromURL(converted, &error));
    // Puts a change into the open package that is not on disk, so that closing has something to
    // lose.
    ASSERT_TRUE(document->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Unsaved"), 0, nullptr, &error));
    AccountsDocumentMigration::closeBecauseMigrationDidFail(document);
    QTRY_VERIFY_WITH_TIMEOUT(document.isNull(), 10000);
    // A second document reads the file afresh. "Unsaved" must be missing from it, while "Loan"
    // shows that the file itself is still whole and readable.
    QPointer<AccountsDocument> again = new AccountsDocument;
    ASSERT_TRUE(again->readFromURL(converted, &error));
    EXPECT_EQ(again->accountsPackage()->primaryAccountForName(QStringLiteral("Unsaved")), nullptr);
    EXPECT_NE(again->accountsPackage()->primaryAccountForName(QStringLiteral("Loan")), nullptr);
    again->close();
    QTRY_VERIFY_WITH_TIMEOUT(again.isNull(), 10000);
}

} // namespace
