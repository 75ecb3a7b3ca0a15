/*
 * Builds the description of the document's object store: entities with their attributes,
 * relationships and indexes, then the C++ class behind each entity, the version name and the
 * earlier version identifiers. The declaring helpers run first, the class registrations after
 * them, and finalize closes the model; if it fails, the result is null and a critical line is
 * logged. The finished model sits in a local static that later callers share. Because the version
 * identifier contains a digest of what the store keeps, a change to a stored declaration makes a
 * new model version.
 */
#include "primary/QVTAccountsModel.h"
#include "checkprinting/QVTPrintCheck.h"

#include "primary/QVTAccount.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"
#include "primary/SyncedEntityTracker.h"

#include "transactiontemplates/QVTTransactionTemplatesModel.h"
#include "loans/QVTLoanDetails.h"
// Import settings: the per-account record.
#include "import/settings/AccountImportAttributes.h"
#include "onlinebanking/settings/OFXSettings.h" // online banking
// Budgets: their entities and classes.
#include "budgets/QVTBudgetsModel.h"
// Reports: the stored report definitions.
#include "reports/QVTReportsModel.h"
// Document migration: the records older documents carry.
#include "migration/QVTMigrationModel.h"

#include "base/QVTFLogging.h"

using namespace mirvo;

namespace {

using T = AttributeType;

// Gives an entity the fields by which it is found and dated. uniqueID is indexed because the
// package looks its objects up by it. Line items and statements pass false and so carry no
// modification date.
void addIdentity(EntityDescription &e, bool modificationDate = true)
{
    e.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    e.addAttribute(QStringLiteral("creationTime"), T::Date);
    if (modificationDate)
        e.addAttribute(QStringLiteral("modificationDate"), T::Date);
}

void declareAccounts(ObjectModel &m)
{
    // The abstract root of categories and primary accounts, and through the latter of group and
    // smart accounts. Relationships that point to Account, such as a line item's, therefore accept
    // a category as well as a bank account.
    EntityDescription &account = m.addEntity(QStringLiteral("Account")).setAbstract(true);
    addIdentity(account);
    account.addAttribute(QStringLiteral("name"), T::String).setIndexed(true);
    account.addAttribute(QStringLiteral("fullName"), T::String);
    account.addAttribute(QStringLiteral("index"), T::Integer64);
    account.addAttribute(QStringLiteral("hidden"), T::Boolean);
    account.addAttribute(QStringLiteral("note"), T::String);
    // The two relationships name each other as inverses, and the last argument tells to-one
    // (false) from to-many (true). Renaming one side means renaming it in the other's declaration
    // too.
    account.addRelationship(QStringLiteral("parentAccount"), QStringLiteral("Account"), QStringLiteral("childAccounts"), false);
    account.addRelationship(QStringLiteral("childAccounts"), QStringLiteral("Account"), QStringLiteral("parentAccount"), true);
    // No cascade is asked for here, unlike for a transaction's line items: deleting an account
    // must leave its lines in their transactions. The package sets their account to null before it
    // deletes the account.
    account.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("account"), true);

    EntityDescription &category = m.addEntity(QStringLiteral("Category")).setParent(QStringLiteral("Account"));
    category.addAttribute(QStringLiteral("debit"), T::Boolean);
    category.addAttribute(QStringLiteral("taxable"), T::Boolean);
    category.addAttribute(QStringLiteral("taxCode"), T::String);
    category.addAttribute(QStringLiteral("imageID"), T::String);
    category.addAttribute(QStringLiteral("colorData"), T::Binary);

    EntityDescription &primary = m.addEntity(QStringLiteral("PrimaryAccount")).setParent(QStringLiteral("Account"));
    primary.addAttribute(QStringLiteral("type"), T::Integer32);
    primary.addAttribute(QStringLiteral("totalBalance"), T::Decimal);
    primary.addAttribute(QStringLiteral("minBalance"), T::Decimal);
    primary.addAttribute(QStringLiteral("includeInTotal"), T::Boolean);
    primary.addAttribute(QStringLiteral("bankName"), T::String);
    primary.addAttribute(QStringLiteral("routingNumber"), T::String);
    primary.addAttribute(QStringLiteral("number"), T::String);
    primary.addAttribute(QStringLiteral("webAddress"), T::String);
    primary.addAttribute(QStringLiteral("interestRate"), T::Decimal);
    primary.addAttribute(QStringLiteral("lastImportDate"), T::Date);
    // The empty inverse name makes this a one-way link: Currency declares no relationship back to
    // the accounts that use it.
    primary.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    // Statements belong to one account and are deleted with it. The line items that a statement
    // lists are not part of this cascade, since Statement declares none for them.
    primary.addRelationship(QStringLiteral("statements"), QStringLiteral("Statement"), QStringLiteral("account"), true)
        .setDeleteRule(DeleteRule::Cascade);

