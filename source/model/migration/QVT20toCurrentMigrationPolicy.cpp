/*
 * Converts the objects of an older store to the current schema, with one mapping for each kind of
 * object. A policy first lets the base class create the destination object and then fills in what
 * copying cannot give: ids in place of relationships, changed signs, converted codes, extra
 * objects and picture files. Policies reach each other's results through the migration manager by
 * mapping name, or by searching the destination context, so qvt20ToCurrentMappingModel adds
 * accounts, categories and currencies ahead of what refers to them. The shared
 * QVTMigrationEnvironment carries the folders, the log, the list of issues and the flag that tells
 * the two older formats apart.
 */
#include "migration/QVT20toCurrentMigrationPolicy.h"

#include "archive/ClassicArchiver.h"
#include "archive/ClassicUnarchiver.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "decimal/Decimal.h"
#include "loans/QVTLoanInfo.h"
#include "loans/QVTRevolvingCreditInfo.h"
#include "primary/QVTAccountModelErrors.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/MigrationManager.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

using namespace mirvo;

namespace {

// Both names are folders below the destination store's folder. They are created when the first
// picture of their kind is about to be copied.
const QString kTransactionAttachments = QStringLiteral("TransactionAttachments");
const QString kCategoryImages = QStringLiteral("CategoryImages");

// Puts the text into the migration error domain, for a policy that has to stop the conversion
// instead of logging and going on.
Error policyError(const QString &text)
{
    return Error(QString::fromLatin1(kMigrationErrorDomain), MigrationInvalidArgument, text);
}

// Writes to the environment's log, which stays available to the caller, as well as to the logging
// category. Conditions reported here do not stop the migration by themselves.
void logLine(QVTMigrationEnvironment &environment, const QString &line)
{
    environment.log.append(line);
    qCInfo(qvtfLogCategory).noquote() << line;
}

// Asks the object's entity whether it defines the attribute, not whether a value is set. The two
// older formats keep pictures in different attributes, so callers ask before reading one. A null
// object gives false.
bool has(const ManagedObject *object, const QString &key)
{
    return object && object->entity()->propertyNamed(key);
}

// Null for an empty list; otherwise the final element, which makes the last of several matches win
// throughout the policies.
ManagedObject *lastOf(const QList<ManagedObject *> &list)
{
    return list.isEmpty() ? nullptr : list.last();
}

// Finds what a mapping has already made from a source object. The result is null for a null source
// and also when the mapping made nothing for it, so callers check it. The name has to match one
// given in qvt20ToCurrentMappingModel exactly.
ManagedObject *destinationOf(MigrationManager &manager, const QString &mappingName, ManagedObject *source)
{
    return source ? lastOf(manager.destinationInstancesForEntityMappingNamed(mappingName, {source})) : nullptr;
}

// The id is stored on the object before it is returned, so a link written from the result matches
// the object it points to. An existing id is kept, which lets several callers link to the same
// object. Null gives an empty string.
QString uniqueIDMadeIfMissing(ManagedObject *object)
{
    if (!object)
        return {};
    MigrateUniqueID(object);
    return object->stringValue(QStringLiteral("uniqueID"));
}

// The id of the related object's destination (given one when it has none)
// written into the destination's id attribute; a new id that no object
// carries when the related object has no destination.
void linkByID(MigrationManager &manager, ManagedObject *destination, ManagedObject *relatedSource,
              const QStringList &mappingNames, const QString &idKey, const QString &assertion)
{
    ManagedObject *related = nullptr;
    // The names are tried in order and the first one with a destination wins. A report's category
    // item, for example, looks among the categories and then among the primary accounts.
    for (const QString &name : mappingNames)
        if ((related = destinationOf(manager, name, relatedSource)))
            break;
    // Without an object to write to, the link is dropped with a warning and the migration goes on.
    if (!destination) {
        qCWarning(qvtfLogCategory).noquote() << assertion;
        return;
    }
    const QString id = related ? uniqueIDMadeIfMissing(related) : qvtfGenerateUniqueId();
    destination->setStringValue(idKey, id);
}

QString fileNameOfArchivedURL(const QByteArray &archive, QString *path)
{
    Error error;
    const QVariant value = ClassicUnarchiver::unarchiveObjectWithData(archive, &error);
    QString text;
    if (value.typeId() == QMetaType::QUrl)
        text = value.toUrl().toString();
    else if (value.canConvert<QString>())
        text = value.toString();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    const QString filePath = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? text : QString());
    if (filePath.isEmpty())
        return {};
    if (path)
        *path = filePath;
    // The last component of the path as written: "file:///x/.." names "..".
    const QString cleanEnd = filePath.endsWith(QLatin1Char('/')) ? filePath.chopped(1) : filePath;
    return cleanEnd.section(QLatin1Char('/'), -1);
}

// A file name that stays inside the folder it is joined to.
bool isPlainFileName(const QString &name)
{
    // "." and ".." have no slash but still name folders, so they are refused by themselves. A null
    // character is refused because C file functions take it as the end of the path.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Only a regular file (no link, folder or device) is copied.
bool isRegularFile(const QString &path)
{
    // isFile() follows a link to its target, so links need the separate test.
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isSymLink();
}

// A file of that name already in the folder is kept and counts as success, since QFile::copy does
// not overwrite. The caller has to check the name with isPlainFileName or make it itself, because
// it is joined to the folder as it stands.
bool copyIntoFolder(QVTMigrationEnvironment &environment, const QString &from, const QString &folder, const QString &name)
{
    const QString to = QDir(folder).filePath(name);
    if (QFileInfo::exists(to))
        return true;
    if (!QFile::copy(from, to)) {
        logLine(environment, QStringLiteral("couldn't copy file from %1 to %2").arg(from, to));
        return false;
    }
    return true;
}

// Gives the opposite sign that a balancing line needs: 12.50 becomes -12.50. A missing value stays
// missing and a NaN stays NaN, so neither turns into a number on the way.
std::optional<Decimal> negatedDecimal(const std::optional<Decimal> &value)
{
    if (!value || value->isNaN())
        return value;
    return value->negated();
}

// -- the policies ---------------------------------------------------------------

class Policy : public EntityMigrationPolicy
{
public:
    explicit Policy(std::shared_ptr<QVTMigrationEnvironment> environment) : m_environment(std::move(environment)) {}

    // Fixes the order for the derived policies: the base class creates and copies, and only then
    // does fill() see the new object. If the base fails, fill() is not called and the error is
    // passed on.
    bool createDestinationInstances(ManagedObject *source, const EntityMapping &mapping, MigrationManager &manager,
                                    Error *error) override
    {
        if (!EntityMigrationPolicy::createDestinationInstances(source, mapping, manager, error))
            return false;
        return fill(source, destinationOf(manager, mapping.name, source), manager, error);
    }

protected:
    // The destination may be null, so an override has to test it before use. Returning false makes
    // the creation of this object fail, and `error` should then say why.
    virtual bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *error) = 0;
    QVTMigrationEnvironment &environment() const { return *m_environment; }

    // Shared by the policies of one mapping model, so that their log lines and issues collect in
    // one place. Shared ownership keeps it alive as long as a policy exists.
    std::shared_ptr<QVTMigrationEnvironment> m_environment;
};

// Gives the new object an id and a creation time where it lacks them. Derived policies call this
// fill() first and can then build on both values; a null destination is tolerated by the two
// helpers.
class IdentityPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *, ManagedObject *destination, MigrationManager &, Error *) override
    {
        MigrateUniqueID(destination);
        MigrateCreationTime(destination);
        return true;
    }
};

