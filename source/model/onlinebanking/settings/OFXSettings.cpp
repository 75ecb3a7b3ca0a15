/*
 * Keeps an account's download set-up as a managed object and finds it again by the account's
 * unique id, a text match rather than a relationship. The entity has to be declared and the class
 * registered under the same name, so that inserts and fetches can yield OFXSettings objects. The
 * server address and the account number sit in binary attributes as archives; both getters decode
 * them through one helper that takes classic and keyed archives and turns a failure into no value.
 * Keys for password items are made here too, but only as text: the caller stores them.
 */
#include "onlinebanking/settings/OFXSettings.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "archive/ClassicArchiver.h"
#include "archive/ClassicUnarchiver.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"

#include <QTimeZone>

using mirvo::AttributeType;
using mirvo::ClassicArchiver;
using mirvo::ClassicUnarchiver;
using mirvo::EntityDescription;
using mirvo::Error;
using mirvo::FetchRequest;
using mirvo::KeyedArchiver;
using mirvo::KeyedUnarchiver;
using mirvo::ManagedObject;
using mirvo::ManagedObjectContext;
using mirvo::ObjectModel;
using mirvo::Predicate;

namespace OFXSettingsDetail {

// The second byte, 0x0b, is 11, the length of the text after it. The size test comes first because
// at() needs a valid index; mid() copes with shorter data, which then fails the comparison.
bool isClassicArchive(const QByteArray &data)
{
    return data.size() > 2 && data.at(0) == 0x04 && data.at(1) == 0x0b && data.mid(2, 11) == "streamtyped";
}

// A keyed archive of a string, a URL or a number; anything else reads as nothing.
QVariant unarchivedValue(const QByteArray &data)
{
    // An attribute never filled is no value, not a decoding error.
    if (data.isEmpty())
        return {};
    Error error;
    // The keyed reader accepts only the classes listed, so NSURL is added for addresses archived
    // as a URL object.
    const QVariant value = isClassicArchive(data)
        ? ClassicUnarchiver::unarchiveObjectWithData(data, &error)
        : KeyedUnarchiver::unarchive(data, KeyedUnarchiver::propertyListClasses() << QStringLiteral("NSURL"), &error);
    // The error is dropped here, so callers see damaged data and missing data alike.
    return error.isNull() ? value : QVariant();
}

} // namespace OFXSettingsDetail

void OFXSettings::declareEntity(ObjectModel &model)
{
    EntityDescription &entity = model.addEntity(QString::fromLatin1(kEntityName));
    // Indexed because recordForAccount() looks records up by this attribute.
    entity.addAttribute(QStringLiteral("accountID"), AttributeType::String).setIndexed(true);
    entity.addAttribute(QStringLiteral("serverURLData"), AttributeType::Binary);
    entity.addAttribute(QStringLiteral("bankID"), AttributeType::String);
    entity.addAttribute(QStringLiteral("financialInstitutionID"), AttributeType::String);
    entity.addAttribute(QStringLiteral("financialOrganization"), AttributeType::String);
    entity.addAttribute(QStringLiteral("username"), AttributeType::String);
    entity.addAttribute(QStringLiteral("keychainKey"), AttributeType::String);
    entity.addAttribute(QStringLiteral("accountIDData"), AttributeType::Binary);
    entity.addAttribute(QStringLiteral("statementRequestType"), AttributeType::Integer32);
    entity.addAttribute(QStringLiteral("validSetup"), AttributeType::Boolean);
    entity.addAttribute(QStringLiteral("passwordData"), AttributeType::Binary);
}

void OFXSettings::registerClass(ObjectModel &model)
{
    model.registerClass(QString::fromLatin1(kEntityName), [] { return std::make_unique<OFXSettings>(); });
}

OFXSettings *OFXSettings::insertNewObject(ManagedObjectContext *context)
{
    return context ? context->insertNewObject<OFXSettings>(QString::fromLatin1(kEntityName)) : nullptr;
}

OFXSettings *OFXSettings::recordForAccount(const QVTPrimaryAccount *account, Error *error)
{
    // Without a context there is nowhere to look and without an id nothing to match; both give
    // null and leave `error` untouched.
    if (!account || !account->managedObjectContext() || account->uniqueID().isEmpty())
        return nullptr;
    FetchRequest request(QString::fromLatin1(kEntityName),
                         Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    request.fetchLimit = 1;
    const QList<ManagedObject *> found = account->managedObjectContext()->executeFetchRequest(request, error);
    // The cast gives null if the fetched object is not an OFXSettings.
    return found.isEmpty() ? nullptr : dynamic_cast<OFXSettings *>(found.first());
}

OFXSettings *OFXSettings::recordForAccountCreatingIfNeeded(QVTPrimaryAccount *account, Error *error)
{
    if (OFXSettings *present = recordForAccount(account, error))
        return present;
    if (!account)
        return nullptr;
    // Null when the account is in no context, and the caller then gets null.
    OFXSettings *record = insertNewObject(account->managedObjectContext());
    if (record)
        record->setPrimaryAccount(account);
    return record;
}

void OFXSettings::setPrimaryAccount(const QVTPrimaryAccount *account)
{
    if (!account)
        return;
    if (account->uniqueID().isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("account %1 didn't have permanent id to set on OFXSettings").arg(account->name());
        return;
    }
    setAccountID(account->uniqueID());
}

QVTPrimaryAccount *OFXSettings::primaryAccount() const
{
    const QString id = accountID();
    if (id.isEmpty())
        return nullptr;
    // The account is sought in the package that belongs to this record's own context.
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
    return package ? package->primaryAccountForId(id) : nullptr;
}

QUrl OFXSettings::serverURL() const
{
    const QVariant value = OFXSettingsDetail::unarchivedValue(serverURLData());
    // The type decides how to read it: a URL object is taken as it is and a text is parsed. A
    // value of another type gives an empty URL.
    if (value.metaType().id() == QMetaType::QUrl)
        return value.toUrl();
    if (value.metaType().id() == QMetaType::QString)
        return QUrl(value.toString());
    return {};
}

void OFXSettings::setServerURL(const QUrl &url)
{
    if (url.isEmpty()) {
        setServerURLData(QByteArray());
        return;
    }
    // Written as the address's text in a classic archive: the reader takes
    // that and a keyed archive of a URL alike.
    Error error;
    // The fully encoded form keeps percent escapes, so the text parses back to the same address.
    // If archiving fails, the data stored before stays.
    const QByteArray data = ClassicArchiver::archivedDataWithRootObject(url.toString(QUrl::FullyEncoded), &error);
    if (error.isNull())
        setServerURLData(data);
}

QString OFXSettings::accountNumber() const
{
    const QVariant value = OFXSettingsDetail::unarchivedValue(accountIDData());
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return value.toString();
    // A number archived as an integer becomes its decimal digits: 12345 reads as "12345".
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        return QString::number(value.toLongLong());
    return QString();
}

void OFXSettings::setAccountNumber(const QString &number)
{
    // Only a null string clears the data; an empty string that is not null is archived like other
    // text.
    if (number.isNull()) {
        setAccountIDData(QByteArray());
        return;
    }
    setAccountIDData(KeyedArchiver::archivedDataWithRootObject(number));
}


QString OFXSettings::newKeychainKey(const QDateTime &now)
{
    // The conversion to UTC comes first, so that the fixed " +0000" is true for a time in another
    // zone: 19:02:11 at +01:00 gives "18:02:11 +0000".
    return now.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString OFXSettings::newUniqueKeychainKey(const QDateTime &now)
{
    return newKeychainKey(now) + QLatin1Char(' ') + qvtfGenerateUUIDString();
}
