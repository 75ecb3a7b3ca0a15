/*
 * Describes, as two object models, the stores that older versions wrote, so that such a store can
 * be recognised and read for conversion. The two kinds differ in one place, the Picture entity,
 * and share the rest. makeModel runs the five declare functions on an empty model, names it and
 * finalizes it; qvtLegacyModel keeps both results for the life of the process;
 * qvtLegacyModelForStoreMetadata picks the one whose version identifier a store's metadata
 * carries. Entities refer to each other by name across the functions, so a model is complete only
 * after all five have run.
 */
#include "migration/legacy/QVTLegacyModels.h"

#include "base/QVTFLogging.h"

using namespace mirvo;

namespace {

using T = AttributeType;

// Adds the identity pair shared by six entities: Account, Transaction, LineItem, Currency,
// Security and BudgetItem. Entities that have a uniqueID but no creationTime, such as Report,
// declare it themselves and without the index.
void addIdentity(EntityDescription &e)
{
    e.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    e.addAttribute(QStringLiteral("creationTime"), T::Date);
}

// Declares the account tree: Account holds the common part, Category and PrimaryAccount extend it,
// and GroupAccount and SmartAccount extend PrimaryAccount in turn. A SmartAccount thus has its own
// predicateData, a bankName from PrimaryAccount and a name from Account.
void declareAccounts(ObjectModel &m)
{
    // Abstract, so a stored record is of one of the entities below, and a relationship that
    // targets Account can lead to a record of any of them.
    EntityDescription &account = m.addEntity(QStringLiteral("Account")).setAbstract(true);
    addIdentity(account);
    account.addAttribute(QStringLiteral("name"), T::String);
    account.addAttribute(QStringLiteral("fullName"), T::String);
    account.addAttribute(QStringLiteral("index"), T::Integer64);
    account.addAttribute(QStringLiteral("hidden"), T::Boolean);
    account.addAttribute(QStringLiteral("note"), T::String);
    // The two ends of one link, each naming the other as its inverse; the last argument is true
    // for the end that holds many records. The other two-way links in this model follow the same
    // pattern.
    account.addRelationship(QStringLiteral("parentAccount"), QStringLiteral("Account"), QStringLiteral("childAccounts"), false);
    account.addRelationship(QStringLiteral("childAccounts"), QStringLiteral("Account"), QStringLiteral("parentAccount"), true);
    account.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("account"), true);

    EntityDescription &category = m.addEntity(QStringLiteral("Category")).setParent(QStringLiteral("Account"));
    category.addAttribute(QStringLiteral("debit"), T::Boolean);
    category.addAttribute(QStringLiteral("taxable"), T::Boolean);
    category.addAttribute(QStringLiteral("taxCode"), T::String);
    // An empty inverse makes the link one-way: Picture declares nothing that leads back to the
    // category.
    category.addRelationship(QStringLiteral("photo"), QStringLiteral("Picture"), QString(), false);

    EntityDescription &primary = m.addEntity(QStringLiteral("PrimaryAccount")).setParent(QStringLiteral("Account"));
    primary.addAttribute(QStringLiteral("type"), T::Integer32);
    primary.addAttribute(QStringLiteral("includeInTotal"), T::Boolean);
    primary.addAttribute(QStringLiteral("bankName"), T::String);
    primary.addAttribute(QStringLiteral("routingNumber"), T::String);
    primary.addAttribute(QStringLiteral("number"), T::String);
    primary.addAttribute(QStringLiteral("interestRate"), T::Decimal);
    primary.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    // ImportAttributes, OFXSettings and PrintCheck are declared later, in declareDocumentRecords.
    // A target is given by name, so it need not exist yet at this point.
    primary.addRelationship(QStringLiteral("importAttributes"), QStringLiteral("ImportAttributes"), QString(), false);
    primary.addRelationship(QStringLiteral("ofxSettings"), QStringLiteral("OFXSettings"), QString(), false);
    primary.addRelationship(QStringLiteral("printCheck"), QStringLiteral("PrintCheck"), QString(), false);