// An older account without the totals flag counted in the totals then, as
// every new account does; a stored value is kept.
class AccountPolicy : public IdentityPolicy
{
public:
    using IdentityPolicy::IdentityPolicy;

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *error) override
    {
        IdentityPolicy::fill(source, destination, manager, error);
        // The test is whether a value is present, not whether it is true, so an account stored
        // with false stays out of the totals.
        if (destination && !destination->boolValue(QStringLiteral("includeInTotal")).has_value())
            destination->setBoolValue(QStringLiteral("includeInTotal"), true);
        return true;
    }
};

// Besides the identity, carries over a category's picture: the file goes into the images folder
// and its name into imageID. A picture that cannot be used does not make the category fail, which
// is why these paths return true.
class CategoryPolicy : public IdentityPolicy
{
public:
    using IdentityPolicy::IdentityPolicy;

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *error) override
    {
        IdentityPolicy::fill(source, destination, manager, error);
        // The archived picture URL is looked for only in stores that have version identifiers.
        if (!environment().hasVersionIdentifiers || !destination)
            return true;
        ManagedObject *photo = source->toOne(QStringLiteral("photo"));
        const QByteArray urlData = photo && has(photo, QStringLiteral("urlData")) ? photo->dataValue(QStringLiteral("urlData"))
                                                                                 : QByteArray();
        if (urlData.isEmpty())
            return true;
        QString urlPath;
        const QString name = fileNameOfArchivedURL(urlData, &urlPath);
        // The name comes out of archived data and is about to be joined to a folder. A refused
        // name leaves the category without an imageID.
        if (!isPlainFileName(name)) {
            logLine(environment(), QStringLiteral("picture name refused: \"%1\"").arg(name));
            return true;
        }
        const QString folder = QDir(environment().destinationStoreFolder).filePath(kCategoryImages);
        QDir().mkpath(folder);
        destination->setStringValue(QStringLiteral("imageID"), name);
        // The path in the URL is tried first. If no regular file is there, the file of the same
        // name in the older package's images folder is used.
        QString from = urlPath;
        if (!isRegularFile(from))
            from = QDir(QDir(environment().sourceStoreFolder).filePath(QStringLiteral("images"))).filePath(name);
        if (isRegularFile(from))
            copyIntoFolder(environment(), from, folder, name);
        return true;
    }
};

// Replaces the display currency relationship by the currency's id and makes sure that the document
// has both of its own ids.
class DocumentAttributesPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *) override
    {
        if (!destination)
            return true;
        MigrateUniqueID(destination);
        // An empty syncID takes the document's uniqueID, so the unique id has to be filled before
        // this step.
        if (destination->stringValue(QStringLiteral("syncID")).isEmpty())
            destination->setStringValue(QStringLiteral("syncID"), destination->stringValue(QStringLiteral("uniqueID")));
        if (ManagedObject *currency = source->toOne(QStringLiteral("displayCurrency")))
            linkByID(manager, destination, currency, {QStringLiteral("CurrencyToCurrency")}, QStringLiteral("currencyID"),
                     QStringLiteral("destination is nil for source"));
        return true;
    }
};

// Makes sure that a transaction ends up with a valid date. The stored date is preferred, then the
// creation time, then the present moment.
class TransactionPolicy : public IdentityPolicy
{
public:
    using IdentityPolicy::IdentityPolicy;

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *error) override
    {
        IdentityPolicy::fill(source, destination, manager, error);
        if (!destination)
            return true;
        // IdentityPolicy has already filled a missing creation time, so a transaction without a
        // date normally gets one here.
        if (!destination->dateValue(QStringLiteral("date")).isValid())
            destination->setDateValue(QStringLiteral("date"), destination->dateValue(QStringLiteral("creationTime")));
        if (!destination->dateValue(QStringLiteral("date")).isValid()) {
            // The moment is read once, so a creation time and a date that are both missing come
            // out equal.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            if (!destination->dateValue(QStringLiteral("creationTime")).isValid())
                destination->setDateValue(QStringLiteral("creationTime"), now);
            destination->setDateValue(QStringLiteral("date"), now);
        }
        return true;
    }
};

// Turns the picture of a line item into a file attachment of its transaction. With version
// identifiers the picture is a file named by an archived URL; without them it is data inside the
// store and is first written to a temporary file. Both ways then share the same copy and
// attachment steps. A missing or unusable picture leaves the line item itself in place.
class LineItemPolicy : public IdentityPolicy
{
public:
    using IdentityPolicy::IdentityPolicy;

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *error) override
    {
        IdentityPolicy::fill(source, destination, manager, error);
        ManagedObject *photo = source->toOne(QStringLiteral("photo"));
        if (!destination || !photo)
            return true;
        QString pictureFile;
        QString name;
        if (environment().hasVersionIdentifiers) {
            const QByteArray urlData = has(photo, QStringLiteral("urlData")) ? photo->dataValue(QStringLiteral("urlData")) : QByteArray();
            if (urlData.isEmpty())
                return true;
            name = fileNameOfArchivedURL(urlData, nullptr);
            if (!isPlainFileName(name)) {
                logLine(environment(), QStringLiteral("picture name refused: \"%1\"").arg(name));
                return true;
            }
            // The older package's own pictures folder, never the URL's.
            pictureFile = QDir(QDir(environment().sourceStoreFolder).filePath(QStringLiteral("images"))).filePath(name);
        } else {
            const QByteArray image = has(photo, QStringLiteral("image")) ? photo->dataValue(QStringLiteral("image")) : QByteArray();
            if (image.isEmpty())
                return true;
            // Sets `name` to a newly made file name. An empty path means that the data could not
            // be read as a picture or could not be written, and then no attachment is made.
            pictureFile = writePicture(image, &name);
            if (pictureFile.isEmpty())
                return true;
        }
        // The new line item may not be connected to its transaction yet. In that case the
        // transaction is found through the old one and the mapping that converted it.
        ManagedObject *transaction = destination->toOne(QStringLiteral("transaction"));
        if (!transaction)
            transaction = destinationOf(manager, QStringLiteral("TransactionToTransaction"), source->toOne(QStringLiteral("transaction")));
        const QString folder = QDir(environment().destinationStoreFolder).filePath(kTransactionAttachments);
        QDir().mkpath(folder);
        if (!isRegularFile(pictureFile)) {
            logLine(environment(), QStringLiteral("source file doesn't exist at path %1").arg(pictureFile));
            return true;
        }
        // The attachment is created only after the copy has succeeded, so its fileID does not name
        // a picture that failed to arrive.
        if (!copyIntoFolder(environment(), pictureFile, folder, name))
            return true;
        if (!transaction) {
            // An attachment needs a transaction to belong to, so a line item without one is only
            // logged.
            logLine(environment(), QStringLiteral("we have a line item without a transaction, will be cleaned up after migration"));
            return true;
        }
        ManagedObject *attachment = manager.destinationContext()->insertNewObject(QStringLiteral("TransactionFileAttachment"));
        attachment->setToOne(QStringLiteral("transaction"), transaction);
        attachment->setStringValue(QStringLiteral("fileID"), name);
        attachment->setBoolValue(QStringLiteral("useAsDisplayImage"), true);
        return true;
    }