    m.addEntity(QStringLiteral("GroupAccount")).setParent(QStringLiteral("PrimaryAccount"));
    EntityDescription &smart = m.addEntity(QStringLiteral("SmartAccount")).setParent(QStringLiteral("PrimaryAccount"));
    smart.addAttribute(QStringLiteral("predicateData"), T::Binary);
}

void declareTransactions(ObjectModel &m)
{
    EntityDescription &transaction = m.addEntity(QStringLiteral("Transaction"));
    addIdentity(transaction);
    transaction.addAttribute(QStringLiteral("date"), T::Date).setIndexed(true);
    transaction.addAttribute(QStringLiteral("title"), T::String);
    transaction.addAttribute(QStringLiteral("note"), T::String);
    transaction.addAttribute(QStringLiteral("checkNumber"), T::Integer64);
    transaction.addRelationship(QStringLiteral("transactionType"), QStringLiteral("TransactionType"), QString(), false);
    transaction.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    // A line item is a part of its transaction, so deleting the transaction deletes its lines, and
    // the file attachment below goes the same way.
    transaction.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true)
        .setDeleteRule(DeleteRule::Cascade);
    transaction.addRelationship(QStringLiteral("fileAttachment"), QStringLiteral("TransactionFileAttachment"),
                                QStringLiteral("transaction"), false)
        .setDeleteRule(DeleteRule::Cascade);

    EntityDescription &line = m.addEntity(QStringLiteral("LineItem"));
    addIdentity(line, false);
    // The transaction's date is mirrored into the line-item row. The index at the end of this
    // entity relies on that: it sorts by transaction.date between account and intraDaySortIndex
    // without reading the transaction's row.
    line.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false)
        .setMirroredKeys({QStringLiteral("date")});
    line.addRelationship(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("lineItems"), false);
    line.addRelationship(QStringLiteral("statement"), QStringLiteral("Statement"), QStringLiteral("lineItems"), false);
    line.addRelationship(QStringLiteral("security"), QStringLiteral("Security"), QStringLiteral("lineItems"), false);
    // Amount 0 and rate 1 are the neutral values: a line whose rate was not set counts as being in
    // the same currency, since multiplying by 1 leaves its amount as it is.
    line.addAttribute(QStringLiteral("amount"), T::Decimal).setDefaultValue(QVariant::fromValue(Decimal(0)));
    line.addAttribute(QStringLiteral("exchangeRate"), T::Decimal).setDefaultValue(QVariant::fromValue(Decimal(1)));
    line.addAttribute(QStringLiteral("memo"), T::String);
    line.addAttribute(QStringLiteral("cleared"), T::Boolean);
    line.addAttribute(QStringLiteral("runBalance"), T::Decimal);
    line.addAttribute(QStringLiteral("intraDaySortIndex"), T::Integer32);
    line.addAttribute(QStringLiteral("shares"), T::Decimal);
    line.addAttribute(QStringLiteral("price"), T::Decimal);
    line.addAttribute(QStringLiteral("commission"), T::Decimal);
    line.addAttribute(QStringLiteral("securityIncome"), T::Decimal);
    line.addAttribute(QStringLiteral("securityDistribution"), T::Integer16);
    // The register order of an account, read from the line-item rows alone.
    line.addIndex({QStringLiteral("account"), QStringLiteral("transaction.date"), QStringLiteral("intraDaySortIndex"),
                   QStringLiteral("creationTime")});

    // Types carry no uniqueID. They are found by name, the same value that
    // setupDefaultTransactionTypes takes from the default dictionaries, which is why the name is
    // indexed.
    EntityDescription &type = m.addEntity(QStringLiteral("TransactionType"));
    type.addAttribute(QStringLiteral("name"), T::String).setIndexed(true);
    type.addAttribute(QStringLiteral("shortName"), T::String);
    type.addAttribute(QStringLiteral("typeDescription"), T::String);
    type.addAttribute(QStringLiteral("usesChecks"), T::Boolean);
    type.addAttribute(QStringLiteral("debit"), T::Boolean);
    // A number, not a flag: the package's orderedCashTransactionTypes takes the types with a value
    // of 1 or less.
    type.addAttribute(QStringLiteral("securityRelated"), T::Integer16);

    EntityDescription &currency = m.addEntity(QStringLiteral("Currency"));
    addIdentity(currency);
    currency.addAttribute(QStringLiteral("code"), T::String);
    currency.addAttribute(QStringLiteral("name"), T::String);
    currency.addAttribute(QStringLiteral("symbol"), T::String);

    EntityDescription &statement = m.addEntity(QStringLiteral("Statement"));
    // Reconciliation: a statement is found by its unique id, like every stored object.
    addIdentity(statement, false);
    statement.addAttribute(QStringLiteral("startDate"), T::Date);
    statement.addAttribute(QStringLiteral("endDate"), T::Date);
    statement.addAttribute(QStringLiteral("beginningBalance"), T::Decimal);
    statement.addAttribute(QStringLiteral("endingBalance"), T::Decimal);
    statement.addRelationship(QStringLiteral("account"), QStringLiteral("PrimaryAccount"), QStringLiteral("statements"), false);
    statement.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("statement"), true);

    // Abstract, and makeModel registers no class for it; objects are made of the
    // TransactionFileAttachment entity below, which inherits the name and the file's id.
    EntityDescription &attachment = m.addEntity(QStringLiteral("FileAttachment")).setAbstract(true);
    attachment.addAttribute(QStringLiteral("name"), T::String);
    attachment.addAttribute(QStringLiteral("fileID"), T::String);
    EntityDescription &transactionAttachment =
        m.addEntity(QStringLiteral("TransactionFileAttachment")).setParent(QStringLiteral("FileAttachment"));
    transactionAttachment.addAttribute(QStringLiteral("useAsDisplayImage"), T::Boolean);
    transactionAttachment.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"),
                                          QStringLiteral("fileAttachment"), false);
}

