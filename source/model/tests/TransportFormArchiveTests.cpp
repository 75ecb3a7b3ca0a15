// The transport form of transactions in its keyed archive, including
// archives that are damaged or hostile (pasteboard data is outside input).
#include "primary/QVTDehydratedTransaction.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiver.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// Text keeps long fractions such as 101.1234567891 exact, so the equality checks after decoding
// are not blurred by binary rounding.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Gives the role, both flags and the four strings values that differ from their defaults of 0,
// false and null, so a field lost in the archive shows up as a difference.
QVTDehydratedAccount category()
{
    QVTDehydratedAccount account;
    account.setAccountID(QStringLiteral("C-1"));
    account.setAccountFullName(QStringLiteral("Home:Repairs"));
    account.setAccountRole(QVTDehydratedAccount::CategoryRole);
    account.setDebitAccount(true);
    account.setTaxableAccount(true);
    account.setAccountTaxCode(QStringLiteral("T-44"));
    account.setAccountNote(QStringLiteral("roof"));
    return account;
}

// The reference form that the tests encode, compare with and damage. Its first line item has an
// account and its second has none, so both shapes are covered. The line amounts balance the form's
// own: 40.25 - 0.01 = 40.24 against -40.24.
QVTDehydratedTransaction fullForm()
{
    QVTDehydratedLineItem toCategory;
    toCategory.setMemo(QStringLiteral("tiles"));
    toCategory.setTransactionAmount(dec("40.25"));
    toCategory.setExchangeRate(dec("1.2"));
    toCategory.setCleared(true);
    toCategory.setDehydratedAccount(category());
    // Memo, exchange rate and account stay unset, so nil fields inside a line item are encoded
    // too.
    QVTDehydratedLineItem uncategorised;
    uncategorised.setTransactionAmount(dec("-0.01"));
    uncategorised.setCleared(false);

    QVTDehydratedTransaction form;
    form.setTitle(QStringLiteral("Hardware Café"));
    form.setNote(QStringLiteral("two parts"));
    form.setAmount(dec("-40.24"));
    // The 250 milliseconds are there to expose a date coder that cuts off at whole seconds.
    form.setDate(QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0, 250), Qt::UTC));
    form.setTransactionTypeID(QStringLiteral("Withdrawal"));
    form.setExchangeRate(dec("1"));
    // An explicit false has to stay distinct from an unset value, since this field is optional.
    form.setCleared(false);
    form.setAccountID(QStringLiteral("A-1"));
    // The bullet, like the accented letter in the title, carries the strings beyond plain ASCII.
    form.setAccountFullName(QStringLiteral("\u2022Checking"));
    form.setOrderedDehydratedLineItems({toCategory, uncategorised});
    form.setSecurityID(QStringLiteral("S-1"));
    form.setSecurityName(QStringLiteral("Index Fund"));
    form.setSecuritySymbol(QStringLiteral("IDX"));
    form.setSecurityCurrencyCode(QStringLiteral("EUR"));
    form.setSecurityPricePerShare(dec("101.1234567891"));
    form.setSecurityShares(dec("3.5"));
    form.setSecurityCommission(dec("4.95"));
    // A zero that has been set; the key test expects it to be stored as an object reference like
    // the other decimals.
    form.setSecurityIncome(dec("0"));
    form.setSecurityDistribution(2);
    return form;
}

// The archive's own property list, and the reverse, to damage it by hand.
QVariantMap plist(const QByteArray &data)
{
    // A read failure is recorded without stopping the test; the caller then carries on with
    // whatever map the value converts to.
    Error error;
    const QVariant value = PropertyList::read(data, &error);
    EXPECT_TRUE(error.isNull());
    return value.toMap();
}

// Writes the binary format, so that an edited archive goes back through the same decoder as
// pasteboard data.
QByteArray bytes(const QVariantMap &archive)
{
    Error error;
    const QByteArray data = PropertyList::write(archive, PropertyList::Format::Binary, &error);
    EXPECT_TRUE(error.isNull());
    return data;
}

// In a keyed archive an instance holds no class name, just a reference to a separate class
// description. This follows that reference; an index outside the list gives an empty string,
// because value() falls back to an invalid QVariant.
QString classNameOf(const QVariantList &objects, const QVariantMap &entry)
{
    const auto uid = entry.value(QStringLiteral("$class")).value<PlistUid>();
    return objects.value(qsizetype(uid.value())).toMap().value(QStringLiteral("$classname")).toString();
}