    // Adds nothing of its own; only the entity name sets a group apart from a plain
    // PrimaryAccount.
    m.addEntity(QStringLiteral("GroupAccount")).setParent(QStringLiteral("PrimaryAccount"));
    m.addEntity(QStringLiteral("SmartAccount"))
        .setParent(QStringLiteral("PrimaryAccount"))
        .addAttribute(QStringLiteral("predicateData"), T::Binary);
}

// Declares transactions with their line items, and the types, currencies, securities, prices and
// rates around them. A transaction has no amount itself: amounts, exchange rates and share figures
// sit on its line items.
void declareTransactions(ObjectModel &m)
{
    EntityDescription &transaction = m.addEntity(QStringLiteral("Transaction"));
    addIdentity(transaction);
    transaction.addAttribute(QStringLiteral("date"), T::Date);
    transaction.addAttribute(QStringLiteral("title"), T::String);
    transaction.addAttribute(QStringLiteral("note"), T::String);
    transaction.addAttribute(QStringLiteral("checkNumber"), T::Integer64);
    transaction.addRelationship(QStringLiteral("transactionType"), QStringLiteral("TransactionType"), QString(), false);
    transaction.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    transaction.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true);

    EntityDescription &line = m.addEntity(QStringLiteral("LineItem"));
    addIdentity(line);
    // A line item is the single end of three two-way links, to a transaction, an account and a
    // security, and the inverse is called lineItems in each. As the account link targets Account,
    // it can lead to a Category as well as to a PrimaryAccount.
    line.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false);
    line.addRelationship(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("lineItems"), false);
    line.addRelationship(QStringLiteral("security"), QStringLiteral("Security"), QStringLiteral("lineItems"), false);
    line.addRelationship(QStringLiteral("photo"), QStringLiteral("Picture"), QString(), false);
    line.addAttribute(QStringLiteral("amount"), T::Decimal);
    line.addAttribute(QStringLiteral("exchangeRate"), T::Decimal);
    line.addAttribute(QStringLiteral("memo"), T::String);
    line.addAttribute(QStringLiteral("cleared"), T::Boolean);
    line.addAttribute(QStringLiteral("shares"), T::Decimal);
    line.addAttribute(QStringLiteral("price"), T::Decimal);
    line.addAttribute(QStringLiteral("commission"), T::Decimal);
    line.addAttribute(QStringLiteral("securityIncome"), T::Decimal);
    line.addAttribute(QStringLiteral("securityDistribution"), T::Integer16);

    // Has neither uniqueID nor creationTime. Transactions reach their type by a relationship,
    // while the records of declareTemplates hold a typeName text instead.
    EntityDescription &type = m.addEntity(QStringLiteral("TransactionType"));
    type.addAttribute(QStringLiteral("name"), T::String);
    type.addAttribute(QStringLiteral("shortName"), T::String);
    type.addAttribute(QStringLiteral("typeDescription"), T::String);
    type.addAttribute(QStringLiteral("usesChecks"), T::Boolean);
    type.addAttribute(QStringLiteral("debit"), T::Boolean);
    // An integer, unlike the two flags before it, so it can hold more than yes or no.
    type.addAttribute(QStringLiteral("securityRelated"), T::Integer16);

    EntityDescription &currency = m.addEntity(QStringLiteral("Currency"));
    addIdentity(currency);
    currency.addAttribute(QStringLiteral("code"), T::String);
    currency.addAttribute(QStringLiteral("name"), T::String);
    currency.addAttribute(QStringLiteral("symbol"), T::String);

    EntityDescription &security = m.addEntity(QStringLiteral("Security"));
    addIdentity(security);
    security.addAttribute(QStringLiteral("name"), T::String);
    security.addAttribute(QStringLiteral("symbol"), T::String);
    security.addAttribute(QStringLiteral("note"), T::String);
    security.addAttribute(QStringLiteral("type"), T::Integer32);
    security.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    security.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("security"), true);
    security.addRelationship(QStringLiteral("prices"), QStringLiteral("Price"), QStringLiteral("security"), true);

    // A price has no currency of its own; the currency relationship is on the security it belongs
    // to.
    EntityDescription &price = m.addEntity(QStringLiteral("Price"));
    price.addAttribute(QStringLiteral("date"), T::Date);
    price.addAttribute(QStringLiteral("closingPrice"), T::Decimal);
    price.addRelationship(QStringLiteral("security"), QStringLiteral("Security"), QStringLiteral("prices"), false);

    // The pair is given by two code texts and not by relationships to Currency. No date is kept,
    // so a record does not say when its rate applied.
    EntityDescription &rate = m.addEntity(QStringLiteral("CurrencyExchangeRate"));
    rate.addAttribute(QStringLiteral("fromCode"), T::String);
    rate.addAttribute(QStringLiteral("toCode"), T::String);
    rate.addAttribute(QStringLiteral("exchangeRate"), T::Decimal);
}

