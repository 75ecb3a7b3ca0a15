/*
 * Tests the import settings kept per account: how a record is found, how its settings dictionary
 * is merged and stored, and when it goes away. Each test starts from the LedgerTest document and
 * reaches the record through an account. The separator has two homes, a field on the record and an
 * entry in the archived dictionary; saveAttributes() carries it from the field to the dictionary
 * and updateAttributes() carries it back. Tests of the stored form therefore call one of these
 * between setting and checking.
 */
#include "settings/AccountImportAttributes.h"

#include "LedgerTestSupport.h"

#include "primary/QVTPrimaryAccount.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

using mirvo::Error;

namespace {

const QString kSeparator = QString::fromLatin1(AccountImportAttributes::kSeparatorStringKey);
const QString kClientUID = QString::fromLatin1(AccountImportAttributes::kClientUIDKey);
const QString kClientIDRequired = QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey);

// A classic archive of an NSDictionary of strings, as older documents hold
// their settings. Object table: 0 the dictionary, 1 NSDictionary, 2 NSObject,
// 3 the first key, 4 NSString; string table: 0 "@", 1 "NSDictionary",
// 2 "NSObject", 3 "i", 4 "NSString", 5 "+".
QByteArray classicStringDictionary(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray out = QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@", 19);
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    out += QByteArray("\x84\x84\x84\x0cNSDictionary\x00\x84\x84\x08NSObject\x00\x85", 30);
    // The count is written as a single byte, as are the text lengths below, so the helper suits
    // only a few entries and short texts.
    out += QByteArray("\x84\x01i", 3) + char(entries.size());
    bool first = true;
    for (const auto &[key, value] : entries) {
        for (const QByteArray &text : {key, value}) {
            out += char(0x92); // "@"
            // Only the first text written, a key, brings the NSString class with it. Later ones,
            // its own value included, refer back to it in three bytes, which is why the flag lives
            // outside both loops.
            out += first ? QByteArray("\x84\x84\x84\x08NSString\x01\x94\x84\x01+", 17) : QByteArray("\x84\x96\x97", 3);
            out += char(text.size()) + text + char(0x86);
            first = false;
        }
    }
    return out + char(0x86);
}

class AccountImportAttributesTest : public LedgerTest
{
protected:
    // The document reopened from disk, as the next session sees it.
    std::shared_ptr<QVTAccountsPackage> reopened()
    {
        Error error;
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // Saving comes first, so that the new package finds the current state at the path.
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        auto again = makeDocumentPackage();
        EXPECT_TRUE(again->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        return again;
    }
};

TEST_F(AccountImportAttributesTest, RecordIsFoundThroughItsAccountAndOnlyThroughIt)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    // A plain lookup must not create a record as a side effect.
    EXPECT_EQ(AccountImportAttributes::recordForAccount(checking), nullptr);

    AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->accountID(), checking->uniqueID());
    EXPECT_EQ(record->primaryAccount(), checking);
    EXPECT_EQ(AccountImportAttributes::recordForAccount(checking), record);
    // Asking again must give the same object, not a second record for the account.
    EXPECT_EQ(AccountImportAttributes::recordForAccountCreatingIfNeeded(checking), record);
    EXPECT_EQ(AccountImportAttributes::recordForAccount(savings), nullptr);
}

TEST_F(AccountImportAttributesTest, AccountWithoutUniqueIdLeavesTheRecordUnbound)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    // Inserted straight into the context; the expectations below rest on this account having no
    // unique ID.
    auto *unsaved = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    AccountImportAttributes *record = AccountImportAttributes::insertNewObject(context);
    record->setPrimaryAccount(checking);
    // Binding to an account without an ID must leave the earlier binding to Checking in place.
    record->setPrimaryAccount(unsaved);
    EXPECT_EQ(record->accountID(), checking->uniqueID());

    AccountImportAttributes *unbound = AccountImportAttributes::insertNewObject(context);
    unbound->setPrimaryAccount(unsaved);
    EXPECT_TRUE(unbound->accountID().isEmpty());
    // The unsaved account sits in the same context without an ID, so a lookup that matched empty
    // IDs with each other would wrongly find it here.
    EXPECT_EQ(unbound->primaryAccount(), nullptr);
}

