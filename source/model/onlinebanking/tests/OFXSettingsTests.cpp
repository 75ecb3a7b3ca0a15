/*
 * Checks the stored online-banking setup of an account, along with the two small mappings it
 * depends on. The store tests write through the setters, save the package, read it into a second
 * one and look the record up again through its account. A record is tied to its account by the
 * account's unique id, so that id carries a test from one package to the other. Archived fields
 * are also set as raw bytes, to show how the getters treat data they did not write. The
 * account-type and keychain-key tests need no store and run without the fixture.
 */
#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "LedgerTestSupport.h"

#include "archive/KeyedArchiver.h"

using mirvo::Error;

namespace {

class OFXSettingsTest : public LedgerTest
{
protected:
    // The values come back from the file and not from objects in memory, because a separate
    // package reads the same path. A failed save or read is only reported and the test goes on, so
    // callers check for null what they look up. They hold on to the result while they use its
    // accounts.
    std::shared_ptr<QVTAccountsPackage> reopened()
    {
        Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        auto again = makeDocumentPackage();
        EXPECT_TRUE(again->readFromURL(documentPath(), std::nullopt, &error))
            << error.localizedDescription().toStdString();
        return again;
    }
};

TEST_F(OFXSettingsTest, SetUpSurvivesTheStoreAndIsFoundThroughItsAccountOnly)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    // This account never gets a setup. It is looked up again after reopening to show that the
    // record belongs to the first account alone.
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    // Plain lookup returns null and creates nothing. Creation happens only through the call below,
    // and calling that twice gives the same record, not a second one.
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);

    OFXSettings *settings = OFXSettings::recordForAccountCreatingIfNeeded(checking);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(OFXSettings::recordForAccountCreatingIfNeeded(checking), settings);
    EXPECT_EQ(settings->primaryAccount(), checking);
    // The escaped slash has to come back as %2F. Decoding it on the way through the store would
    // change the query.
    settings->setServerURL(QUrl(QStringLiteral("https://ofx.example.com/cgi/ofx?x=1&y=%2F")));
    // The leading zeros and the hyphen are part of the number, so it is kept as text.
    settings->setAccountNumber(QStringLiteral("00123-45"));
    settings->setBankID(QStringLiteral("121000248"));
    settings->setFinancialInstitutionID(QStringLiteral("3001"));
    settings->setFinancialOrganization(QStringLiteral("Wells Fargo"));
    settings->setUsername(QStringLiteral("jane"));
    settings->setKeychainKey(QStringLiteral("2026-12-17 18:02:11 +0000"));
    settings->setStatementRequestType(1);
    settings->setValidSetup(true);
    // The pointer belongs to the first package, so only the id can find the account in the
    // reopened one.
    const QString checkingID = checking->uniqueID();

    auto again = reopened();
    QVTPrimaryAccount *readBack = again->primaryAccountForId(checkingID);
    ASSERT_NE(readBack, nullptr);
    OFXSettings *stored = OFXSettings::recordForAccount(readBack);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->serverURL(), QUrl(QStringLiteral("https://ofx.example.com/cgi/ofx?x=1&y=%2F")));
    EXPECT_EQ(stored->accountNumber(), QStringLiteral("00123-45"));
    EXPECT_EQ(stored->bankID(), QStringLiteral("121000248"));
    EXPECT_EQ(stored->financialInstitutionID(), QStringLiteral("3001"));
    EXPECT_EQ(stored->financialOrganization(), QStringLiteral("Wells Fargo"));
    EXPECT_EQ(stored->username(), QStringLiteral("jane"));
    EXPECT_EQ(stored->keychainKey(), QStringLiteral("2026-12-17 18:02:11 +0000"));
    EXPECT_EQ(stored->statementRequestType(), 1);
    EXPECT_TRUE(stored->validSetup());
    EXPECT_EQ(OFXSettings::recordForAccount(again->primaryAccountForId(savings->uniqueID())), nullptr);
}