// Declares pictures, the document's own attributes and the small settings records. It is the one
// declare function that takes the kind, since Picture is the one entity that differs between the
// two models.
void declareDocumentRecords(ObjectModel &m, QVTLegacyModelKind kind)
{
    EntityDescription &picture = m.addEntity(QStringLiteral("Picture"));
    // A Versioned store keeps a reference, so the image has to be looked up outside the record,
    // while an Unversioned store has the bytes at hand. Both attributes are Binary, so only the
    // name tells them apart, and a reader has to ask for the one its kind declares.
    if (kind == QVTLegacyModelKind::Versioned)
        picture.addAttribute(QStringLiteral("urlData"), T::Binary); // a classic archive of a file URL
    else
        picture.addAttribute(QStringLiteral("image"), T::Binary); // the picture itself

    // The converted model has an entity of the same name, with a currencyID text in place of the
    // displayCurrency link and without a password attribute.
    EntityDescription &attributes = m.addEntity(QStringLiteral("DocumentAttributes"));
    attributes.addAttribute(QStringLiteral("uniqueID"), T::String);
    attributes.addAttribute(QStringLiteral("syncID"), T::String);
    attributes.addAttribute(QStringLiteral("password"), T::Binary); // enciphered
    attributes.addRelationship(QStringLiteral("displayCurrency"), QStringLiteral("Currency"), QString(), false);

    // This record and the two after it have no link back; the relationships to them are all on
    // PrimaryAccount.
    EntityDescription &import = m.addEntity(QStringLiteral("ImportAttributes"));
    import.addAttribute(QStringLiteral("qifCustomDateFormat"), T::String);
    import.addAttribute(QStringLiteral("csvCustomDateFormat"), T::String);
    EntityDescription &ofx = m.addEntity(QStringLiteral("OFXSettings"));
    ofx.addAttribute(QStringLiteral("bankID"), T::String);
    ofx.addAttribute(QStringLiteral("financialInstitutionID"), T::String);
    ofx.addAttribute(QStringLiteral("financialOrganization"), T::String);
    ofx.addAttribute(QStringLiteral("username"), T::String);
    m.addEntity(QStringLiteral("PrintCheck")).addAttribute(QStringLiteral("checkStyle"), T::Integer32);
}

