/*
 * Serves reads and writes of named properties on the application, its open documents and their
 * accounts. Three static tables pair each property name with its getter and, for accounts, a
 * setter; the public definition is generated from them, so a name found in the definition is also
 * found in its table. A read or write parses the object specifier, checks the property, fetches
 * the current documents and resolves the object, in that order. A write then converts the value,
 * has the account validate it, and only then opens an undo group and changes the model.
 */
#include "QVTScriptingModel.h"

#include "QVTInterAppErrors.h"
#include "QVTInterAppTransactionInfo.h"
#include "QVTScriptObjectSpecifier.h"
#include "QVTScriptingErrors.h"

#include "decimal/Decimal.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

using mirvo::Decimal;
using mirvo::Error;

namespace QVTScriptingModelDetail {

// Only a null string counts as missing. An empty but non-null string is a real value and stays
// text.
QVariant optionalText(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// An unset optional gives an invalid QVariant, which valueForProperty later turns into null; a
// stored zero stays a Decimal.
QVariant optionalDecimal(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A row of the application table. The getters are captureless lambdas, so they convert to plain
// function pointers; whatever a getter needs has to arrive through its parameters.
struct ApplicationProperty
{
    const char *name;
    const char *valueType;
    QVariant (*get)(const QList<QVTInterAppDocument> &documents, const QString &version);
};

const ApplicationProperty kApplicationProperties[] = {
    {"name", "text", [](const QList<QVTInterAppDocument> &, const QString &) { return QVariant(QStringLiteral("Mirvo")); }},
    {"version", "text", [](const QList<QVTInterAppDocument> &, const QString &version) { return QVariant(version); }},
    {"documentCount", "integer",
     [](const QList<QVTInterAppDocument> &documents, const QString &) { return QVariant(qint32(documents.size())); }},
};

struct DocumentProperty
{
    const char *name;
    const char *valueType;
    QVariant (*get)(const QVTInterAppDocument &document);
};

const DocumentProperty kDocumentProperties[] = {
    {"name", "text", [](const QVTInterAppDocument &document) { return QVariant(document.name); }},
    {"path", "text", [](const QVTInterAppDocument &document) { return QVariant(document.path); }},
    {"accountCount", "integer",
     [](const QVTInterAppDocument &document) {
         // The package is used unchecked here because resolveObject refuses a document without one
         // before a getter runs. The cast to qint32 keeps the script's integer 32 bits wide,
         // whatever the width of size().
         return QVariant(qint32(document.package->orderedActiveSourceAccounts().size()));
     }},
    {"displayCurrency", "text",
     [](const QVTInterAppDocument &document) {
         // A document without a display currency yields a missing value, not an error.
         QVTCurrency *currency = document.package->displayCurrency();
         return currency ? QVariant(currency->code()) : QVariant();
     }},
};

// A row of the account table, the only one of the three with setters. The set, modelKey and
// undoActionName fields go together: setValueForProperty reads the last two without a null check
// once set makes the property settable.
struct AccountProperty
{
    const char *name;
    const char *valueType;
    QVariant (*get)(const QVTPrimaryAccount &account);
    // Null for a read-only property; given a value of the property's type
    // that the account's validation accepted.
    void (*set)(QVTPrimaryAccount &account, const QVariant &value);
    // The model key the validation checks.
    const char *modelKey;
    // Untranslated text for the undo step; it is localized when the change is made.
    const char *undoActionName;
};

// A new settable row needs the type "text", "boolean" or "decimal", because valueOfType treats
// every other type name as a decimal. The annotations in QVTScriptingInterface are written by hand
// and have to be extended along with this table.
const AccountProperty kAccountProperties[] = {
    {"name", "text", [](const QVTPrimaryAccount &a) { return QVariant(a.name()); },
     [](QVTPrimaryAccount &a, const QVariant &v) { a.setName(v.toString()); }, "name", "Rename Account"},
    {"uniqueID", "text", [](const QVTPrimaryAccount &a) { return QVariant(a.uniqueID()); }, nullptr, nullptr, nullptr},
    {"type", "integer", [](const QVTPrimaryAccount &a) { return QVariant(a.accountType()); }, nullptr, nullptr, nullptr},
    {"typeName", "text", [](const QVTPrimaryAccount &a) { return QVariant(a.accountTypeDisplayName()); }, nullptr,
     nullptr, nullptr},
    {"currency", "text",
     [](const QVTPrimaryAccount &a) {
         QVTCurrency *currency = a.currency();
         return currency ? QVariant(currency->code()) : QVariant();
     },
     nullptr, nullptr, nullptr},
    {"balance", "decimal", [](const QVTPrimaryAccount &a) { return QVariant::fromValue(a.totalBalance()); }, nullptr,
     nullptr, nullptr},
    {"hidden", "boolean", [](const QVTPrimaryAccount &a) { return QVariant(a.isHidden()); },
     [](QVTPrimaryAccount &a, const QVariant &v) { a.setHidden(v.toBool()); }, "hidden", "Change Account Visibility"},
    {"note", "text", [](const QVTPrimaryAccount &a) { return optionalText(a.note()); },
     [](QVTPrimaryAccount &a, const QVariant &v) { a.setNote(v.toString()); }, "note", "Change Account Note"},
    {"bankName", "text", [](const QVTPrimaryAccount &a) { return optionalText(a.bankName()); },
     [](QVTPrimaryAccount &a, const QVariant &v) { a.setBankName(v.toString()); }, "bankName", "Change Bank Name"},
    {"interestRate", "decimal", [](const QVTPrimaryAccount &a) { return optionalDecimal(a.interestRate()); },
     [](QVTPrimaryAccount &a, const QVariant &v) { a.setInterestRate(v.value<Decimal>()); }, "interestRate",
     "Change Interest Rate"},
};

// Takes the array by reference so that its length is deduced; a plain pointer would not compile.
// The match is exact and case-sensitive, and the result points into a static table, so it stays
// valid.
template <typename Property, size_t N>
const Property *findProperty(const Property (&table)[N], const QString &name)
{
    for (const Property &property : table) {
        if (name == QLatin1String(property.name))
            return &property;
    }
    return nullptr;
}

Error noSuchProperty(const QString &objectClass, const QString &property)
{
    // The name comes from the script, so at most 100 characters of it are repeated. Passing both
    // arguments in one arg call keeps a "%1" inside the name from being replaced in turn.
    return qvtScriptingError(QVTScriptingNoSuchProperty, qvtLocalizedString(QStringLiteral("The %1 has no property \"%2\"."))
                                                              .arg(objectClass, property.left(100)));
}

// The value in the property's type, or an invalid QVariant with the error.
QVariant valueOfType(const QString &valueType, const QVariant &value, Error *error)
{
    if (valueType == QLatin1String("text")) {
        // The type has to match exactly, without QVariant's own conversions: the number 5 is
        // refused, not stored as "5".
        if (value.metaType() != QMetaType::fromType<QString>()) {
            mirvo::setError(error, qvtScriptingError(QVTScriptingWrongValueType,
                                                     qvtLocalizedString(QStringLiteral("The value must be text."))));
            return {};
        }
        // A text of exactly the maximum length still passes. The size counts UTF-16 units, so a
        // character outside the basic plane counts as two.
        if (value.toString().size() > kQVTInterAppMaximumStringLength) {
            mirvo::setError(error, qvtScriptingError(QVTScriptingStringTooLong,
                                                     qvtLocalizedString(QStringLiteral("The text is longer than %1 characters."))
                                                         .arg(kQVTInterAppMaximumStringLength)));
            return {};
        }
        return value;
    }
    if (valueType == QLatin1String("boolean")) {
        // Strict as well: neither 1 nor "true" passes for a boolean.
        if (value.metaType() != QMetaType::fromType<bool>()) {
            mirvo::setError(error, qvtScriptingError(QVTScriptingWrongValueType,
                                                     qvtLocalizedString(QStringLiteral("The value must be a boolean."))));
            return {};
        }
        return value;
    }
    // Decimals.
    if (value.metaType() == QMetaType::fromType<QString>() && value.toString().size() > kQVTInterAppMaximumStringLength) {
        mirvo::setError(error, qvtScriptingError(QVTScriptingStringTooLong,
                                                 qvtLocalizedString(QStringLiteral("The text is longer than %1 characters."))
                                                     .arg(kQVTInterAppMaximumStringLength)));
        return {};
    }
    // Numbers and numeric text both go through this conversion, with overlong text already refused
    // above. NaN is taken as the sign of an unreadable value.
    const Decimal number = qvtInterAppDecimalFromValue(value);
    if (number.isNaN()) {
        mirvo::setError(error, qvtScriptingError(QVTScriptingUnreadableNumber,
                                                 qvtLocalizedString(QStringLiteral("The value must be a finite number."))));
        return {};
    }
    // Wrapped as a Decimal because the setter reads it back with value<Decimal>(); a double or
    // text in the QVariant would not be the type the table promises.
    return QVariant::fromValue(number);
}

// Flattens the three tables in the order application, document, account. The first two have no
// setters and are marked read-only; an account property is settable exactly when its row has one,
// so "interestRate" is and "balance" is not.
QList<QVTScriptingProperty> makeDefinition()
{
    QList<QVTScriptingProperty> definition;
    for (const ApplicationProperty &p : kApplicationProperties)
        definition.append({QStringLiteral("application"), QString::fromLatin1(p.name), QString::fromLatin1(p.valueType), false});
    for (const DocumentProperty &p : kDocumentProperties)
        definition.append({QStringLiteral("document"), QString::fromLatin1(p.name), QString::fromLatin1(p.valueType), false});
    for (const AccountProperty &p : kAccountProperties)
        definition.append({QStringLiteral("account"), QString::fromLatin1(p.name), QString::fromLatin1(p.valueType),
                           p.set != nullptr});
    return definition;
}

// What a specifier resolves to: the document (loaded) and the account.
struct ResolvedObject
{
    QVTInterAppDocument document;
    // Stays null unless the specifier names an account.
    QVTPrimaryAccount *account = nullptr;
};


// Fills in only as much as the specifier's kind needs: nothing for the application, the document
// for a document, both for an account. On false the document may already be filled in, so callers
// must not use the result.
bool resolveObject(const QVTScriptObjectSpecifier &specifier, const QList<QVTInterAppDocument> &documents,
                   ResolvedObject *resolved, Error *error)
{
    if (specifier.kind() == QVTScriptObjectSpecifier::Kind::Application)
        return true;
    // Document numbers count from 1: with two documents open, 3 fails here and 2 becomes index 1
    // below. The specifier has to supply a number of at least 1.
    if (specifier.documentNumber() > documents.size()) {
        const QString text = qvtLocalizedString(QStringLiteral("There is no document %1."));
        mirvo::setError(error, qvtScriptingError(QVTScriptingNoSuchObject, text.arg(specifier.documentNumber())));
        return false;
    }
    resolved->document = documents.at(specifier.documentNumber() - 1);
    // This refuses even properties such as "name" that do not need the package, so a listed
    // document becomes scriptable all at once.
    if (!resolved->document.package) {
        mirvo::setError(error, qvtScriptingError(QVTScriptingDocumentNotLoaded,
                                                 qvtLocalizedString(QStringLiteral("The document \"%1\" is not open yet."))
                                                     .arg(resolved->document.name)));
        return false;
    }
    if (specifier.kind() == QVTScriptObjectSpecifier::Kind::Document)
        return true;
    // An unknown identifier and an account of another role give the same error, so a script cannot
    // tell them apart.
    QVTPrimaryAccount *account = resolved->document.package->primaryAccountForId(specifier.accountIdentifier());
    // Only source accounts: group and smart accounts are not scripting objects.
    if (!account || account->accountRole() != 1) {
        mirvo::setError(error, qvtScriptingError(QVTScriptingNoSuchObject,
                                                 qvtLocalizedString(QStringLiteral("There is no account \"%1\"."))
                                                     .arg(specifier.accountIdentifier().left(100))));
        return false;
    }
    resolved->account = account;
    return true;
}

} // namespace QVTScriptingModelDetail

using namespace QVTScriptingModelDetail;

QVTScriptingModel::QVTScriptingModel(QVTInterAppDocumentProvider documents, QString applicationVersion)
    : m_documents(std::move(documents)), m_applicationVersion(std::move(applicationVersion))
{
}

const QList<QVTScriptingProperty> &QVTScriptingModel::definition()
{
    // Built once, on first use, and never changed afterwards, so the pointers propertyDefinition
    // returns into it stay valid.
    static const QList<QVTScriptingProperty> definition = makeDefinition();
    return definition;
}

const QVTScriptingProperty *QVTScriptingModel::propertyDefinition(const QString &objectClass, const QString &name)
{
    // Class and name both have to match, since all three classes have a property called "name".
    for (const QVTScriptingProperty &property : definition()) {
        if (property.objectClass == objectClass && property.name == name)
            return &property;
    }
    return nullptr;
}

QVariant QVTScriptingModel::valueForProperty(const QString &object, const QString &property, Error *error) const
{
    const auto specifier = QVTScriptObjectSpecifier::fromString(object, error);
    if (!specifier)
        return {};
    const QString objectClass = specifier->objectClass();
    // Checked before the documents are fetched, so an undeclared property is reported as such even
    // when the object does not exist either. It also ensures that the findProperty calls below
    // never return null.
    if (!propertyDefinition(objectClass, property)) {
        mirvo::setError(error, noSuchProperty(objectClass, property));
        return {};
    }
    // The provider is asked on each call, so a document number refers to the list as it is now.
    // Without a provider the list is empty: application properties still work, with a
    // documentCount of 0.
    const QList<QVTInterAppDocument> documents = m_documents ? m_documents() : QList<QVTInterAppDocument>();
    ResolvedObject resolved;
    if (!resolveObject(*specifier, documents, &resolved, error))
        return {};
    QVariant value;
    switch (specifier->kind()) {
    case QVTScriptObjectSpecifier::Kind::Application:
        value = findProperty(kApplicationProperties, property)->get(documents, m_applicationVersion);
        break;
    case QVTScriptObjectSpecifier::Kind::Document:
        value = findProperty(kDocumentProperties, property)->get(resolved.document);
        break;
    case QVTScriptObjectSpecifier::Kind::Account:
        value = findProperty(kAccountProperties, property)->get(*resolved.account);
        break;
    }
    // A missing value is null, never invalid: invalid means failure.
    return value.isValid() ? value : QVariant::fromValue(nullptr);
}

bool QVTScriptingModel::setValueForProperty(const QString &object, const QString &property, const QVariant &value,
                                            Error *error)
{
    const auto specifier = QVTScriptObjectSpecifier::fromString(object, error);
    if (!specifier)
        return false;
    const QString objectClass = specifier->objectClass();
    const QVTScriptingProperty *definition = propertyDefinition(objectClass, property);
    if (!definition) {
        mirvo::setError(error, noSuchProperty(objectClass, property));
        return false;
    }
    // An existing but read-only property, such as an account's "balance", gets its own error
    // instead of "no property". Passing this check also means the object is an account, so
    // resolved.account is set below.
    if (!definition->settable) {
        const QString text = qvtLocalizedString(QStringLiteral("The property \"%1\" of the %2 cannot be set."));
        mirvo::setError(error, qvtScriptingError(QVTScriptingReadOnlyProperty, text.arg(property, objectClass)));
        return false;
    }
    const QList<QVTInterAppDocument> documents = m_documents ? m_documents() : QList<QVTInterAppDocument>();
    ResolvedObject resolved;
    if (!resolveObject(*specifier, documents, &resolved, error))
        return false;
    // Only account properties are settable.
    const AccountProperty *accountProperty = findProperty(kAccountProperties, property);
    // Conversion comes first so that validation sees the same type the setter will receive.
    QVariant typed = valueOfType(definition->valueType, value, error);
    if (!typed.isValid())
        return false;
    // Validation runs before the undo group opens, so a refused value leaves no empty step behind.
    // The account's own error is passed on as it is.
    if (!resolved.account->validateValue(QString::fromLatin1(accountProperty->modelKey), typed, error))
        return false;

    mirvo::ManagedObjectContext *context = resolved.document.package->managedObjectContext();
    // A context may have no undo manager; the change is then made without an undo step.
    mirvo::UndoManager *undo = context->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    accountProperty->set(*resolved.account, typed);
    // Has to run while the group is open, so that the resulting changes belong to this undo step
    // and not to a later one.
    context->processPendingChanges();
    if (undo) {
        undo->setActionName(qvtLocalizedString(QString::fromLatin1(accountProperty->undoActionName)));
        undo->endUndoGrouping();
    }
    // The change is now in the context; nothing here saves the document.
    return true;
}