// The records of the neighbouring subsystems that the accounts model's
// delete hooks reach; their own subsystems add the rest of their fields.
void declareFeatureRecords(ObjectModel &m)
{
    EntityDescription &security = m.addEntity(QStringLiteral("Security"));
    addIdentity(security);
    security.addAttribute(QStringLiteral("name"), T::String);
    security.addAttribute(QStringLiteral("symbol"), T::String);
    security.addAttribute(QStringLiteral("note"), T::String);
    security.addAttribute(QStringLiteral("type"), T::Integer32);
    security.addAttribute(QStringLiteral("riskType"), T::Integer32);
    security.addAttribute(QStringLiteral("currentPrice"), T::Decimal);
    security.addAttribute(QStringLiteral("currentPriceChange"), T::Decimal);
    security.addAttribute(QStringLiteral("currentPriceUpdateDate"), T::Date);
    security.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    security.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("security"), true);

    // A price names its security by the text of its uniqueID instead of a relationship, so no
    // delete rule in this model can remove the prices together with their security.
    EntityDescription &price = m.addEntity(QStringLiteral("Price"));
    price.addAttribute(QStringLiteral("securityID"), T::String).setIndexed(true);
    price.addAttribute(QStringLiteral("date"), T::Date);
    for (const char *key : {"openingPrice", "closingPrice", "highPrice", "lowPrice", "volume"})
        price.addAttribute(QString::fromLatin1(key), T::Decimal);
    // A valuation asks for the latest price of a security by a date: the
    // index ends that search at once instead of sorting the security's history.
    price.addIndex({QStringLiteral("securityID"), QStringLiteral("date")});

    // The two currencies are given by their codes, not by links to Currency objects, so a rate can
    // exist for a currency the document does not have.
    EntityDescription &rate = m.addEntity(QStringLiteral("CurrencyExchangeRate"));
    rate.addAttribute(QStringLiteral("fromCode"), T::String);
    rate.addAttribute(QStringLiteral("toCode"), T::String);
    rate.addAttribute(QStringLiteral("exchangeRate"), T::Decimal);

    EntityDescription &tracker = m.addEntity(QStringLiteral("SyncedEntityTracker"));
    tracker.addAttribute(QStringLiteral("type"), T::Integer32);
    tracker.addAttribute(QStringLiteral("action"), T::Integer32);
    tracker.addAttribute(QStringLiteral("uniqueID"), T::String);
    tracker.addAttribute(QStringLiteral("deviceID"), T::String);
    tracker.addAttribute(QStringLiteral("creationTime"), T::Date);

    qvtDeclareLoanEntities(m); // loan terms

    // Records found by the account's unique id.
    QVTPrintCheck::declareEntity(m); // check printing: one layout per account
    OFXSettings::declareEntity(m); // online banking
    AccountImportAttributes::declareEntity(m); // import settings
}