// Declares scheduled transactions with their splits, memorized items and smart fill rules. They
// name a category by its full name, and all but the splits name a type by text too, so the store
// itself does not tie them to Category or TransactionType records.
void declareTemplates(ObjectModel &m)
{
    EntityDescription &scheduled = m.addEntity(QStringLiteral("ScheduledTransaction"));
    scheduled.addAttribute(QStringLiteral("uniqueID"), T::String);
    scheduled.addAttribute(QStringLiteral("title"), T::String);
    scheduled.addAttribute(QStringLiteral("note"), T::String);
    scheduled.addAttribute(QStringLiteral("amount"), T::Decimal);
    scheduled.addAttribute(QStringLiteral("typeName"), T::String);
    scheduled.addAttribute(QStringLiteral("categoryFullName"), T::String);
    scheduled.addAttribute(QStringLiteral("nextDate"), T::Date);
    scheduled.addAttribute(QStringLiteral("stopAfter"), T::Integer32);
    scheduled.addAttribute(QStringLiteral("postDaysBeforeDate"), T::Integer32);
    scheduled.addAttribute(QStringLiteral("remindDaysInAdvance"), T::Integer32);
    scheduled.addAttribute(QStringLiteral("reminderNotification"), T::Boolean);
    scheduled.addAttribute(QStringLiteral("repeatInterval"), T::Integer32);
    scheduled.addAttribute(QStringLiteral("unlimitedRepeat"), T::Boolean);
    // The only link from these records to an account. It targets PrimaryAccount, so a Category
    // cannot stand here.
    scheduled.addRelationship(QStringLiteral("account"), QStringLiteral("PrimaryAccount"), QString(), false);
    scheduled.addRelationship(QStringLiteral("splits"), QStringLiteral("ScheduledTransactionSplit"),
                              QStringLiteral("scheduledTransaction"), true);
    EntityDescription &split = m.addEntity(QStringLiteral("ScheduledTransactionSplit"));
    split.addAttribute(QStringLiteral("categoryFullName"), T::String);
    // The share of one split; the scheduled transaction's own figure is called amount.
    split.addAttribute(QStringLiteral("transactionAmount"), T::Decimal);
    split.addAttribute(QStringLiteral("memo"), T::String);
    split.addRelationship(QStringLiteral("scheduledTransaction"), QStringLiteral("ScheduledTransaction"),
                          QStringLiteral("splits"), false);

    // Unlike a scheduled transaction, it has no account, dates or splits, just the values to fill
    // in.
    EntityDescription &memorized = m.addEntity(QStringLiteral("MemorizedItem"));
    memorized.addAttribute(QStringLiteral("name"), T::String);
    memorized.addAttribute(QStringLiteral("payee"), T::String);
    memorized.addAttribute(QStringLiteral("amount"), T::Decimal);
    memorized.addAttribute(QStringLiteral("typeName"), T::String);
    memorized.addAttribute(QStringLiteral("categoryFullName"), T::String);

    EntityDescription &smartFill = m.addEntity(QStringLiteral("SmartFill"));
    smartFill.addAttribute(QStringLiteral("payee"), T::String);
    smartFill.addAttribute(QStringLiteral("note"), T::String);
    smartFill.addAttribute(QStringLiteral("amount"), T::Decimal);
    smartFill.addAttribute(QStringLiteral("typeName"), T::String);
    smartFill.addAttribute(QStringLiteral("categoryFullName"), T::String);
    // One block of bytes to the model; making sense of it is left to the code that reads the
    // record.
    smartFill.addAttribute(QStringLiteral("rulesData"), T::Binary);
    smartFill.addAttribute(QStringLiteral("inclusionRule"), T::Integer32);
    // The list the rule belongs to; a rule outside every list is not converted.
    smartFill.addRelationship(QStringLiteral("parentContainer"), QStringLiteral("DocumentAttributes"), QString(), false);
}

