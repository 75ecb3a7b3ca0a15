/*
 * Keeps an account's import settings as a record in the document's store, found again through the
 * account's unique id. Most settings are plain attributes, but the separator lives inside an
 * archived dictionary and is mirrored in a transient attribute. Fetching a record fills that
 * mirror from the archive; a changed separator reaches the archive when saveAttributes is called.
 * Writes to the dictionary go through updateSettingsDictionary, which merges the changes into what
 * is already there.
 */
#include "import/settings/AccountImportAttributes.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "archive/ClassicUnarchiver.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFLogging.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"

using namespace mirvo;

namespace AccountImportAttributesDetail {

// Classic (typed-stream) archives begin with this header; everything else
// is taken for a keyed archive.
bool isClassicArchive(const QByteArray &data)
{
    // The size check covers the two at() calls. mid() returns fewer bytes when the data is short,
    // so a truncated header fails the comparison instead of reading past the end.
    return data.size() > 2 && data.at(0) == 0x04 && data.at(1) == 0x0b && data.mid(2, 11) == "streamtyped";
}

Error unreadableSettings(const QString &why)
{
    return Error(QStringLiteral("AccountImportAttributes"), 1, why);
}

} // namespace AccountImportAttributesDetail

void AccountImportAttributes::declareEntity(ObjectModel &model)
{
    EntityDescription &entity = model.addEntity(QString::fromLatin1(kEntityName));
    entity.addAttribute(QStringLiteral("accountID"), AttributeType::String).setIndexed(true);
    // The spelling "attibutes" is the key that attributes() and setAttributes() use too; changing
    // it in one place would cut the accessors off from the stored data.
    entity.addAttribute(QStringLiteral("attibutes"), AttributeType::Binary);
    entity.addAttribute(QStringLiteral("qifCustomDateFormat"), AttributeType::String);
    entity.addAttribute(QStringLiteral("csvCustomDateFormat"), AttributeType::String);
    entity.addAttribute(QStringLiteral("csvImportOrder"), AttributeType::Binary);
    entity.addAttribute(QStringLiteral("tableColumns"), AttributeType::Binary);
    // Transient, because the lasting copy of the separator is the entry in the archived
    // dictionary.
    entity.addAttribute(QStringLiteral("separatorString"), AttributeType::String).setTransient(true);
}

void AccountImportAttributes::registerClass(ObjectModel &model)
{
    model.registerClass(QString::fromLatin1(kEntityName), [] { return std::make_unique<AccountImportAttributes>(); });
}

AccountImportAttributes *AccountImportAttributes::insertNewObject(ManagedObjectContext *context)
{
    return context ? context->insertNewObject<AccountImportAttributes>(QString::fromLatin1(kEntityName)) : nullptr;
}

AccountImportAttributes *AccountImportAttributes::recordForAccount(const QVTPrimaryAccount *account, Error *error)
{
    // These cases return null without touching `error`, so a null result alone does not tell a
    // missing record from a failed fetch.
    if (!account || !account->managedObjectContext() || account->uniqueID().isEmpty())
        return nullptr;
    FetchRequest request(QString::fromLatin1(kEntityName),
                         Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    request.fetchLimit = 1;
    const QList<ManagedObject *> found = account->managedObjectContext()->executeFetchRequest(request, error);
    return found.isEmpty() ? nullptr : dynamic_cast<AccountImportAttributes *>(found.first());
}

AccountImportAttributes *AccountImportAttributes::recordForAccountCreatingIfNeeded(QVTPrimaryAccount *account,
                                                                                   Error *error)
{
    if (AccountImportAttributes *present = recordForAccount(account, error))
        return present;
    // recordForAccount accepts a null account and returns null for it, so null has to be ruled out
    // here before the account is asked for its context.
    if (!account)
        return nullptr;
    AccountImportAttributes *record = insertNewObject(account->managedObjectContext());
    if (record)
        record->setPrimaryAccount(account);
    return record;
}

void AccountImportAttributes::awakeFromFetch()
{
    // The transient separator does not come back with the stored attributes, so it is rebuilt from
    // the archive on fetch.
    updateAttributes();
}

void AccountImportAttributes::setPrimaryAccount(const QVTPrimaryAccount *account)
{
    if (!account)
        return;
    // The id is the sole link between record and account: both recordForAccount and
    // primaryAccount() search by it.
    if (account->uniqueID().isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("account %1 didn't have permanent id to set on AccountImportAttributes").arg(account->name());
        return;
    }
    setStringValue(QStringLiteral("accountID"), account->uniqueID());
}

QVTPrimaryAccount *AccountImportAttributes::primaryAccount() const
{
    // The account is looked up on each call and not held as a pointer; the result is null without
    // an id or without a package for the context.
    const QString id = accountID();
    if (id.isEmpty())
        return nullptr;
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
    return package ? package->primaryAccountForId(id) : nullptr;
}

QVariantMap AccountImportAttributes::settingsDictionary(Error *error) const
{
    const QByteArray data = attributes();
    if (data.isEmpty())
        return {};
    Error readError;
    const QVariant root = AccountImportAttributesDetail::isClassicArchive(data)
        ? ClassicUnarchiver::unarchiveObjectWithData(data, &readError)
        : KeyedUnarchiver::unarchive(data, KeyedUnarchiver::propertyListClasses(), &readError);
    // An invalid root without a read error passes this test and becomes an empty map below. A
    // valid root of another type, such as a list or a string, is refused, since toMap() would
    // silently turn it into an empty map.
    if (!readError.isNull() || (root.isValid() && root.metaType().id() != QMetaType::QVariantMap)) {
        qCWarning(qvtfLogCategory) << "couldn't unarchive data";
        if (error)
            *error = readError.isNull()
                ? AccountImportAttributesDetail::unreadableSettings(QStringLiteral("The import settings are not a dictionary."))
                : readError;
        return {};
    }
    return root.toMap();
}

bool AccountImportAttributes::updateSettingsDictionary(const QVariantMap &changes, Error *error)
{
    QVariantMap settings = settingsDictionary();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // An invalid QVariant is the signal to remove a key. With separatorString ";" and
        // clientUID "A1" stored, the change {separatorString: QVariant()} leaves just clientUID
        // "A1".
        if (it.value().isValid())
            settings.insert(it.key(), it.value());
        else
            settings.remove(it.key());
    }
    Error writeError;
    // The archive is built before anything is stored, so a failed write returns false with the
    // earlier bytes still in place.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(settings, &writeError);
    if (!writeError.isNull()) {
        if (error)
            *error = writeError;
        return false;
    }
    setAttributes(data);
    return true;
}

void AccountImportAttributes::updateAttributes()
{
    // Without an archive the working copy is left alone, so a separator set but not yet saved is
    // kept. An archive that lacks the entry does reset it, to a null string.
    if (attributes().isEmpty())
        return;
    setSeparatorString(settingsDictionary().value(QLatin1String(kSeparatorStringKey)).toString());
}

bool AccountImportAttributes::saveAttributes(Error *error)
{
    const QString separator = separatorString();
    // A null separator is turned into an invalid QVariant by hand, because QVariant(QString())
    // still counts as valid and would store an entry instead of removing it. An empty but non-null
    // separator is stored.
    return updateSettingsDictionary({{QLatin1String(kSeparatorStringKey), separator.isNull() ? QVariant() : QVariant(separator)}},
                                    error);
}