// Returns the first match, so of the form's two line items it finds the one stored earlier. The
// result is -1 when there is none, which must not be used as an index.
qsizetype indexOfClass(const QVariantList &objects, const QString &className)
{
    for (qsizetype i = 0; i < objects.size(); ++i)
        if (objects[i].metaType().id() == QMetaType::QVariantMap && classNameOf(objects, objects[i].toMap()) == className)
            return i;
    return -1;
}

// Decoding in these tests goes through this one call. A refused archive gives an empty optional
// with the reason in error, which differs from an empty list.
std::optional<QList<QVTDehydratedTransaction>> read(const QByteArray &data, Error *error)
{
    return QVTDehydratedTransaction::transactionsFromPasteboardData(data, error);
}

} // namespace

// Encodes three forms in one archive and expects equal ones back in the same order, with unset
// fields still unset.
TEST(TransportFormArchive, EveryFieldSurvivesTheRoundTrip)
{
    QVTDehydratedTransaction bare; // every field nil, 0 or NO
    // The full form appears twice, so values repeated within one archive must resolve properly in
    // both places.
    const QList<QVTDehydratedTransaction> forms{fullForm(), bare, fullForm()};
    Error error;
    const QByteArray data = QVTDehydratedTransaction::pasteboardData(forms, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    const auto back = read(data, &error);
    ASSERT_TRUE(back.has_value()) << error.localizedDescription().toStdString();
    // Fatal, because at() below needs three entries.
    ASSERT_EQ(back->size(), 3);
    EXPECT_EQ(back->at(0), forms[0]);
    EXPECT_EQ(back->at(1), forms[1]);
    EXPECT_EQ(back->at(2), forms[2]);
    // The nested account and the nil fields are checked directly as well, so the test does not
    // lean entirely on the form's equality operator.
    EXPECT_EQ(back->at(0).orderedDehydratedLineItems().at(0).dehydratedAccount(), category());
    EXPECT_FALSE(back->at(0).orderedDehydratedLineItems().at(1).dehydratedAccount().has_value());
    EXPECT_TRUE(back->at(1).title().isNull());
    EXPECT_FALSE(back->at(1).amount().has_value());
    EXPECT_FALSE(back->at(1).cleared().has_value());
}

// Pins the stored layout, which a round trip cannot do: a key renamed in both encoder and decoder
// would still survive that, yet would break exchange with archives using the present names.
TEST(TransportFormArchive, KeysClassesAndCoders)
{
    const QVariantMap archive = plist(QVTDehydratedTransaction::pasteboardData({fullForm()}));
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    const qsizetype transaction = indexOfClass(objects, QStringLiteral("QVTDehydratedTransaction"));
    const qsizetype lineItem = indexOfClass(objects, QStringLiteral("QVTDehydratedLineItem"));
    const qsizetype account = indexOfClass(objects, QStringLiteral("QVTDehydratedAccount"));
    // These are fatal because the indexes are used on the list right after, and -1 would be out of
    // range.
    ASSERT_GE(transaction, 0);
    ASSERT_GE(lineItem, 0);
    ASSERT_GE(account, 0);

    const QVariantMap t = objects[transaction].toMap();
    // The spelling is part of the format, including "dehydrateLineItems", which differs from the
    // accessor name orderedDehydratedLineItems.
    const QStringList transactionKeys{
        QStringLiteral("$class"), QStringLiteral("title"), QStringLiteral("note"), QStringLiteral("amount"),
        QStringLiteral("date"), QStringLiteral("transactionTypeID"), QStringLiteral("exchangeRate"),
        QStringLiteral("cleared"), QStringLiteral("accountID"), QStringLiteral("accountFullName"),
        QStringLiteral("dehydrateLineItems"), QStringLiteral("securityID"), QStringLiteral("securityName"),
        QStringLiteral("securitySymbol"), QStringLiteral("securityCurrencyCode"),
        QStringLiteral("securityPricePerShare"), QStringLiteral("securityShares"),
        QStringLiteral("securityCommission"), QStringLiteral("securityIncome"), QStringLiteral("securityDistribution")};
    QStringList sorted = transactionKeys;
    // QVariantMap returns its keys in ascending order, so the expected list has to be sorted the
    // same way.
    sorted.sort();
    EXPECT_EQ(t.keys(), sorted); // nothing else travels: no check number, currency, statement, attachment
    // The integer coder stores the number itself; object coders a reference.
    EXPECT_EQ(t.value(QStringLiteral("securityDistribution")), QVariant(qint64(2)));
    // mid(1) leaves out "$class", whose reference is followed further down.
    for (const QString &key : transactionKeys.mid(1)) {
        if (key == QStringLiteral("securityDistribution"))
            continue;
        EXPECT_EQ(t.value(key).metaType(), QMetaType::fromType<PlistUid>()) << key.toStdString();
    }

    const QVariantMap a = objects[account].toMap();
    // CategoryRole is stored in place as the integer 2, and the two flags as plain booleans, while
    // the account's strings are references.
    EXPECT_EQ(a.value(QStringLiteral("accountRole")), QVariant(qint64(2)));
    EXPECT_EQ(a.value(QStringLiteral("debitAccount")), QVariant(true));
    EXPECT_EQ(a.value(QStringLiteral("taxableAccount")), QVariant(true));
    for (const char *key : {"accountID", "accountFullName", "accountTaxCode", "accountNote"})
        EXPECT_EQ(a.value(QString::fromLatin1(key)).metaType(), QMetaType::fromType<PlistUid>()) << key;

    // Here "cleared" is a reference, unlike the account's flags: it can be nil, which a plain
    // boolean could not express.
    const QVariantMap l = objects[lineItem].toMap();
    for (const char *key : {"memo", "transactionAmount", "exchangeRate", "cleared", "dehydratedAccount"})
        EXPECT_EQ(l.value(QString::fromLatin1(key)).metaType(), QMetaType::fromType<PlistUid>()) << key;

    // Follows the transaction's "$class" to its class description, where "$classes" lists the
    // class itself first and then its ancestor.
    const QVariantMap classDescription =
        objects[qsizetype(t.value(QStringLiteral("$class")).value<PlistUid>().value())].toMap();
    EXPECT_EQ(classDescription.value(QStringLiteral("$classes")).toStringList(),
              QStringList({QStringLiteral("QVTDehydratedTransaction"), QStringLiteral("NSObject")}));
}

// Strips the fields but keeps the links between transaction, line items and accounts, so the
// decoder still visits each object and has to fall back to defaults there.
TEST(TransportFormArchive, MissingKeysDecodeAsNilZeroAndNo)
{
    QVariantMap archive = plist(QVTDehydratedTransaction::pasteboardData({fullForm()}));
    QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    for (QVariant &object : objects) {
        if (object.metaType().id() != QMetaType::QVariantMap)
            continue;
        // toMap() returns a copy, so the edited entry is assigned back at the end of the loop
        // body.
        QVariantMap entry = object.toMap();
        // The prefix matches the three form classes; arrays, dates and numbers in the object list
        // stay as they are.
        if (!classNameOf(objects, entry).startsWith(QStringLiteral("QVTDehydrated")))
            continue;
        // keys() returns a separate list, so removing from the map inside the loop does not
        // disturb the iteration.
        for (const QString &key : entry.keys())
            if (key != QStringLiteral("$class") && key != QStringLiteral("dehydrateLineItems")
                && key != QStringLiteral("dehydratedAccount"))
                entry.remove(key);
        object = entry;
    }
    // The object list is a copy as well; without this insert the archive would be written out
    // unchanged.
    archive.insert(QStringLiteral("$objects"), objects);
    Error error;
    const auto back = read(bytes(archive), &error);
    ASSERT_TRUE(back.has_value()) << error.localizedDescription().toStdString();
    ASSERT_EQ(back->size(), 1);
    const QVTDehydratedTransaction &form = back->first();

    QVTDehydratedLineItem bareLine;
    QVTDehydratedLineItem bareLineWithAccount;
    bareLineWithAccount.setDehydratedAccount(QVTDehydratedAccount());
    QVTDehydratedTransaction expected;
    // Mirrors the line items of the full form: the first still links to an account, now an empty
    // one, and the second has none. An empty account and no account are thus told apart.
    expected.setOrderedDehydratedLineItems({bareLineWithAccount, bareLine});
    EXPECT_EQ(form, expected);
    EXPECT_EQ(form.securityDistribution(), 0);
    const QVTDehydratedAccount &account = *form.orderedDehydratedLineItems().first().dehydratedAccount();
    EXPECT_EQ(account.accountRole(), 0);
    EXPECT_FALSE(account.debitAccount());
    EXPECT_FALSE(account.taxableAccount());
    EXPECT_TRUE(account.accountTaxCode().isNull());

    // Without the line-item array there are no line items.
    QVariantMap noLines = plist(QVTDehydratedTransaction::pasteboardData({fullForm()}));
    QVariantList noLineObjects = noLines.value(QStringLiteral("$objects")).toList();
    const qsizetype t = indexOfClass(noLineObjects, QStringLiteral("QVTDehydratedTransaction"));
    QVariantMap entry = noLineObjects[t].toMap();
    // Removes the reference alone; the array and its line items remain in the object list but
    // nothing points to them from the transaction.
    entry.remove(QStringLiteral("dehydrateLineItems"));
    noLineObjects[t] = entry;
    noLines.insert(QStringLiteral("$objects"), noLineObjects);
    const auto withoutLines = read(bytes(noLines), &error);
    ASSERT_TRUE(withoutLines.has_value());
    EXPECT_TRUE(withoutLines->first().orderedDehydratedLineItems().isEmpty());
    // The title is still there, so the missing key costs the form its line items and not its other
    // fields.
    EXPECT_EQ(withoutLines->first().title(), fullForm().title());
}

// Starts from one good archive and spoils one thing per damaged case, then expects a refusal with
// a set error domain and code instead of a partly filled form. Sound archives with a wrong root
// follow at the end.
TEST(TransportFormArchive, HostileArchivesAreRefused)
{
    const QByteArray good = QVTDehydratedTransaction::pasteboardData({fullForm()});
    const QVariantMap archive = plist(good);
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    const qsizetype transaction = indexOfClass(objects, QStringLiteral("QVTDehydratedTransaction"));
    const qsizetype account = indexOfClass(objects, QStringLiteral("QVTDehydratedAccount"));
    const qsizetype lineItem = indexOfClass(objects, QStringLiteral("QVTDehydratedLineItem"));
    const QVariantMap t = objects[transaction].toMap();

    // Changes one object entry (or appends entries) and answers the bytes.
    const auto damaged = [&](const std::function<void(QVariantList &)> &change) {
        // Works on fresh copies, so a change made for one case does not leak into the next.
        QVariantMap copy = archive;
        QVariantList list = objects;
        change(list);
        copy.insert(QStringLiteral("$objects"), list);
        return bytes(copy);
    };
    // Returns a change for damaged() to run later. The inner lambda captures by value because the
    // parameters are gone by the time it is called.
    const auto setKey = [&](qsizetype index, const QString &key, const QVariant &value) {
        return [=](QVariantList &list) {
            QVariantMap entry = list[index].toMap();
            entry.insert(key, value);
            list[index] = entry;
        };
    };
    // Appends a class description and then an instance of it, and makes the transaction's title
    // refer to the instance. With n objects beforehand, the description gets index n and the
    // instance n + 1.
    const auto appendClassObject = [&](const QString &className, const QVariantMap &fields) {
        return [=](QVariantList &list) {
            QVariantMap keys = fields;
            list.append(QVariantMap{{QStringLiteral("$classname"), className},
                                    {QStringLiteral("$classes"), QStringList{className, QStringLiteral("NSObject")}}});
            // At this point the description is the last entry, so size() - 1 is its index; the
            // instance must be appended afterwards.
            keys.insert(QStringLiteral("$class"), QVariant::fromValue(PlistUid(quint64(list.size() - 1))));
            list.append(keys);
            QVariantMap entry = list[transaction].toMap();
            // The decoder has to come across the new object, so a field it reads is pointed there.
            entry.insert(QStringLiteral("title"), QVariant::fromValue(PlistUid(quint64(list.size() - 1))));
            list[transaction] = entry;
        };
    };
    // Reusing references from the good archive gives targets that exist and are well formed, so
    // those cases fail on the type found and not on a broken link.
    const QVariant dateReference = t.value(QStringLiteral("date"));
    const QVariant accountReference = QVariant::fromValue(PlistUid(quint64(account)));
    const QVariant lineItemReference = QVariant::fromValue(PlistUid(quint64(lineItem)));

    struct Case
    {
        const char *name;
        QByteArray data;
        // The expected code separates three refusals: corrupt data, a class that is known but not
        // allowed in this form, and a class that is unknown altogether.
        int code;
    } cases[] = {
        {"garbage", QByteArray("bplist00\x01\x02 not a list", 24), KeyedArchiveReadCorrupt},
        {"empty", QByteArray(), KeyedArchiveReadCorrupt},
        {"a date as the title", damaged(setKey(transaction, QStringLiteral("title"), dateReference)),
         KeyedArchiveReadCorrupt},
        {"an account as the amount", damaged(setKey(transaction, QStringLiteral("amount"), accountReference)),
         KeyedArchiveReadCorrupt},
        {"a line item as the line items", damaged(setKey(transaction, QStringLiteral("dehydrateLineItems"),
                                                         lineItemReference)),
         KeyedArchiveReadCorrupt},
        {"an account among the line items",
         damaged([&](QVariantList &list) {
             // The transaction refers to an array entry, whose elements sit under "NS.objects".
             // That list is replaced with a lone account reference, so the array is valid and its
             // element has the wrong class.
             const auto arrayIndex = qsizetype(t.value(QStringLiteral("dehydrateLineItems")).value<PlistUid>().value());
             QVariantMap array = list[arrayIndex].toMap();
             array.insert(QStringLiteral("NS.objects"), QVariantList{accountReference});
             list[arrayIndex] = array;
         }),
         KeyedArchiveReadCorrupt},
        {"a line item as a line item's account",
         damaged(setKey(lineItem, QStringLiteral("dehydratedAccount"), lineItemReference)), KeyedArchiveReadCorrupt},
        {"a string as the distribution",
         damaged(setKey(transaction, QStringLiteral("securityDistribution"), QStringLiteral("2"))),
         KeyedArchiveReadCorrupt},
        {"a reference out of range",
         damaged(setKey(transaction, QStringLiteral("note"), QVariant::fromValue(PlistUid(100000)))),
         KeyedArchiveReadCorrupt},
        {"a reference loop", damaged(setKey(lineItem, QStringLiteral("dehydratedAccount"),
                                            QVariant::fromValue(PlistUid(quint64(transaction))))),
         KeyedArchiveReadCorrupt},
        {"a class outside the form",
         damaged(appendClassObject(QStringLiteral("NSDictionary"),
                                   {{QStringLiteral("NS.keys"), QVariantList{}}, {QStringLiteral("NS.objects"), QVariantList{}}})),
         KeyedArchiveClassNotAllowed},
        {"an unknown class", damaged(appendClassObject(QStringLiteral("EvilPayload"), {})), KeyedArchiveUnknownClass},
    };
    for (const Case &c : cases) {
        // Adds the case name to failures reported below, as the assertions are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_FALSE(read(c.data, &error).has_value());
        EXPECT_EQ(error.domain(), QString::fromLatin1(kKeyedArchiveErrorDomain));
        EXPECT_EQ(error.code(), c.code) << error.localizedDescription().toStdString();
    }

    // Archives that are sound but are not the form.
    Error error;
    // For a dictionary at the root any error will do; the code is checked just for the two roots
    // that follow.
    const QByteArray dictionaryRoot = KeyedArchiver::archivedDataWithRootObject(QVariantMap{{QStringLiteral("a"), 1}});
    EXPECT_FALSE(read(dictionaryRoot, &error).has_value());
    EXPECT_FALSE(error.isNull());
    // Cleared before the next read, so an error left from the previous one cannot satisfy the
    // check.
    error = Error();
    const QByteArray stringsRoot = KeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("id")});
    EXPECT_FALSE(read(stringsRoot, &error).has_value());
    EXPECT_EQ(error.code(), KeyedArchiveReadCorrupt);
    error = Error();
    // A nil root is refused, in contrast to the empty array below, which decodes to an empty list.
    EXPECT_FALSE(read(KeyedArchiver::archivedDataWithRootObject(QVariant()), &error).has_value());
    EXPECT_EQ(error.code(), KeyedArchiveReadCorrupt);
    // An empty array is an empty paste, not an error.
    const auto none = read(KeyedArchiver::archivedDataWithRootObject(QVariantList()), &error);
    // Fatal, since the next line dereferences the optional.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}