// Declares loans, budgets, reports and forecasts, each with a list of child records that name
// their parent as the inverse. No delete rule is set on these lists, whereas the converted model's
// Forecast cascades to its items.
void declarePlanning(ObjectModel &m)
{
    EntityDescription &loan = m.addEntity(QStringLiteral("CVLLoan"));
    loan.addAttribute(QStringLiteral("lenderName"), T::String);
    loan.addAttribute(QStringLiteral("interestRate"), T::Decimal); // a percentage
    loan.addAttribute(QStringLiteral("paymentInterval"), T::Integer32);
    loan.addAttribute(QStringLiteral("compoundSemiAnnually"), T::Boolean);
    loan.addAttribute(QStringLiteral("variableRateLoan"), T::Boolean);
    loan.addAttribute(QStringLiteral("principalAmount"), T::Decimal);
    loan.addAttribute(QStringLiteral("numberOfPayments"), T::Integer32);
    loan.addRelationship(QStringLiteral("account"), QStringLiteral("PrimaryAccount"), QString(), false);
    // This has to be a Category, as does the category of an additional payment; budget and report
    // items are looser about theirs.
    loan.addRelationship(QStringLiteral("interestCategory"), QStringLiteral("Category"), QString(), false);
    loan.addRelationship(QStringLiteral("additionalPayments"), QStringLiteral("CVLAdditionalLoanPayment"),
                         QStringLiteral("loan"), true);
    EntityDescription &payment = m.addEntity(QStringLiteral("CVLAdditionalLoanPayment"));
    payment.addAttribute(QStringLiteral("amount"), T::Decimal);
    payment.addAttribute(QStringLiteral("date"), T::Date);
    payment.addRelationship(QStringLiteral("category"), QStringLiteral("Category"), QString(), false);
    payment.addRelationship(QStringLiteral("loan"), QStringLiteral("CVLLoan"), QStringLiteral("additionalPayments"), false);

    // A budget has no uniqueID or creationTime, though its items have both.
    EntityDescription &budget = m.addEntity(QStringLiteral("Budget"));
    budget.addAttribute(QStringLiteral("name"), T::String);
    budget.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    budget.addRelationship(QStringLiteral("budgetItems"), QStringLiteral("BudgetItem"), QStringLiteral("budget"), true);
    EntityDescription &item = m.addEntity(QStringLiteral("BudgetItem"));
    addIdentity(item);
    item.addAttribute(QStringLiteral("frequency"), T::Integer32);
    item.addAttribute(QStringLiteral("expense"), T::Boolean);
    item.addAttribute(QStringLiteral("paymentAmount"), T::Decimal);
    // Targets Account in spite of its name, so a PrimaryAccount can stand here as well as a
    // Category. Code that reads it must not take for granted that Category's own attributes, such
    // as debit, are there.
    item.addRelationship(QStringLiteral("category"), QStringLiteral("Account"), QString(), false);
    item.addRelationship(QStringLiteral("budget"), QStringLiteral("Budget"), QStringLiteral("budgetItems"), false);

    EntityDescription &report = m.addEntity(QStringLiteral("Report"));
    report.addAttribute(QStringLiteral("uniqueID"), T::String);
    report.addAttribute(QStringLiteral("name"), T::String);
    report.addAttribute(QStringLiteral("type"), T::Integer32);
    report.addAttribute(QStringLiteral("startDate"), T::Date);
    report.addAttribute(QStringLiteral("endDate"), T::Date);
    // This and the two option fields are plain integers to the model; nothing here limits them to
    // known values.
    report.addAttribute(QStringLiteral("reportTimeFrameInterval"), T::Integer32);
    report.addAttribute(QStringLiteral("reportDateOptions"), T::Integer32);
    report.addAttribute(QStringLiteral("categoryFilterOption"), T::Integer32);
    report.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    report.addRelationship(QStringLiteral("reportAccountItems"), QStringLiteral("ReportAccountItem"), QStringLiteral("report"), true);
    report.addRelationship(QStringLiteral("reportCategoryItems"), QStringLiteral("ReportCategoryItem"), QStringLiteral("report"), true);
    // Pairs a report with one account, as ReportCategoryItem does with one category. A report can
    // so list many accounts, and an account can appear in many reports without holding a link to
    // any of them.
    EntityDescription &accountItem = m.addEntity(QStringLiteral("ReportAccountItem"));
    accountItem.addRelationship(QStringLiteral("account"), QStringLiteral("PrimaryAccount"), QString(), false);
    accountItem.addRelationship(QStringLiteral("report"), QStringLiteral("Report"), QStringLiteral("reportAccountItems"), false);
    EntityDescription &categoryItem = m.addEntity(QStringLiteral("ReportCategoryItem"));
    categoryItem.addRelationship(QStringLiteral("category"), QStringLiteral("Account"), QString(), false);
    categoryItem.addRelationship(QStringLiteral("report"), QStringLiteral("Report"), QStringLiteral("reportCategoryItems"), false);

    // Forecast and ForecastItem come back in the converted model under the same names, but with ID
    // texts in place of the currency and account links, and with a uniqueID that these two lack.
    EntityDescription &forecast = m.addEntity(QStringLiteral("Forecast"));
    forecast.addAttribute(QStringLiteral("name"), T::String);
    forecast.addRelationship(QStringLiteral("currency"), QStringLiteral("Currency"), QString(), false);
    forecast.addRelationship(QStringLiteral("forecastItems"), QStringLiteral("ForecastItem"), QStringLiteral("forecast"), true);
    EntityDescription &forecastItem = m.addEntity(QStringLiteral("ForecastItem"));
    forecastItem.addAttribute(QStringLiteral("amount"), T::Decimal);
    forecastItem.addRelationship(QStringLiteral("account"), QStringLiteral("PrimaryAccount"), QString(), false);
    forecastItem.addRelationship(QStringLiteral("forecast"), QStringLiteral("Forecast"), QStringLiteral("forecastItems"), false);
}