private:
    // The picture kept as data, written as a PNG (or its PDF) into the
    // conversion's private folder; the path, or empty.
    QString writePicture(const QByteArray &data, QString *name)
    {
        QImage image;
        QByteArray content;
        QString extension;
        // Data in an image format that Qt can read is taken directly. Otherwise it may be an
        // archive around the real bytes, so those are unpacked and tried as an image and then as a
        // PDF.
        if (image.loadFromData(data)) {
            extension = QStringLiteral("png");
        } else {
            Error ignored;
            const QVariant unarchived = ClassicUnarchiver::unarchiveObjectWithData(data, &ignored);
            const QByteArray inner = unarchived.typeId() == QMetaType::QByteArray ? unarchived.toByteArray() : QByteArray();
            if (!inner.isEmpty() && image.loadFromData(inner)) {
                extension = QStringLiteral("png");
            } else if (inner.startsWith("%PDF") || data.startsWith("%PDF")) {
                // The unpacked bytes are preferred; the data itself is used when it is the one
                // that starts with the PDF mark.
                content = inner.startsWith("%PDF") ? inner : data;
                extension = QStringLiteral("pdf");
            } else {
                return {};
            }
        }
        // The image is encoded again, so the content matches the png extension whatever format it
        // was read from. A PDF keeps its bytes unchanged.
        if (extension == QLatin1String("png")) {
            QBuffer buffer(&content);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        // The file gets a newly generated id as its name. Without distinct names, copyIntoFolder
        // would take a second picture for one that is already there and skip it.
        const QString folder = QDir(environment().temporaryFolder).filePath(QStringLiteral("images"));
        QDir().mkpath(folder);
        *name = qvtfGenerateUniqueId() + QLatin1Char('.') + extension;
        const QString path = QDir(folder).filePath(*name);
        // QSaveFile puts the file in place only at commit(), so a failed or short write leaves no
        // partial picture under this path.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            logLine(environment(), QStringLiteral("couldn't write image"));
            return {};
        }
        return path;
    }
};

// Import attributes, online-banking settings and check layouts: the
// account that points at them, by id.
class AccountSettingsPolicy : public Policy
{
public:
    // `relationship` names the to-one relationship on the account that leads to the settings
    // object, such as "ofxSettings".
    AccountSettingsPolicy(std::shared_ptr<QVTMigrationEnvironment> environment, QString relationship)
        : Policy(std::move(environment)), m_relationship(std::move(relationship))
    {
    }

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *) override
    {
        // The link is followed from the account's side, so the source accounts are searched for
        // the one that points at this object. Objects are compared by pointer, which works because
        // they belong to the same source context. The first match ends the search; with no match,
        // accountID is not written here.
        Error ignored;
        const QList<ManagedObject *> accounts =
            manager.sourceContext()->executeFetchRequest(FetchRequest(QStringLiteral("PrimaryAccount")), &ignored);
        for (ManagedObject *account : accounts)
            if (account->toOne(m_relationship) == source) {
                linkByID(manager, destination, account, {QStringLiteral("PrimaryAccountToPrimaryAccount")},
                         QStringLiteral("accountID"), QStringLiteral("destination account is nil for souce account"));
                break;
            }
        return true;
    }

private:
    QString m_relationship;
};

// Replaces a price's relationship to its security by the security's id. A price without a security
// gets no id from here.
class PricePolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *) override
    {
        if (ManagedObject *security = source->toOne(QStringLiteral("security")))
            linkByID(manager, destination, security, {QStringLiteral("SecurityToSecurity")}, QStringLiteral("securityID"),
                     QStringLiteral("destination is nil for source"));
        return true;
    }
};

// Searches the destination context, so accounts and categories have to be converted before a
// policy calls this. A name that leads to no account gives an empty id.
QString accountIDForFullName(MigrationManager &manager, const QString &fullName)
{
    return uniqueIDMadeIfMissing(AccountFromFullNameContext(fullName, manager.destinationContext()));
}

// Splits one old scheduled transaction into a transaction template, which the mapping creates, and
// a schedule, which is inserted here and points to the template. A category named directly on the
// transaction becomes a line item of the template as well.
class ScheduledTransactionPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *templ, MigrationManager &manager, Error *) override
    {
        if (!templ)
            return true;
        ManagedObjectContext *context = manager.destinationContext();
        ManagedObject *schedule = context->insertNewObject(QStringLiteral("ScheduleMatchTemplate"));
        // Each pair holds the attribute's name on the old object and then its name on the
        // schedule; stopAfter, for instance, becomes numberOfPosts.
        const std::pair<const char *, const char *> copies[] = {{"nextDate", "nextDate"},
                                                                {"stopAfter", "numberOfPosts"},
                                                                {"reminderNotification", "hasReminderNotification"},
                                                                {"repeatInterval", "repeatInterval"},
                                                                {"unlimitedRepeat", "unlimitedRepeat"}};
        for (const auto &[from, to] : copies) {
            const QVariant value = source->valueForKey(QString::fromLatin1(from));
            // A null value is skipped, so the new schedule keeps whatever it was created with. An
            // attribute that the schedule's entity does not define is skipped too.
            if (value.isValid() && !value.isNull() && has(schedule, QString::fromLatin1(to)))
                schedule->setValue(QString::fromLatin1(to), value);
        }
        schedule->setToOne(QStringLiteral("transactionTemplate"), templ);
        if (ManagedObject *account = source->toOne(QStringLiteral("account"))) {
            // The account already received its id from AccountPolicy, so it is only read here. A
            // missing account gives an empty accountID.
            ManagedObject *destination = destinationOf(manager, QStringLiteral("PrimaryAccountToPrimaryAccount"), account);
            schedule->setStringValue(QStringLiteral("accountID"), destination ? destination->stringValue(QStringLiteral("uniqueID")) : QString());
        }
        templ->setStringValue(QStringLiteral("transactionTypeID"), source->stringValue(QStringLiteral("typeName")));
        const QString categoryName = source->stringValue(QStringLiteral("categoryFullName"));
        // Splits have a mapping of their own that makes their lines, so a line is made here only
        // when there are none; otherwise the amount would be counted twice. The localized word
        // "detailed" in this field is not looked up as a category.
        if (!categoryName.isEmpty() && source->toMany(QStringLiteral("splits")).empty()
            && categoryName != qvtLocalizedString(QStringLiteral("detailed"))) {
            ManagedObject *line = context->insertNewObject(QStringLiteral("LineItemTemplate"));
            line->setToOne(QStringLiteral("transactionTemplate"), templ);
            line->setStringValue(QStringLiteral("accountID"), accountIDForFullName(manager, categoryName));
            // The line balances the template: a template amount of -80 gives 80 on the category's
            // line.
            line->setDecimalValue(QStringLiteral("transactionAmount"), negatedDecimal(templ->decimalValue(QStringLiteral("amount"))));
        }
        MigrateUniqueID(templ);
        MigrateUniqueID(schedule);
        return true;
    }
};

// Converts one split to a line item: the category's full name becomes an account id and the amount
// changes its sign. The link to the template comes from the relationship mapping in
// qvt20ToCurrentMappingModel.
class ScheduledSplitPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *line, MigrationManager &manager, Error *) override
    {
        if (!line)
            return true;
        line->setStringValue(QStringLiteral("accountID"), accountIDForFullName(manager, source->stringValue(QStringLiteral("categoryFullName"))));
        // The amount already on the line is negated in place, so this step must run exactly once
        // for a line.
        line->setDecimalValue(QStringLiteral("transactionAmount"), negatedDecimal(line->decimalValue(QStringLiteral("transactionAmount"))));
        return true;
    }
};

// Names are compared exactly, including case. Memorized items of these types are not converted,
// while smart-fill rules of these types are given Deposit or Withdrawal instead.
const QStringList &investmentTypeNames()
{
    static const QStringList names = {QStringLiteral("Buy"),          QStringLiteral("Sell"),          QStringLiteral("Dividend"),
                                      QStringLiteral("Split"),        QStringLiteral("Buy to Open"),   QStringLiteral("Buy to Close"),
                                      QStringLiteral("Sell to Open"), QStringLiteral("Sell to Close"), QStringLiteral("Move Shares")};
    return names;
}