// Ties an entity name to a factory that default-constructs C, so objects of that entity come to
// life as the right C++ class. C needs a default constructor, and the name must match the declared
// entity letter for letter. The dynamic_casts in the package's lookups depend on this pairing.
template <typename C>
void registerClass(ObjectModel &m, const char *entity)
{
    m.registerClass(QString::fromLatin1(entity), [] { return std::make_unique<C>(); });
}

std::shared_ptr<const ObjectModel> makeModel()
{
    auto m = std::make_shared<ObjectModel>();
    // Relationship targets are given as names, so Account can refer to LineItem before
    // declareTransactions has added it. What matters is that every entity is declared by the time
    // finalize runs at the end.
    declareAccounts(*m);
    declareTransactions(*m);
    declareFeatureRecords(*m);
    qvtDeclareTransactionTemplateEntities(*m);
    qvtDeclareBudgetEntities(*m); // budgets
    qvtDeclareReportEntities(*m); // reports
    qvtDeclareMigrationEntities(*m); // document migration
    registerClass<QVTAccount>(*m, "Account");
    registerClass<QVTCategory>(*m, "Category");
    registerClass<QVTPrimaryAccount>(*m, "PrimaryAccount");
    registerClass<QVTGroupAccount>(*m, "GroupAccount");
    registerClass<QVTSmartAccount>(*m, "SmartAccount");
    registerClass<QVTTransaction>(*m, "Transaction");
    registerClass<QVTLineItem>(*m, "LineItem");
    registerClass<QVTTransactionType>(*m, "TransactionType");
    registerClass<QVTCurrency>(*m, "Currency");
    registerClass<QVTStatement>(*m, "Statement");
    registerClass<QVTTransactionFileAttachment>(*m, "TransactionFileAttachment");
    registerClass<QVTSecurity>(*m, "Security");
    registerClass<QVTSecurityPrice>(*m, "Price");
    registerClass<QVTCurrencyExchangeRate>(*m, "CurrencyExchangeRate");
    registerClass<SyncedEntityTracker>(*m, "SyncedEntityTracker");
    AccountImportAttributes::registerClass(*m); // import settings
    QVTPrintCheck::registerClass(*m); // check printing
    OFXSettings::registerClass(*m); // online banking
    qvtRegisterTransactionTemplateClasses(*m);
    qvtRegisterBudgetClasses(*m); // budgets
    qvtRegisterReportClasses(*m); // reports
    qvtRegisterLoanClasses(*m); // loan terms
    m->setVersionName(QString::fromLatin1(kQVTAccountsModelName));
    m->setEarlierVersionIdentifiers(qvtAccountsModelEarlierVersions());
    Error error;
    // A failure here means that the declarations above do not fit together, not that a document is
    // damaged. The null result travels on to QVTAccountsPackage::initWithModel, which then returns
    // no package.
    if (!m->finalize(&error)) {
        qCCritical(qvtfLogCategory) << "accounts model does not finalize:" << error.localizedDescription();
        return nullptr;
    }
    return m;
}

} // namespace

QStringList qvtAccountsModelEarlierVersions()
{
    return {QStringLiteral("MirvoAccounts-73495956512b4321"),
            QStringLiteral("MirvoAccounts-ecd86785c7b420db")};
}

std::shared_ptr<const ObjectModel> qvtAccountsObjectModel()
{
    // The language runs the initialiser of a local static once, even if several threads arrive
    // together, so the packages share a single model. A failed build is remembered as null too and
    // is not tried again in this process.
    static const std::shared_ptr<const ObjectModel> model = makeModel();
    return model;
}