TEST_F(AccountImportAttributesTest, SettingsSurviveReopeningAndTheSeparatorComesBackFromTheDictionary)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
    record->setQifCustomDateFormat(QStringLiteral("d.M.yyyy"));
    record->setCsvCustomDateFormat(QStringLiteral("M/d/yy"));
    record->setCsvImportOrder(QByteArray("order"));
    record->setTableColumns(QByteArray("columns"));
    record->setSeparatorString(QStringLiteral(";"));
    // The separator travels in the settings dictionary, which this call writes, so it has to come
    // before the document is saved.
    ASSERT_TRUE(record->saveAttributes());

    auto again = reopened();
    // The account is looked up anew because the reopened package has objects of its own; the
    // record must resolve to this one.
    QVTPrimaryAccount *checkingAgain = again->primaryAccountForName(QStringLiteral("Checking"));
    AccountImportAttributes *stored = AccountImportAttributes::recordForAccount(checkingAgain);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->qifCustomDateFormat(), QStringLiteral("d.M.yyyy"));
    EXPECT_EQ(stored->csvCustomDateFormat(), QStringLiteral("M/d/yy"));
    EXPECT_EQ(stored->csvImportOrder(), QByteArray("order"));
    EXPECT_EQ(stored->tableColumns(), QByteArray("columns"));
    EXPECT_EQ(stored->separatorString(), QStringLiteral(";"));
    EXPECT_EQ(stored->primaryAccount(), checkingAgain);
}

TEST_F(AccountImportAttributesTest, EachWriterKeepsTheOtherSidesEntries)
{
    AccountImportAttributes *record =
        AccountImportAttributes::recordForAccountCreatingIfNeeded(account(QStringLiteral("Checking")));
    // Online banking first, then the import sheet, then online banking again.
    ASSERT_TRUE(record->updateSettingsDictionary({{kClientIDRequired, true}, {kClientUID, QStringLiteral("C-1")}}));
    record->setSeparatorString(QStringLiteral(";"));
    ASSERT_TRUE(record->saveAttributes());
    // The whole map is compared, so a lost entry and a stray one both fail.
    EXPECT_EQ(record->settingsDictionary(),
              (QVariantMap{{kClientIDRequired, true}, {kClientUID, QStringLiteral("C-1")}, {kSeparator, QStringLiteral(";")}}));

    // Passes only the changed key: C-1 becomes C-2, while the flag and the separator stay.
    ASSERT_TRUE(record->updateSettingsDictionary({{kClientUID, QStringLiteral("C-2")}}));
    EXPECT_EQ(record->settingsDictionary(),
              (QVariantMap{{kClientIDRequired, true}, {kClientUID, QStringLiteral("C-2")}, {kSeparator, QStringLiteral(";")}}));
    // The stored form is a keyed archive that the online-banking readers take.
    Error error;
    // Unarchives the raw bytes directly instead of asking the record, so the stored form is
    // checked apart from the record's own reader.
    EXPECT_EQ(mirvo::KeyedUnarchiver::unarchive(record->attributes(), mirvo::KeyedUnarchiver::propertyListClasses(), &error)
                  .toMap()
                  .value(kSeparator),
              QStringLiteral(";"));
    EXPECT_TRUE(error.isNull());
}