// Makes a payee match template and the transaction template behind it. It derives from
// EntityMigrationPolicy directly, because it has to decide whether to convert an item before
// anything is created.
class MemorizedItemPolicy : public EntityMigrationPolicy
{
public:
    bool createDestinationInstances(ManagedObject *source, const EntityMapping &mapping, MigrationManager &manager,
                                    Error *error) override
    {
        const QString typeName = source->stringValue(QStringLiteral("typeName"));
        if (typeName.isEmpty() || investmentTypeNames().contains(typeName))
            return true;
        ManagedObjectContext *context = manager.destinationContext();
        const QString name = source->stringValue(QStringLiteral("name"));
        if (!name.isEmpty()) {
            Error ignored;
            // A template with the same title, ignoring case, makes this item superfluous.
            // Templates from scheduled transactions and from earlier memorized items both count,
            // so "Rent" and "rent" do not produce two.
            const Predicate sameTitle = Predicate::comparison(Expression::keyPath(QStringLiteral("title")), Expression::constant(name),
                                                              PredicateOperator::EqualTo, ComparisonModifier::Direct,
                                                              CaseInsensitiveComparison);
            if (context->countForFetchRequest(FetchRequest(QStringLiteral("TransactionTemplate"), sameTitle), &ignored) > 0)
                return true;
        }
        if (!EntityMigrationPolicy::createDestinationInstances(source, mapping, manager, error))
            return false;
        ManagedObject *payee = destinationOf(manager, mapping.name, source);
        if (!payee)
            return true;
        ManagedObject *templ = context->insertNewObject(QStringLiteral("TransactionTemplate"));
        const std::optional<Decimal> amount = source->decimalValue(QStringLiteral("amount"));
        templ->setDecimalValue(QStringLiteral("amount"), amount);
        // If the full name leads to no account, the template is kept without a line item.
        if (ManagedObject *account = AccountFromFullNameContext(source->stringValue(QStringLiteral("categoryFullName")), context)) {
            ManagedObject *line = context->insertNewObject(QStringLiteral("LineItemTemplate"));
            line->setToOne(QStringLiteral("transactionTemplate"), templ);
            line->setStringValue(QStringLiteral("accountID"), uniqueIDMadeIfMissing(account));
            // The line takes the opposite sign of the template's amount; a missing amount stays
            // missing on both.
            line->setDecimalValue(QStringLiteral("transactionAmount"), negatedDecimal(amount));
            line->setBoolValue(QStringLiteral("variableAmount"), true);
        }
        templ->setStringValue(QStringLiteral("transactionTypeID"), typeName);
        templ->setStringValue(QStringLiteral("title"), payee->stringValue(QStringLiteral("payee")));
        // Done by hand, because this class does not go through IdentityPolicy.
        MigrateUniqueID(templ);
        MigrateUniqueID(payee);
        payee->setToOne(QStringLiteral("transactionTemplate"), templ);
        return true;
    }
};

// Makes an import match template, gives it a transaction template, either a free one with a
// matching title or a new one, and stores its rules in the current archive form. The search for a
// title relies on the templates from scheduled transactions and memorized items being there
// already. Only rules that cannot be read in the format without version identifiers make this
// policy itself report an error.
class SmartFillPolicy : public EntityMigrationPolicy
{
public:
    explicit SmartFillPolicy(std::shared_ptr<QVTMigrationEnvironment> environment) : m_environment(std::move(environment)) {}

    bool createDestinationInstances(ManagedObject *source, const EntityMapping &mapping, MigrationManager &manager,
                                    Error *error) override
    {
        // An object without a parent container produces nothing, and this counts as success.
        if (!source->toOne(QStringLiteral("parentContainer")))
            return true;
        if (!EntityMigrationPolicy::createDestinationInstances(source, mapping, manager, error))
            return false;
        ManagedObject *rule = destinationOf(manager, mapping.name, source);
        if (!rule)
            return true;
        ManagedObjectContext *context = manager.destinationContext();
        const QString payee = source->stringValue(QStringLiteral("payee"));
        const QString note = source->stringValue(QStringLiteral("note"));
        const QString categoryName = source->stringValue(QStringLiteral("categoryFullName"));
        const std::optional<Decimal> amount = source->decimalValue(QStringLiteral("amount"));
        ManagedObject *templ = nullptr;
        if (!payee.isEmpty()) {
            Error ignored;
            // The title is compared without regard to case and accents, so the payee "cafe" also
            // finds "Café".
            const Predicate like = Predicate::comparison(Expression::keyPath(QStringLiteral("title")), Expression::constant(payee),
                                                         PredicateOperator::Like, ComparisonModifier::Direct,
                                                         CaseInsensitiveComparison | DiacriticInsensitiveComparison);
            templ = lastOf(context->executeFetchRequest(FetchRequest(QStringLiteral("TransactionTemplate"), like), &ignored));
            // A template that already belongs to a match template is not taken over; a new one is
            // made below, so that this rule's note and line do not change the other's template.
            if (templ && !templ->toMany(QStringLiteral("matchTemplates")).empty())
                templ = nullptr;
        }
        if (templ) {
            // A reused template is only completed. Its note is set when it is empty and a line is
            // added when it has none, so values it already holds stay.
            if (templ->stringValue(QStringLiteral("note")).isEmpty())
                templ->setStringValue(QStringLiteral("note"), note);
            if (templ->toMany(QStringLiteral("lineItemTemplates")).empty() && !categoryName.isEmpty())
                if (ManagedObject *account = AccountFromFullNameContext(categoryName, context)) {
                    ManagedObject *line = context->insertNewObject(QStringLiteral("LineItemTemplate"));
                    line->setStringValue(QStringLiteral("accountID"), uniqueIDMadeIfMissing(account));
                    line->setToOne(QStringLiteral("transactionTemplate"), templ);
                    // Balances the template's own amount, not the amount of the smart-fill object,
                    // because the template keeps its amount here.
                    line->setDecimalValue(QStringLiteral("transactionAmount"), negatedDecimal(templ->decimalValue(QStringLiteral("amount"))));
                }
        } else {
            templ = context->insertNewObject(QStringLiteral("TransactionTemplate"));
            templ->setDecimalValue(QStringLiteral("amount"), amount);
            ManagedObject *line = context->insertNewObject(QStringLiteral("LineItemTemplate"));
            line->setToOne(QStringLiteral("transactionTemplate"), templ);
            line->setDecimalValue(QStringLiteral("transactionAmount"), negatedDecimal(amount));
            line->setBoolValue(QStringLiteral("variableAmount"), false);
            // The line is made even when the category cannot be found, and its accountID is then
            // empty.
            line->setStringValue(QStringLiteral("accountID"), accountIDForFullName(manager, categoryName));
            const QString typeName = source->stringValue(QStringLiteral("typeName"));
            QString type = typeName;
            // An empty or investment type is replaced by one chosen from the sign. An amount of
            // -25 or 0 gives Withdrawal; 25, a missing amount or a NaN gives Deposit. The NaN test
            // comes before the comparison, so no NaN is compared.
            if (typeName.isEmpty() || investmentTypeNames().contains(typeName))
                type = amount && !amount->isNaN() && *amount <= Decimal(0) ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit");
            templ->setStringValue(QStringLiteral("transactionTypeID"), type);
            templ->setStringValue(QStringLiteral("title"), payee);
            templ->setStringValue(QStringLiteral("note"), note);
            MigrateUniqueID(templ);
        }
        rule->setToOne(QStringLiteral("transactionTemplate"), templ);
        MigrateUniqueID(rule);

        // The mapping excludes rulesData from copying, so the new object has no rules until one of
        // the branches below stores them.
        const QByteArray rulesData = source->dataValue(QStringLiteral("rulesData"));
        if (rulesData.isEmpty())
            return true;
        Error archiveError;
        // Without version identifiers the data is a list of rule dictionaries, which has to be
        // turned into a predicate. With them it is already an archived predicate and only needs to
        // be archived again.
        if (!m_environment->hasVersionIdentifiers) {
            const QVariant rules = KeyedUnarchiver::unarchive(rulesData, KeyedUnarchiver::propertyListClasses(), &archiveError);
            // Data that cannot be unpacked, or that is not a list, stops the conversion with an
            // error naming the payee.
            if (!archiveError.isNull() || rules.typeId() != QMetaType::QVariantList) {
                if (error)
                    *error = policyError(QStringLiteral("The smart-fill rules of \"%1\" cannot be read: %2")
                                             .arg(payee, archiveError.isNull() ? QStringLiteral("not a list") : archiveError.localizedDescription()));
                return false;
            }
            QStringList unknown;
            const Predicate predicate =
                qvtPredicateFromV2Rules(rules.toList(), source->integerValue(QStringLiteral("inclusionRule")).value_or(0), &unknown);
            // A rule with an unknown operator is reported as a change, while the comparisons that
            // were understood remain in the predicate.
            for (const QString &op : unknown)
                m_environment->issues.append(QVTMigrationIssue(
                    QVTMigrationIssue::Change,
                    qvtLocalizedString(QStringLiteral("Smart fill rule for \"%1\" compared with the unknown operator \"%2\"; that comparison was left out."))
                        .arg(payee, op)));
            // When no usable comparison is left, rulesData stays unset rather than holding an
            // archived null predicate.
            if (!predicate.isNull())
                rule->setDataValue(QStringLiteral("rulesData"), KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate)));
        } else {
            const QVariant object = KeyedUnarchiver::unarchive(rulesData, {QStringLiteral("NSPredicate")}, &archiveError);
            // In this format a predicate that cannot be read does not fail the migration; the rule
            // is kept with empty data.
            rule->setDataValue(QStringLiteral("rulesData"),
                               archiveError.isNull() && object.isValid() ? KeyedArchiver::archivedDataWithRootObject(object) : QByteArray());
        }
        return true;
    }