TEST_F(OFXSettingsTest, ArchivedValuesReadInEveryFormAndUnreadableOnesReadAsNothing)
{
    // A record without an account or any values: the getters must cope with data that was never
    // set.
    OFXSettings *settings = OFXSettings::insertNewObject(context);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->serverURL().isEmpty());
    EXPECT_TRUE(settings->accountNumber().isNull());
    EXPECT_FALSE(settings->validSetup());

    // A keyed archive of a URL, as other writers keep the address.
    settings->setServerURLData(
        mirvo::KeyedArchiver::archivedDataWithRootObject(QUrl(QStringLiteral("https://bank.test/ofx"))));
    EXPECT_EQ(settings->serverURL(), QUrl(QStringLiteral("https://bank.test/ofx")));
    // An empty address clears the stored bytes. It is not archived as an empty URL.
    settings->setServerURL(QUrl());
    EXPECT_TRUE(settings->serverURLData().isEmpty());

    // The first value has no archive signature at all. The other two begin like a binary property
    // list and a typed stream and then break off, so they get past a look at the first bytes and
    // fail in the reading itself.
    for (const QByteArray &garbage : {QByteArray("not an archive"), QByteArray("bplist00\x01\x02", 10),
                                      QByteArray("\x04\x0bstreamtyped\x81", 15)}) {
        // The raw setters bypass the archiving, which is how unreadable bytes get into the fields.
        settings->setServerURLData(garbage);
        settings->setAccountIDData(garbage);
        EXPECT_TRUE(settings->serverURL().isEmpty()) << garbage.toHex().toStdString();
        EXPECT_TRUE(settings->accountNumber().isNull()) << garbage.toHex().toStdString();
    }
    settings->setAccountNumber(QString());
    EXPECT_TRUE(settings->accountIDData().isEmpty());
}

TEST_F(OFXSettingsTest, AccountWithoutUniqueIdLeavesTheRecordUnbound)
{
    // Inserted directly into the context, the account has no unique id yet. The record has nothing
    // to store as a link, so its account reads as null even right after being set.
    auto *unsaved = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    OFXSettings *settings = OFXSettings::insertNewObject(context);
    settings->setPrimaryAccount(unsaved);
    EXPECT_TRUE(settings->accountID().isEmpty());
    EXPECT_EQ(settings->primaryAccount(), nullptr);
}

TEST(OFXSetupAccountTypes, RequestAndAccountTypeByAccountType)
{
    struct Case
    {
        int accountType;
        int requestType;
        // Null when the account type has no text. The result must then be a null string and not
        // merely an empty one.
        const char *typeText;
    };
    // Account type 2 gives request type 2, and 4 and 13 give 3. The other rows give 1, including
    // 42, which stands for a number without a case of its own.
    const Case cases[] = {
        {0, 1, "CHECKING"},   {1, 1, "SAVINGS"},     {2, 2, nullptr},  {3, 1, nullptr},
        {4, 3, nullptr},      {5, 1, nullptr},       {7, 1, nullptr},  {9, 1, nullptr},
        {11, 1, "MONEYMRKT"}, {12, 1, "CREDITLINE"}, {13, 3, nullptr}, {42, 1, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CVLOFXSetupAccountTypes::statementRequestTypeForAccountType(c.accountType), c.requestType)
            << c.accountType;
        const QString text = CVLOFXSetupAccountTypes::accountTypeAsStringForAccountType(c.accountType);
        if (c.typeText)
            EXPECT_EQ(text, QString::fromLatin1(c.typeText)) << c.accountType;
        else
            EXPECT_TRUE(text.isNull()) << c.accountType;
    }
}

TEST(OFXSettingsKeychainKey, IsTheDateAndTimeInItsStandardForm)
{
    // The zone is 3600 seconds ahead of GMT, so 19:02:11 is written as 18:02:11 with the offset
    // +0000. The key does not depend on the zone the time was given in.
    const QDateTime when(QDate(2026, 12, 17), QTime(19, 2, 11), QTimeZone(3600));
    EXPECT_EQ(OFXSettings::newKeychainKey(when), QStringLiteral("2026-12-17 18:02:11 +0000"));
}

} // namespace