TEST_F(AccountImportAttributesTest, ReadsKeyedAndClassicArchivesAndStartsAfreshFromUnreadableOnes)
{
    // The classic case spells its keys out, so comparing it with this map also pins the text of
    // the two key constants.
    const QVariantMap present{{kSeparator, QStringLiteral("\t")}, {kClientUID, QStringLiteral("U")}};
    Error archiveError;
    // The truncated case keeps 40 bytes of an opening that takes 19 + 30 = 49, so it breaks off
    // before the entry count.
    const struct
    {
        const char *name;
        QByteArray data;
        QVariantMap expected;
        bool readable;
    } cases[] = {
        {"keyed", mirvo::KeyedArchiver::archivedDataWithRootObject(present, &archiveError), present, true},
        {"classic", classicStringDictionary({{"separatorString", "\t"}, {"clientUID", "U"}}), present, true},
        {"garbage", QByteArray("not an archive"), {}, false},
        {"truncated classic", classicStringDictionary({{"separatorString", "\t"}}).left(40), {}, false},
        {"keyed array, not a dictionary",
         mirvo::KeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("x")}, &archiveError), {}, false},
    };
    // The keyed archives are made while the table is initialised. A failure there could pass for
    // an unreadable input, so it is ruled out before the loop.
    ASSERT_TRUE(archiveError.isNull());
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    for (const auto &c : cases) {
        AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
        record->setAttributes(c.data);
        Error error;
        EXPECT_EQ(record->settingsDictionary(&error), c.expected) << c.name;
        // An empty map alone would not tell an unreadable archive from an empty dictionary; the
        // error does.
        EXPECT_EQ(error.isNull(), c.readable) << c.name;
        record->updateAttributes();
        // For unreadable data the expected map has no separator, so value() yields an invalid
        // variant and the comparison is with an empty string.
        EXPECT_EQ(record->separatorString(), c.expected.value(kSeparator).toString()) << c.name;

        // Writing always leaves a keyed archive behind.
        ASSERT_TRUE(record->updateSettingsDictionary({{kClientIDRequired, false}})) << c.name;
        // After readable data the new flag joins the old entries; after unreadable data it is the
        // only entry.
        QVariantMap written = c.expected;
        written.insert(kClientIDRequired, false);
        EXPECT_TRUE(record->attributes().startsWith("bplist")) << c.name;
        EXPECT_EQ(record->settingsDictionary(), written) << c.name;
        // Removes the record so that the next case gets a newly created one instead of this one's
        // settings.
        context->deleteObject(record);
    }
}

TEST_F(AccountImportAttributesTest, ClearingTheSeparatorRemovesOnlyItsEntry)
{
    AccountImportAttributes *record =
        AccountImportAttributes::recordForAccountCreatingIfNeeded(account(QStringLiteral("Checking")));
    ASSERT_TRUE(record->updateSettingsDictionary({{kSeparator, QStringLiteral(",")}, {kClientUID, QStringLiteral("U")}}));
    record->updateAttributes();
    EXPECT_EQ(record->separatorString(), QStringLiteral(","));
    // A null separator means that there is none: saving must drop the entry, not store an empty
    // string, and must leave the client's entry alone.
    record->setSeparatorString(QString());
    ASSERT_TRUE(record->saveAttributes());
    EXPECT_EQ(record->settingsDictionary(), (QVariantMap{{kClientUID, QStringLiteral("U")}}));
}

TEST_F(AccountImportAttributesTest, DeletingTheAccountDeletesItsRecord)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
    ASSERT_NE(record, nullptr);
    // Copied before the deletion, since the account cannot be asked for its ID afterwards.
    const QString id = checking->uniqueID();
    Error error;
    ASSERT_TRUE(package->deletePrimaryAccount(checking, &error)) << error.localizedDescription().toStdString();
    // Searches by the stored ID, because a lookup through the account is no longer possible.
    mirvo::FetchRequest request(QString::fromLatin1(AccountImportAttributes::kEntityName),
                                mirvo::Predicate::parse(QStringLiteral("accountID == %@"), {id}));
    EXPECT_TRUE(context->executeFetchRequest(request, nullptr).isEmpty());
}

} // namespace