private:
    std::shared_ptr<QVTMigrationEnvironment> m_environment;
};

// Translates the old payment interval codes to the new ones, for example 9 to 4 and 1 to 5. Code 3
// and codes not listed become 0, and so does a missing interval, which the caller passes as -1.
int newPaymentInterval(qint64 old)
{
    switch (old) {
    case 1: return 5;
    case 2: return 2;
    case 3: return 0;
    case 5: return 3;
    case 9: return 4;
    default: return 0;
    }
}

// Converts the rate from a percentage to a fraction, translates the payment interval, works out
// the minimum payment and replaces the account and interest category by their ids.
class LoanPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *loan, MigrationManager &manager, Error *) override
    {
        if (!loan)
            return true;
        // A percentage kept exactly: 5.1234567 becomes 0.051234567.
        const std::optional<Decimal> percent = source->decimalValue(QStringLiteral("interestRate"));
        // A missing or NaN percentage gives a rate of zero, so the attribute always holds a
        // number.
        const Decimal rate = percent && !percent->isNaN() ? *percent / Decimal(100) : Decimal(0);
        loan->setDecimalValue(QStringLiteral("interestRate"), rate);
        ManagedObject *account = source->toOne(QStringLiteral("account"));
        // The steps below need the account, so a loan without one ends here with just its rate
        // filled in.
        if (!account)
            return true;
        const int interval = newPaymentInterval(source->integerValue(QStringLiteral("paymentInterval")).value_or(-1));
        loan->setIntegerValue(QStringLiteral("paymentInterval"), interval);
        // Semiannual compounding means two periods a year whatever the payment interval is.
        // Otherwise interest is compounded as often as payments are made, and this uses the new
        // interval code, not the old one.
        const Decimal periods = loan->boolValue(QStringLiteral("compoundSemiAnnually")).value_or(false)
            ? Decimal(2)
            : QVTRevolvingCreditInfo::numberOfPaymentsPerYearForIntervalType(interval);
        const std::optional<Decimal> principal = source->decimalValue(QStringLiteral("principalAmount"));
        const qint64 payments = source->integerValue(QStringLiteral("numberOfPayments")).value_or(0);
        // The payment is calculated only when principal, rate and number of payments are all
        // present. The positive count also makes the cast to an unsigned number below valid.
        if (principal && !principal->isNaN() && percent && payments > 0) {
            QVTLoanInfo info(nullptr, interval);
            info.setCompoundingPeriodsPerYear(periods);
            loan->setDecimalValue(QStringLiteral("minimumPayment"),
                                  info.calculateMinimumPaymentForPrincipal(*principal, rate, std::uint64_t(payments)));
        }
        if (has(loan, QStringLiteral("totalNumberOfPayments")) && payments > 0)
            loan->setIntegerValue(QStringLiteral("totalNumberOfPayments"), payments);
        ManagedObject *accountDestination = destinationOf(manager, QStringLiteral("PrimaryAccountToPrimaryAccount"), account);
        const QString accountID = accountDestination ? accountDestination->stringValue(QStringLiteral("uniqueID")) : QString();
        // Unlike linkByID, no id is invented here. The problem is logged and an empty accountID is
        // stored.
        if (accountID.isEmpty())
            qCWarning(qvtfLogCategory) << "nil unique id for account while migrating loan";
        loan->setStringValue(QStringLiteral("accountID"), accountID);
        if (ManagedObject *category = source->toOne(QStringLiteral("interestCategory"))) {
            ManagedObject *destination = destinationOf(manager, QStringLiteral("CategoryToCategory"), category);
            const QString id = destination ? destination->stringValue(QStringLiteral("uniqueID")) : QString();
            if (id.isEmpty())
                qCWarning(qvtfLogCategory) << "nil unique id for interestCategory while migrating loan";
            loan->setStringValue(QStringLiteral("interestCategoryID"), id);
        }
        MigrateUniqueID(loan);
        return true;
    }
};

// Links an additional payment to its category and to its loan by id, in place of the old
// relationships.
class AdditionalLoanPaymentPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *payment, MigrationManager &manager, Error *) override
    {
        if (!payment)
            return true;
        if (ManagedObject *category = source->toOne(QStringLiteral("category"))) {
            const QString id = category->stringValue(QStringLiteral("uniqueID"));
            if (id.isEmpty())
                qCWarning(qvtfLogCategory) << "nil unique id for interestCategory while migrating loan";
            payment->setStringValue(QStringLiteral("categoryID"), id);
        }
        // Depends on the loans being converted first, under exactly this mapping name. LoanPolicy
        // leaves a loan without an account before giving it an id, so one is made here if it is
        // missing.
        if (ManagedObject *loan = destinationOf(manager, QStringLiteral("CVLLoanToLoanDetails"), source->toOne(QStringLiteral("loan"))))
            payment->setStringValue(QStringLiteral("loanID"), uniqueIDMadeIfMissing(loan));
        MigrateUniqueID(payment);
        return true;
    }
};