// Builds one model from nothing. The result is null when the model does not finalize, so a user
// has to check the pointer first, as qvtLegacyModelForStoreMetadata does.
std::shared_ptr<const ObjectModel> makeModel(QVTLegacyModelKind kind)
{
    auto m = std::make_shared<ObjectModel>();
    declareAccounts(*m);
    declareTransactions(*m);
    declareDocumentRecords(*m, kind);
    declareTemplates(*m);
    declarePlanning(*m);
    // Both kinds get the same name, so the name alone cannot tell one from the other.
    m->setVersionName(QString::fromLatin1(kQVTLegacyModelName));
    Error error;
    // Has to come after all the declare functions, because relationships reach across them:
    // Account's lineItems needs LineItem from declareTransactions, and Category's photo needs
    // Picture from declareDocumentRecords.
    if (!m->finalize(&error)) {
        qCCritical(qvtfLogCategory) << "older model does not finalize:" << error.localizedDescription();
        return nullptr;
    }
    // Handed out as a pointer to const, so a finished model cannot be changed through it.
    return m;
}

} // namespace

const QVTLegacyModel &qvtLegacyModel(QVTLegacyModelKind kind)
{
    // The first call builds both models, whichever kind is asked for. Function statics are
    // initialised once even when several threads call together, so a model that did not finalize
    // stays null for the rest of the process. The reference handed out stays valid until the
    // program ends.
    static const QVTLegacyModel versioned{QVTLegacyModelKind::Versioned, makeModel(QVTLegacyModelKind::Versioned)};
    static const QVTLegacyModel unversioned{QVTLegacyModelKind::Unversioned, makeModel(QVTLegacyModelKind::Unversioned)};
    return kind == QVTLegacyModelKind::Versioned ? versioned : unversioned;
}

// Returns the first model whose version identifier equals the store's, or null when neither does,
// which migrateDataAtURL turns into its 420 error. For a store with the Unversioned identifier,
// the first pass finds no match and the second returns the unversioned model. The answer points to
// a static object, so the caller must not delete it.
const QVTLegacyModel *qvtLegacyModelForStoreMetadata(const QVariantMap &metadata)
{
    for (QVTLegacyModelKind kind : {QVTLegacyModelKind::Versioned, QVTLegacyModelKind::Unversioned}) {
        const QVTLegacyModel &legacy = qvtLegacyModel(kind);
        // A model that did not finalize is passed over, so stores of the other kind can still be
        // recognised. Metadata without an identifier is compared as an empty text.
        if (legacy.model && metadata.value(QString::fromLatin1(kStoreModelVersionIdentifierKey)).toString()
                                == legacy.model->versionIdentifier())
            return &legacy;
    }
    return nullptr;
}