// Splits an old budget in two: the mapped object becomes a snapshot, and a Budget inserted here
// holds the name, identity and currency. The items attach to the snapshot, not to the Budget.
class BudgetPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *snapshot, MigrationManager &manager, Error *) override
    {
        if (!snapshot) {
            logLine(environment(), QStringLiteral("migration couldn't make a destination budget"));
            return true;
        }
        ManagedObject *budget = manager.destinationContext()->insertNewObject(QStringLiteral("Budget"));
        snapshot->setToOne(QStringLiteral("budget"), budget);
        // Period 2 is the code that the budget items use for a month.
        snapshot->setIntegerValue(QStringLiteral("budgetPeriod"), 2);
        budget->setStringValue(QStringLiteral("name"), source->stringValue(QStringLiteral("name")));
        MigrateUniqueID(budget);
        MigrateCreationTime(budget);
        if (environment().hasVersionIdentifiers)
            if (ManagedObject *currency = destinationOf(manager, QStringLiteral("CurrencyToCurrency"), source->toOne(QStringLiteral("currency"))))
                budget->setStringValue(QStringLiteral("currencyID"), uniqueIDMadeIfMissing(currency));
        return true;
    }
};

// Converts an item's frequency to a period with a count, adjusts the sign of its amount and links
// it by id to its category or account.
class BudgetItemPolicy : public IdentityPolicy
{
public:
    using IdentityPolicy::IdentityPolicy;

protected:
    bool fill(ManagedObject *source, ManagedObject *item, MigrationManager &manager, Error *error) override
    {
        IdentityPolicy::fill(source, item, manager, error);
        if (!item)
            return true;
        // Old frequency -> (period, count); above 4 a month, as the most common.
        static const std::pair<int, int> periods[] = {{0, 1}, {0, 2}, {2, 1}, {3, 1}, {4, 1}};
        const qint64 frequency = source->integerValue(QStringLiteral("frequency")).value_or(2);
        // The range is checked before the table is indexed. Frequency 1 gives period 0 with count
        // 2, and frequency 3 gives period 3 with count 1. A missing frequency was read as 2, which
        // gives period 2 with count 1, the same as a value outside the table.
        const auto [period, count] = frequency >= 0 && frequency <= 4 ? periods[frequency] : std::pair<int, int>{2, 1};
        item->setIntegerValue(QStringLiteral("itemPeriod"), period);
        item->setIntegerValue(QStringLiteral("itemFrequency"), count);
        item->setDecimalValue(QStringLiteral("openingBalance"), Decimal(0));
        // The amount changes its sign unless the item is marked as an expense; a missing mark
        // counts as not an expense. An item of 100 that is no expense becomes -100.
        if (!item->boolValue(QStringLiteral("expense")).value_or(false))
            item->setDecimalValue(QStringLiteral("paymentAmount"), negatedDecimal(item->decimalValue(QStringLiteral("paymentAmount"))));
        if (ManagedObject *category = source->toOne(QStringLiteral("category"))) {
            ManagedObject *destination = destinationOf(manager, QStringLiteral("CategoryToCategory"), category);
            // The old category relationship can also hold a primary account, so that mapping is
            // tried second. If neither has a destination, the accountID is empty.
            if (!destination)
                destination = destinationOf(manager, QStringLiteral("PrimaryAccountToPrimaryAccount"), category);
            item->setStringValue(QStringLiteral("accountID"), uniqueIDMadeIfMissing(destination));
        }
        return true;
    }
};

// Gives a length in seconds for each interval code, used to count how many intervals fit between
// two dates. Code 0 is seven days and code 3 is exactly three times code 2. ReportPolicy changes
// code 1 to 2 before calling, so from there the default serves only codes outside 0 to 4.
qint64 secondsPerInterval(qint64 interval)
{
    switch (interval) {
    case 0: return 604800;
    case 2: return 2595600;
    case 3: return 7786800;
    case 4: return 31556926;
    default: return 2629743;
    }
}

// Replaces a report's fixed start and end dates by an end date with an interval type and a count.
// The steps run in a set order: the end date is rounded first, the count is derived from it, and
// the date option may then override both.
class ReportPolicy : public Policy
{
public:
    using Policy::Policy;

protected:
    bool fill(ManagedObject *source, ManagedObject *report, MigrationManager &manager, Error *) override
    {
        if (!report)
            return true;
        // Tests whether a value is present, so any stored filter option is reset to 0 and an
        // absent one stays absent.
        if (report->integerValue(QStringLiteral("categoryFilterOption")))
            report->setIntegerValue(QStringLiteral("categoryFilterOption"), 0);
        const QDateTime start = source->dateValue(QStringLiteral("startDate"));
        QDateTime end = source->dateValue(QStringLiteral("endDate"));
        if (end.isValid()) {
            // Midnight of the end day in the user's own time zone.
            end = QDateTime(end.toLocalTime().date(), QTime(0, 0), QTimeZone::systemTimeZone());
            // `end` now holds the rounded midnight, and the count below is measured up to that
            // moment, not to the stored time.
            report->setDateValue(QStringLiteral("date"), end);
        }
        if (start.isValid()) {
            qint64 interval = source->integerValue(QStringLiteral("reportTimeFrameInterval")).value_or(0);
            if (interval == 1)
                interval = 2;
            report->setIntegerValue(QStringLiteral("dateIntervalType"), interval);
            report->setIntegerValue(QStringLiteral("durationIntervalType"), interval);
            const qint64 seconds = end.isValid() ? start.secsTo(end) : 0;
            // The division drops the remainder. A span of 91 days is 7862400 seconds, which gives
            // 3 for interval 2 and 1 for interval 3. Without an end date the span is zero and so
            // is the count.
            const qint32 count = qint32(seconds / secondsPerInterval(interval));
            report->setIntegerValue(QStringLiteral("durationIntervalCount"), count);
            report->setIntegerValue(QStringLiteral("dateIntervalCount"), count);
            report->setIntegerValue(QStringLiteral("dateRoundDirection"), 1);
        }
        // This option replaces the values derived from the start and end dates, so the block has
        // to stay after them. It sets one interval of type 4 and clears the date with an invalid
        // QDateTime.
        if (source->integerValue(QStringLiteral("reportDateOptions")).value_or(0) == 1) {
            report->setIntegerValue(QStringLiteral("dateIntervalType"), 4);
            report->setIntegerValue(QStringLiteral("dateIntervalCount"), 1);
            report->setIntegerValue(QStringLiteral("durationIntervalType"), 4);
            report->setIntegerValue(QStringLiteral("durationIntervalCount"), 1);
            report->setBoolValue(QStringLiteral("durationOccursBeforeDate"), false);
            report->setDateValue(QStringLiteral("date"), QDateTime());
            report->setIntegerValue(QStringLiteral("dateRoundDirection"), 1);
        }
        if (ManagedObject *currency = source->toOne(QStringLiteral("currency")))
            linkByID(manager, report, currency, {QStringLiteral("CurrencyToCurrency")}, QStringLiteral("currencyID"),
                     QStringLiteral("destination account is nil for souce account"));
        MigrateUniqueID(report);
        return true;
    }
};

// Report items, forecasts and their items: one related object by id.
class LinkPolicy : public Policy
{
public:
    // `mappings` are tried in the given order, `idKey` is the attribute that receives the id, and
    // `assertion` is the warning for a missing destination. `identity` asks for a unique id and,
    // where the entity has one, a creation time.
    LinkPolicy(std::shared_ptr<QVTMigrationEnvironment> environment, QString relationship, QStringList mappings,
               QString idKey, QString assertion, bool identity = false)
        : Policy(std::move(environment)), m_relationship(std::move(relationship)), m_mappings(std::move(mappings)),
          m_idKey(std::move(idKey)), m_assertion(std::move(assertion)), m_identity(identity)
    {
    }

protected:
    bool fill(ManagedObject *source, ManagedObject *destination, MigrationManager &manager, Error *) override
    {
        // An object without the relationship keeps its id attribute as it was; no id is made up
        // for it.
        if (ManagedObject *related = source->toOne(m_relationship))
            linkByID(manager, destination, related, m_mappings, m_idKey, m_assertion);
        if (m_identity && destination) {
            MigrateUniqueID(destination);
            if (has(destination, QStringLiteral("creationTime")))
                MigrateCreationTime(destination);
        }
        return true;
    }

private:
    QString m_relationship;
    QStringList m_mappings;
    QString m_idKey;
    QString m_assertion;
    bool m_identity;
};

// -- the predicate of older smart-fill rules -------------------------------------

struct ParsedOperator
{
    PredicateOperator type;
    // Comparison options joined as bits; 0 means none of them.
    quint32 options;
};

// Reads operators such as "contains[cd]", which gives Contains with the options for case and
// accents, or "<>", which gives NotEqualTo. Case and surrounding blanks do not matter. Text in any
// other form gives no value, which the caller treats as an unknown operator.
std::optional<ParsedOperator> parseOperator(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(==|=|!=|<>|<=|=<|>=|=>|<|>|contains|beginswith|endswith|like|matches)"
                                                        "\\s*(?:\\[([cdn]*)\\])?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The expression ignores case but the table's keys are in lower case, so the operator is
    // lowered before the lookup.
    const QString op = match.captured(1).toLower();
    // Needs an entry for each operator that the expression accepts. value() would return a default
    // for a missing key, and the rule would quietly compare in the wrong way.
    static const QHash<QString, PredicateOperator> operators = {
        {QStringLiteral("=="), PredicateOperator::EqualTo},       {QStringLiteral("="), PredicateOperator::EqualTo},
        {QStringLiteral("!="), PredicateOperator::NotEqualTo},    {QStringLiteral("<>"), PredicateOperator::NotEqualTo},
        {QStringLiteral("<="), PredicateOperator::LessThanOrEqualTo}, {QStringLiteral("=<"), PredicateOperator::LessThanOrEqualTo},
        {QStringLiteral(">="), PredicateOperator::GreaterThanOrEqualTo}, {QStringLiteral("=>"), PredicateOperator::GreaterThanOrEqualTo},
        {QStringLiteral("<"), PredicateOperator::LessThan},       {QStringLiteral(">"), PredicateOperator::GreaterThan},
        {QStringLiteral("contains"), PredicateOperator::Contains}, {QStringLiteral("beginswith"), PredicateOperator::BeginsWith},
        {QStringLiteral("endswith"), PredicateOperator::EndsWith}, {QStringLiteral("like"), PredicateOperator::Like},
        {QStringLiteral("matches"), PredicateOperator::Matches}};
    quint32 options = 0;
    // Without brackets this capture is empty, so the options stay 0.
    const QString letters = match.captured(2).toLower();
    if (letters.contains(QLatin1Char('c')))
        options |= CaseInsensitiveComparison;
    if (letters.contains(QLatin1Char('d')))
        options |= DiacriticInsensitiveComparison;
    if (letters.contains(QLatin1Char('n')))
        options |= NormalizedComparison;
    return ParsedOperator{operators.value(op), options};
}

} // namespace

// Writes a new id only when the attribute exists and is empty. Calling it again changes nothing,
// so ids that other objects already refer to stay valid. Null is allowed.
void MigrateUniqueID(ManagedObject *destination)
{
    if (destination && has(destination, QStringLiteral("uniqueID")) && destination->stringValue(QStringLiteral("uniqueID")).isEmpty())
        destination->setStringValue(QStringLiteral("uniqueID"), qvtfGenerateUniqueId());
}

// Fills in the present time in UTC when the entity has the attribute and no valid time is stored.
// A time carried over from the old store is kept, and null is allowed.
void MigrateCreationTime(ManagedObject *destination)
{
    if (destination && has(destination, QStringLiteral("creationTime"))
        && !destination->dateValue(QStringLiteral("creationTime")).isValid())
        destination->setDateValue(QStringLiteral("creationTime"), QDateTime::currentDateTimeUtc());
}

// Walks a full name from the top level down. For "Home:Rent" it finds "Home" without a parent and
// then "Rent" whose parent is that object. When a later part cannot be found, the deepest object
// reached so far is returned, so the result may be an ancestor of the one named. Null means that
// no part matched.
ManagedObject *AccountFromFullNameContextEntityName(const QString &fullName, ManagedObjectContext *context,
                                                    const QString &entityName)
{
    QString name = fullName;
    // Bullet characters are removed before the name is split, but the comparison with the stored
    // fullName below uses the text as it was passed in.
    name.remove(QChar(0x2022));
    const QStringList parts = name.split(QLatin1Char(':'));
    ManagedObject *parent = nullptr;
    ManagedObject *result = nullptr;
    for (const QString &part : parts) {
        const Predicate named = Predicate::comparison(Expression::keyPath(QStringLiteral("name")), Expression::constant(part),
                                                      PredicateOperator::EqualTo);
        Error ignored;
        QList<ManagedObject *> found;
        // The store compares a to-one by id; in memory the objects are few.
        FetchRequest byName(entityName, named);
        // Only objects of the named entity itself are wanted, not those of entities derived from
        // it.
        byName.includesSubentities = false;
        const QList<ManagedObject *> sameName = context->executeFetchRequest(byName, &ignored);
        // Names can repeat in different branches, so the parent decides. For the first part the
        // parent is null, which selects the top-level objects.
        for (ManagedObject *object : sameName)
            if (object->toOne(QStringLiteral("parentAccount")) == parent)
                found.append(object);
        // As long as nothing has matched, the parent stays null and the next part is again looked
        // for at the top level. Once there is a parent, a part missing below it goes to the
        // fallback.
        if (!found.isEmpty() || !parent) {
            parent = lastOf(found);
            if (parent)
                result = parent;
        } else {
            // The last object with this name is accepted from another branch if its stored full
            // name equals the whole name asked for. The parent does not move in this case.
            ManagedObject *last = lastOf(sameName);
            if (last && last->stringValue(QStringLiteral("fullName")) == fullName)
                result = last;
        }
    }
    return result;
}

// Primary accounts are searched first, so one of them wins over a category with the same name.
// Categories are searched only when no account matched at all.
ManagedObject *AccountFromFullNameContext(const QString &fullName, ManagedObjectContext *context)
{
    if (ManagedObject *account = AccountFromFullNameContextEntityName(fullName, context, QStringLiteral("PrimaryAccount")))
        return account;
    return AccountFromFullNameContextEntityName(fullName, context, QStringLiteral("Category"));
}

// Turns each usable rule into one comparison and joins them. Types 0 and 1 compare the payee or
// the memo with the rule's own operator, and type 2 compares the account name for equality. Other
// types, and rules without a type, are left out.
Predicate qvtPredicateFromV2Rules(const QVariantList &rules, qint64 inclusionRule, QStringList *unknownOperators)
{
    QList<Predicate> clauses;
    for (const QVariant &entry : rules) {
        const QVariantMap rule = entry.toMap();
        const qint64 type = rule.value(QStringLiteral("ruleCriteriaType"), -1).toLongLong();
        if (type == 0 || type == 1) {
            const QString key = type == 0 ? QStringLiteral("payee") : QStringLiteral("memo");
            // A rule that names no operator is read as "contains[cd]", a search that ignores case
            // and accents.
            const QString text = rule.contains(QStringLiteral("stringCompareStringOperator"))
                ? rule.value(QStringLiteral("stringCompareStringOperator")).toString()
                : QStringLiteral("contains[cd]");
            const std::optional<ParsedOperator> op = parseOperator(text);
            if (!op) {
                // The operator's original text is handed back for the report to the user. The list
                // is optional, and the rule is left out either way.
                if (unknownOperators)
                    unknownOperators->append(text);
                continue;
            }
            clauses.append(Predicate::comparison(Expression::keyPath(key), Expression::constant(rule.value(key, QString()).toString()),
                                                 op->type, ComparisonModifier::Direct, op->options));
        } else if (type == 2) {
            clauses.append(Predicate::comparison(Expression::keyPath(QStringLiteral("accountName")),
                                                 Expression::constant(rule.value(QStringLiteral("accountName"), QString()).toString()),
                                                 PredicateOperator::EqualTo));
        }
    }
    // No comparisons give a null predicate, which the caller has to test for before archiving it.
    if (clauses.isEmpty())
        return {};
    if (clauses.size() == 1)
        return clauses.first();
    // A nonzero inclusion rule requires every comparison to hold; with 0 a single one is enough. A
    // lone comparison was returned above without a wrapper, since both ways mean the same for it.
    return inclusionRule != 0 ? Predicate::andPredicate(clauses) : Predicate::orPredicate(clauses);
}

// Lists the mappings together with their policies. Order matters, because a policy that looks up
// another mapping's result finds nothing if that mapping has not run. The names matter too: they
// are the keys given to destinationOf, and a changed name would make those lookups return null.
MappingModel qvt20ToCurrentMappingModel(const std::shared_ptr<QVTMigrationEnvironment> &environment)
{
    MappingModel model;
    // Returns the stored mapping so that it can be adjusted. Below, each such reference is used
    // before the next call, so nothing relies on it staying valid while the model grows.
    auto add = [&](const char *name, const char *from, const char *to, std::shared_ptr<EntityMigrationPolicy> policy) -> EntityMapping & {
        EntityMapping mapping;
        mapping.name = QString::fromLatin1(name);
        mapping.sourceEntity = QString::fromLatin1(from);
        mapping.destinationEntity = QString::fromLatin1(to);
        mapping.policy = std::move(policy);
        return model.addEntityMapping(std::move(mapping));
    };
    auto identity = [&] { return std::make_shared<IdentityPolicy>(environment); };
    const QString souce = QStringLiteral("destination account is nil for souce account");

    add("CurrencyToCurrency", "Currency", "Currency", identity());
    // A null policy means that this mapping has no conversion step of its own here.
    add("TransactionTypeToTransactionType", "TransactionType", "TransactionType", nullptr);
    add("CurrencyExchangeRateToCurrencyExchangeRate", "CurrencyExchangeRate", "CurrencyExchangeRate", nullptr);
    add("SecurityToSecurity", "Security", "Security", identity());
    add("PriceToPrice", "Price", "Price", std::make_shared<PricePolicy>(environment));
    add("GroupAccountToGroupAccount", "GroupAccount", "GroupAccount", std::make_shared<AccountPolicy>(environment));
    add("PrimaryAccountToPrimaryAccount", "PrimaryAccount", "PrimaryAccount", std::make_shared<AccountPolicy>(environment));
    add("SmartAccountToSmartAccount", "SmartAccount", "SmartAccount", identity());
    add("CategoryToCategory", "Category", "Category", std::make_shared<CategoryPolicy>(environment));
    add("DocumentAttributesToDocumentAttributes", "DocumentAttributes", "DocumentAttributes",
        std::make_shared<DocumentAttributesPolicy>(environment));
    // The three settings mappings share one policy class and differ in the account relationship
    // that leads to them.
    add("ImportAttributesToAccountImportAttributes", "ImportAttributes", "AccountImportAttributes",
        std::make_shared<AccountSettingsPolicy>(environment, QStringLiteral("importAttributes")));
    add("OFXSettingsToOFXSettings", "OFXSettings", "OFXSettings",
        std::make_shared<AccountSettingsPolicy>(environment, QStringLiteral("ofxSettings")));
    add("PrintCheckToPrintCheck", "PrintCheck", "PrintCheck",
        std::make_shared<AccountSettingsPolicy>(environment, QStringLiteral("printCheck")));
    add("TransactionToTransaction", "Transaction", "Transaction", std::make_shared<TransactionPolicy>(environment));
    add("LineItemToLineItem", "LineItem", "LineItem", std::make_shared<LineItemPolicy>(environment));
    // Comes before memorized items and smart-fill rules, because both look for existing templates
    // by title.
    add("ScheduledTransactionToTransactionTemplate", "ScheduledTransaction", "TransactionTemplate",
        std::make_shared<ScheduledTransactionPolicy>(environment));
    EntityMapping &split = add("ScheduledTransactionSplitToLineItemTemplate", "ScheduledTransactionSplit", "LineItemTemplate",
                               std::make_shared<ScheduledSplitPolicy>(environment));
    // The relationship has different names on the two sides: the line's transactionTemplate is
    // found through the split's scheduledTransaction.
    split.relationshipMappings.push_back({QStringLiteral("transactionTemplate"), QStringLiteral("scheduledTransaction")});
    add("MemorizedItemToPayeeMatchTemplate", "MemorizedItem", "PayeeMatchTemplate", std::make_shared<MemorizedItemPolicy>());
    EntityMapping &smartFill = add("SmartFillToImportMatchTemplate", "SmartFill", "ImportMatchTemplate",
                                   std::make_shared<SmartFillPolicy>(environment));
    // The old bytes must not be copied, because they are in the older form and would remain
    // whenever SmartFillPolicy stores no predicate.
    smartFill.excludedAttributes = {QStringLiteral("rulesData")};
    add("CVLLoanToLoanDetails", "CVLLoan", "LoanDetails", std::make_shared<LoanPolicy>(environment));
    add("CVLAdditionalLoanPaymentToAdditionalLoanPayment", "CVLAdditionalLoanPayment", "AdditionalLoanPayment",
        std::make_shared<AdditionalLoanPaymentPolicy>(environment));
    add("BudgetToBudgetSnapshot", "Budget", "BudgetSnapshot", std::make_shared<BudgetPolicy>(environment));
    EntityMapping &budgetItem = add("BudgetItemToBudgetItem", "BudgetItem", "BudgetItem", std::make_shared<BudgetItemPolicy>(environment));
    // BudgetPolicy's mapped object is the snapshot, so an item's old budget relationship leads to
    // its budgetSnapshot.
    budgetItem.relationshipMappings.push_back({QStringLiteral("budgetSnapshot"), QStringLiteral("budget")});
    add("ReportToReport", "Report", "Report", std::make_shared<ReportPolicy>(environment));
    add("ReportAccountItemToReportAccountItem", "ReportAccountItem", "ReportAccountItem",
        std::make_shared<LinkPolicy>(environment, QStringLiteral("account"), QStringList{QStringLiteral("PrimaryAccountToPrimaryAccount")},
                                     QStringLiteral("accountID"), souce));
    add("ReportCategoryItemToReportCategoryItem", "ReportCategoryItem", "ReportCategoryItem",
        std::make_shared<LinkPolicy>(environment, QStringLiteral("category"),
                                     QStringList{QStringLiteral("CategoryToCategory"), QStringLiteral("PrimaryAccountToPrimaryAccount")},
                                     QStringLiteral("categoryID"), souce));
    // The last argument turns on the identity step, which forecasts and their items need and the
    // report items above do without.
    add("ForecastToForecast", "Forecast", "Forecast",
        std::make_shared<LinkPolicy>(environment, QStringLiteral("currency"), QStringList{QStringLiteral("CurrencyToCurrency")},
                                     QStringLiteral("currencyID"), QStringLiteral("destination is nil for source"), true));
    add("ForecastItemToForecastItem", "ForecastItem", "ForecastItem",
        std::make_shared<LinkPolicy>(environment, QStringLiteral("account"), QStringList{QStringLiteral("PrimaryAccountToPrimaryAccount")},
                                     QStringLiteral("accountID"), QStringLiteral("destination account is nil for source account"), true));
    return model;
}
