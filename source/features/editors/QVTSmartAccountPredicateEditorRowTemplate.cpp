/*
 * Makes the rows of the smart account rule editor, names the items in their pop-ups and translates
 * relative dates between what a row shows and what a search stores. The fixed rows are set on the
 * editor first; qvtAppendDocumentRowTemplates then adds the rows built from the package and tunes
 * the amount and date rows already there. Object rows hold ids as constants and show names as
 * titles, so renaming an object does not alter a search. Relative date rows hold variable names as
 * constants, turn them into predicate variables when read, and turn them back when a stored search
 * is shown.
 */
#include "QVTSmartAccountPredicateEditorRowTemplate.h"

#include "QVTEditorSupport.h"

#include "base/QVTFCalendarInterval.h"
#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include <QDebug>

#include <algorithm>

using mirvo::ComparisonModifier;
using mirvo::Expression;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

// The mapping both constructors hand to titlePopups: titles go to translation as they are.
QString unchanged(const QString &title)
{
    return title;
}

} // namespace

QVTSmartAccountPredicateEditorRowTemplate::QVTSmartAccountPredicateEditorRowTemplate(
    QList<Expression> leftExpressions, QList<Expression> rightExpressions, ComparisonModifier modifier,
    QList<PredicateOperator> operators, quint32 options, const QString &displayName, const QString &keyPath)
    : QVTMRuleEditorRowTemplate(std::move(leftExpressions), std::move(rightExpressions), modifier,
                                std::move(operators), options)
{
    titlePopups(displayName, keyPath, unchanged);
}

// For rows whose right side is a field of the given kind, so there is no list of constants to
// pass.
QVTSmartAccountPredicateEditorRowTemplate::QVTSmartAccountPredicateEditorRowTemplate(
    QList<Expression> leftExpressions, RightKind rightKind, ComparisonModifier modifier,
    QList<PredicateOperator> operators, quint32 options, const QString &displayName, const QString &keyPath)
    : QVTMRuleEditorRowTemplate(std::move(leftExpressions), rightKind, modifier, std::move(operators), options)
{
    titlePopups(displayName, keyPath, unchanged);
}

// Runs once the base has made the views, and gives their pop-up items readable titles. Constants
// are translated along with the rest, which is why retitle goes back to the expressions for an id.
void QVTSmartAccountPredicateEditorRowTemplate::titlePopups(const QString &displayName, const QString &keyPath,
                                                            QString (*map)(const QString &))
{
    for (int view = 0; view < numberOfTemplateViews(); ++view) {
        if (!isPopup(view))
            continue;
        const QStringList titles = popupTitles(view);
        // A lone left key path is shown under the display name: the Payee row's
        // "transaction.title" becomes "Payee". The display name is used as passed, so the caller
        // has to translate it. With several left expressions the items are translated one by one
        // below.
        if (view == 0 && titles.size() == 1 && titles.first() == keyPath) {
            setPopupTitle(0, 0, displayName);
            continue;
        }
        for (int item = 0; item < titles.size(); ++item)
            setPopupTitle(view, item, qvtLocalizedString(map(titles.at(item))));
    }
}

// Gives a stored search a second chance when its modifier alone keeps it from matching. The
// Category row is made with ANY, but a saved "is not" condition carries ALL; rebuilt with ANY it
// can match, and the condition finds its row again when the editor is reopened.
double QVTSmartAccountPredicateEditorRowTemplate::matchForPredicate(const Predicate &predicate) const
{
    const double match = QVTMRuleEditorRowTemplate::matchForPredicate(predicate);
    if (match > 0.0 || predicate.kind() != Predicate::Kind::Comparison)
        return match;
    const ComparisonModifier stored = predicate.comparisonModifier();
    // With equal modifiers the second try would repeat the first. Direct is not exchanged for ANY
    // or ALL, because it compares a single value and not the members of a collection.
    if (stored == modifier() || stored == ComparisonModifier::Direct || modifier() == ComparisonModifier::Direct)
        return match;
    return QVTMRuleEditorRowTemplate::matchForPredicate(
        Predicate::comparison(predicate.leftExpression(), predicate.rightExpression(), predicate.operatorType(),
                              modifier(), predicate.options()));
}

// Replaces the titles of one pop-up with what lookup returns for each item. View 2 is the right
// side, where item n belongs to constant n; there lookup gets the constant's own text, so calling
// this again after a rename still starts from the id. In other views it gets the current title. An
// index out of range or a view that is no pop-up is ignored.
template <typename Lookup>
void QVTSmartAccountPredicateEditorRowTemplate::retitle(int index, Lookup lookup)
{
    if (index < 0 || index >= numberOfTemplateViews() || !isPopup(index))
        return;
    const QStringList titles = popupTitles(index);
    const QList<Expression> &constants = rightExpressions();
    for (int item = 0; item < titles.size(); ++item) {
        // The item's id is its constant, never its title: the title has been
        // translated by now ("POS" reads "Kartenzahlung" in German).
        const bool hasConstant = index == 2 && item < constants.size() && constants.at(item).isConstant();
        setPopupTitle(index, item, lookup(hasConstant ? defaultTitle(constants.at(item)) : titles.at(item)));
    }
}

// An id without a category, or a null package, reads "Uncategorized".
void QVTSmartAccountPredicateEditorRowTemplate::updateCategoryNamesAtPopupIndex(int index, QVTAccountsPackage *package)
{
    retitle(index, [package](const QString &id) {
        const QVTCategory *category = package ? package->categoryForId(id) : nullptr;
        return category ? category->fullName() : qvtEditorText("Uncategorized");
    });
}

// Categories are asked first, so an id known as both would show the category's name. Both kinds
// use their full name, unlike updatePrimaryAccountNamesAtPopupIndex, which uses the plain name.
void QVTSmartAccountPredicateEditorRowTemplate::updatePrimaryAccountAndCategoryNamesAtPopupIndex(
    int index, QVTAccountsPackage *package)
{
    retitle(index, [package](const QString &id) {
        if (!package)
            return qvtEditorText("Uncategorized");
        if (const QVTCategory *category = package->categoryForId(id))
            return category->fullName();
        if (const QVTPrimaryAccount *account = package->primaryAccountForId(id))
            return account->fullName();
        return qvtEditorText("Uncategorized");
    });
}

void QVTSmartAccountPredicateEditorRowTemplate::updateCurrencyNamesAtPopupIndex(int index, QVTAccountsPackage *package)
{
    retitle(index, [package](const QString &id) {
        const QVTCurrency *currency = package ? package->currencyForId(id) : nullptr;
        return currency ? currency->name() : qvtEditorText("no name");
    });
}

// Reads the item as a number: " 5 " gives the display name of type 5, while "14" or "abc" gives
// the not-found text. The range is checked before the call, so displayNameForAccountType gets
// nothing outside it from here.
void QVTSmartAccountPredicateEditorRowTemplate::updateAccounTypeNamesAtPopupIndex(int index)
{
    retitle(index, [](const QString &title) {
        bool number = false;
        const int type = title.trimmed().toInt(&number);
        // Types are 0 to 13.
        if (!number || type < 0 || type > 13)
            return qvtEditorText("name for type not found");
        return QVTPrimaryAccount::displayNameForAccountType(type);
    });
}

// Titles other than "1" and "0" stay as they are.
void QVTSmartAccountPredicateEditorRowTemplate::updateBooleanNamesAtPopupIndex(int index)
{
    retitle(index, [](const QString &title) {
        if (title == QLatin1String("1"))
            return qvtEditorText("True");
        if (title == QLatin1String("0"))
            return qvtEditorText("False");
        return title;
    });
}

// An unknown account shows its id, so its item can still be told from the others.
void QVTSmartAccountPredicateEditorRowTemplate::updatePrimaryAccountNamesAtPopupIndex(int index,
                                                                                     QVTAccountsPackage *package)
{
    retitle(index, [package](const QString &id) {
        const QVTPrimaryAccount *account = package ? package->primaryAccountForId(id) : nullptr;
        return account ? account->name() : id;
    });
}

void QVTSmartAccountPredicateEditorRowTemplate::updateSecurityNamesAtPopupIndex(int index, QVTAccountsPackage *package)
{
    retitle(index, [package](const QString &id) {
        const QVTSecurity *security = package ? package->securityForId(id) : nullptr;
        return security ? security->name() : id;
    });
}

// An unknown type shows its id and leaves a warning in the log; a null package counts as unknown
// for each item.
void QVTSmartAccountPredicateEditorRowTemplate::updateTransactionTypeNamesAtPopupIndex(int index,
                                                                                      QVTAccountsPackage *package)
{
    retitle(index, [package](const QString &id) {
        const QVTTransactionType *type = package ? package->transactionTypeForIdentifier(id) : nullptr;
        if (type)
            return type->localizedName();
        qWarning().noquote() << QStringLiteral("No transaction type with id = %1").arg(id);
        return id;
    });
}

// Relative dates

QVTSmartAccountDatePredicateEditorRowTemplate::QVTSmartAccountDatePredicateEditorRowTemplate(
    QList<Expression> leftExpressions, QList<Expression> rightExpressions, ComparisonModifier modifier,
    QList<PredicateOperator> operators, quint32 options, const QString &operatorName, const QString &displayName,
    const QString &keyPath)
    : QVTSmartAccountPredicateEditorRowTemplate(std::move(leftExpressions), std::move(rightExpressions), modifier,
                                                std::move(operators), options, displayName, keyPath)
{
    // The base titled the constants as they are; give them their names.
    const QStringList constants = popupTitles(2);
    for (int item = 0; item < constants.size(); ++item) {
        // Read from the expression, as the title has been through translation already. "this->" is
        // needed: the parameter of the same name hides the method and has been moved from.
        const QString variable = this->rightExpressions().value(item).constantValue().toString();
        setPopupTitle(2, item, qvtLocalizedString(titleForDateSubstitutionVariable(variable)));
    }
    // Without a second view there are no operator items to name.
    if (numberOfTemplateViews() < 2)
        return;
    const QList<PredicateOperator> &ops = this->operators();
    for (int item = 0; item < ops.size(); ++item) {
        // The names go by operator and not by position, so the caller may list the operators in
        // either order. They have to agree with the mapping in predicateWithSubpredicates, where
        // "within" is stored as >= and "before" as <.
        if (ops.at(item) == PredicateOperator::GreaterThan)
            setPopupTitle(1, item, qvtEditorText("within"));
        else if (ops.at(item) == PredicateOperator::LessThanOrEqualTo)
            setPopupTitle(1, item, qvtEditorText("before"));
    }
    // Comes after the loop, so a given name replaces the title just set on the last operator. A
    // null name leaves "within" and "before" alone.
    if (!operatorName.isNull() && !ops.isEmpty())
        setPopupTitle(1, int(ops.size()) - 1, operatorName);
}

// LAST_4_WEEKS gives "Last 4 Weeks", which the caller still has to translate. A variable missing
// from the table is returned unchanged and so shows under its raw name.
QString QVTSmartAccountDatePredicateEditorRowTemplate::titleForDateSubstitutionVariable(const QString &variable)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("MONTH_TO_DATE"), QStringLiteral("Month to Date")},
        {QStringLiteral("LAST_MONTH"), QStringLiteral("Last Month")},
        {QStringLiteral("LAST_4_WEEKS"), QStringLiteral("Last 4 Weeks")},
        {QStringLiteral("LAST_2_WEEKS"), QStringLiteral("Last 2 Weeks")},
        {QStringLiteral("LAST_1_WEEK"), QStringLiteral("Last 1 Week")},
    };
    return titles.value(variable, variable);
}

// Turns date > "LAST_MONTH" into date >= $LAST_MONTH when given >= as the operator. The result is
// null unless the predicate is a comparison with a constant on the right.
Predicate QVTSmartAccountDatePredicateEditorRowTemplate::variablePredicateFromConstantPredicate(
    const Predicate &predicate, PredicateOperator operatorType)
{
    if (predicate.kind() != Predicate::Kind::Comparison || !predicate.rightExpression().isConstant())
        return Predicate();
    return Predicate::comparison(predicate.leftExpression(),
                                 Expression::variable(predicate.rightExpression().constantValue().toString()),
                                 operatorType, predicate.comparisonModifier(), predicate.options());
}

// The reverse step: the variable's name becomes a constant the pop-up can select. The null result
// for other predicates tells valuesForPredicate that the search holds no relative date.
Predicate QVTSmartAccountDatePredicateEditorRowTemplate::constantPredicateFromVariablePredicate(
    const Predicate &predicate, PredicateOperator operatorType)
{
    if (predicate.kind() != Predicate::Kind::Comparison
        || predicate.rightExpression().type() != Expression::Type::Variable)
        return Predicate();
    return Predicate::comparison(predicate.leftExpression(),
                                 Expression::constant(predicate.rightExpression().variable()), operatorType,
                                 predicate.comparisonModifier(), predicate.options());
}

// Gives the search to store for what the row shows. "within Last 2 Weeks" arrives as >
// "LAST_2_WEEKS" and leaves as >= $LAST_2_WEEKS; "before" arrives as <= and leaves as <. The
// search thus keeps the name of the period and not a date fixed while editing.
Predicate QVTSmartAccountDatePredicateEditorRowTemplate::predicateWithSubpredicates(
    const QVTMRuleEditorRowValues &values, const QList<Predicate> &subpredicates) const
{
    const Predicate shown = QVTSmartAccountPredicateEditorRowTemplate::predicateWithSubpredicates(values, subpredicates);
    if (shown.kind() != Predicate::Kind::Comparison)
        return shown;
    const PredicateOperator row = shown.operatorType();
    // Operators other than > and == all end up as <.
    const PredicateOperator stored = row == PredicateOperator::GreaterThan || row == PredicateOperator::EqualTo
                                         ? PredicateOperator::GreaterThanOrEqualTo
                                         : PredicateOperator::LessThan;
    return variablePredicateFromConstantPredicate(shown, stored);
}

// Undoes predicateWithSubpredicates so that a saved search selects the right items: >= $LAST_MONTH
// becomes > "LAST_MONTH" and shows as "within", and < becomes <= and shows as "before". The two
// mappings must change together, or a search would change its meaning by being opened and read
// back.
QVTMRuleEditorRowValues QVTSmartAccountDatePredicateEditorRowTemplate::valuesForPredicate(
    const Predicate &predicate) const
{
    if (predicate.kind() == Predicate::Kind::Comparison) {
        const PredicateOperator stored = predicate.operatorType();
        // An == with a variable is shown as "within" too.
        const PredicateOperator shown =
            stored == PredicateOperator::GreaterThanOrEqualTo || stored == PredicateOperator::EqualTo
                ? PredicateOperator::GreaterThan
                : PredicateOperator::LessThanOrEqualTo;
        const Predicate constant = constantPredicateFromVariablePredicate(predicate, shown);
        if (!constant.isNull())
            return QVTSmartAccountPredicateEditorRowTemplate::valuesForPredicate(constant);
    }
    // Reached by predicates without a variable on the right, which go to the base unchanged.
    return QVTSmartAccountPredicateEditorRowTemplate::valuesForPredicate(predicate);
}

// The row lists its variables as constants and uses other operators than the stored search, so the
// base may find no match. A variable compared with transaction.date is therefore accepted here,
// whatever its name or operator.
double QVTSmartAccountDatePredicateEditorRowTemplate::matchForPredicate(const Predicate &predicate) const
{
    const double match = QVTSmartAccountPredicateEditorRowTemplate::matchForPredicate(predicate);
    if (match > 0.0)
        return match;
    if (predicate.kind() == Predicate::Kind::Comparison
        && predicate.leftExpression().type() == Expression::Type::KeyPath
        && predicate.leftExpression().keyPath() == QLatin1String("transaction.date")
        && predicate.rightExpression().type() == Expression::Type::Variable)
        return 1.0;
    return 0.0;
}

// The order here is the order in the pop-up. A name added here also needs an entry in
// titleForDateSubstitutionVariable, or it shows untranslated.
const QStringList &qvtSmartAccountDateVariables()
{
    static const QStringList variables = {QStringLiteral("MONTH_TO_DATE"), QStringLiteral("LAST_MONTH"),
                                          QStringLiteral("LAST_4_WEEKS"), QStringLiteral("LAST_2_WEEKS"),
                                          QStringLiteral("LAST_1_WEEK")};
    return variables;
}

// The row sets

namespace {

using Template = QVTSmartAccountPredicateEditorRowTemplate;

const QList<PredicateOperator> kEqualOrNot = {PredicateOperator::EqualTo, PredicateOperator::NotEqualTo};

QList<Expression> keyPaths(const char *keyPath)
{
    return {Expression::keyPath(QString::fromLatin1(keyPath))};
}

// Keeps the order of the objects, so they have to be sorted beforehand; retitle later pairs items
// and constants by position.
template <typename Object>
QList<Expression> idConstants(const QList<Object *> &objects)
{
    QList<Expression> constants;
    constants.reserve(objects.size());
    for (const Object *object : objects)
        constants.append(Expression::constant(object->uniqueID()));
    return constants;
}

// Compares by the rules of the user's locale. The sort is stable, so objects with the same name
// stay in the package's order.
template <typename Object>
void sortByName(QList<Object *> &objects)
{
    std::stable_sort(objects.begin(), objects.end(), [](const Object *a, const Object *b) {
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    });
}

// Makes an "is / is not" row over a list of ids. The key path is passed both as the left
// expression and as text, because titlePopups compares the two to find the item to show as
// displayName. The ids are still raw titles on return, so the caller follows with one of the
// update methods.
std::shared_ptr<Template> idRow(QList<Expression> ids, ComparisonModifier modifier, const char *displayName,
                                const char *keyPath)
{
    return std::make_shared<Template>(keyPaths(keyPath), std::move(ids), modifier, kEqualOrNot, 0,
                                      qvtEditorText(displayName), QString::fromLatin1(keyPath));
}

// Rows without a key path on the left give a null string, which equals none of the paths it is
// compared with.
QString lastKeyPath(const QVTMRuleEditorRowTemplate &rowTemplate)
{
    const QList<Expression> &left = rowTemplate.leftExpressions();
    if (left.isEmpty() || left.last().type() != Expression::Type::KeyPath)
        return QString();
    return left.last().keyPath();
}

} // namespace

// The rows that need no document: the And, Or and Not group, then payee, memo, amount and exact
// date. The amount and date rows get their format and default values later, in
// qvtSmartAccountRowTemplatesForPredicateEditor.
QVTRowTemplateList qvtSmartAccountWindowRowTemplates()
{
    using mirvo::CompoundType;
    const auto text = QVTMRuleEditorRowTemplate::RightKind::Text;
    const auto number = QVTMRuleEditorRowTemplate::RightKind::Number;
    const auto date = QVTMRuleEditorRowTemplate::RightKind::Date;
    // With both options "cafe" also finds "Café".
    const quint32 caseAndDiacritics = mirvo::CaseInsensitiveComparison | mirvo::DiacriticInsensitiveComparison;
    const QList<PredicateOperator> textOperators = {PredicateOperator::Contains, PredicateOperator::BeginsWith,
                                                    PredicateOperator::EndsWith, PredicateOperator::EqualTo};
    const QList<PredicateOperator> numberOperators = {
        PredicateOperator::EqualTo,  PredicateOperator::NotEqualTo,        PredicateOperator::LessThan,
        PredicateOperator::GreaterThan, PredicateOperator::LessThanOrEqualTo, PredicateOperator::GreaterThanOrEqualTo};
    return {
        std::make_shared<QVTMRuleEditorRowTemplate>(
            QList<CompoundType>{CompoundType::And, CompoundType::Or, CompoundType::Not}),
        std::make_shared<Template>(keyPaths("transaction.title"), text, ComparisonModifier::Direct, textOperators,
                                   caseAndDiacritics, qvtEditorText("Payee"), QStringLiteral("transaction.title")),
        std::make_shared<Template>(keyPaths("memo"), text, ComparisonModifier::Direct, textOperators,
                                   caseAndDiacritics, qvtEditorText("Memo"), QStringLiteral("memo")),
        std::make_shared<Template>(keyPaths("accountAmount"), number, ComparisonModifier::Direct, numberOperators, 0,
                                   qvtEditorText("Amount"), QStringLiteral("accountAmount")),
        std::make_shared<Template>(keyPaths("transaction.date"), date, ComparisonModifier::Direct,
                                   QList<PredicateOperator>{PredicateOperator::GreaterThanOrEqualTo,
                                                            PredicateOperator::LessThan},
                                   0, qvtEditorText("Exact Date"), QStringLiteral("transaction.date")),
    };
}

// Does two things: returns new rows built from the package, and changes the amount and exact date
// rows the editor already holds. A null package gives an empty list and leaves the editor's rows
// untouched; a null editor skips the second part.
QVTRowTemplateList qvtSmartAccountRowTemplatesForPredicateEditor(QVTMRuleEditor *predicateEditor,
                                                                 QVTAccountsPackage *package, bool includeHidden)
{
    QVTRowTemplateList rows;
    if (!package)
        return rows;

    // Category: the destination accounts that are categories, in tree order.
    QList<QVTCategory *> categories;
    const QList<QVTAccount *> destinations =
        includeHidden ? package->orderedAllDestinationAccounts() : package->orderedActiveDestinationAccounts();
    for (QVTAccount *account : destinations) {
        if (account->accountRole() != 2)
            continue;
        // An account needs both the role tested above and the category type. Unless hidden ones
        // are wanted, isHidden is tested here as well, even though the list was already the active
        // one.
        if (auto *category = dynamic_cast<QVTCategory *>(account); category && (includeHidden || !category->isHidden()))
            categories.append(category);
    }
    // Without categories the row is left out, so the user is not offered a pop-up with nothing to
    // choose. Accounts and securities are handled the same way.
    if (!categories.isEmpty()) {
        // A transaction can have several line items, so the comparison needs a modifier. ANY fits
        // "is"; conditions saved with ALL for "is not" get back to this row through
        // matchForPredicate.
        auto row = idRow(idConstants(categories), ComparisonModifier::Any, "Category",
                         "transaction.lineItems.account.uniqueID");
        row->updateCategoryNamesAtPopupIndex(2, package);
        rows.append(row);
    }

    QList<QVTPrimaryAccount *> accounts =
        includeHidden ? package->orderedAllSourceAccounts() : package->orderedActiveSourceAccounts();
    // Sorted before the ids are taken, since the order of the constants is the order in the
    // pop-up. The categories above are not sorted by name, which would break up the tree.
    sortByName(accounts);
    if (!accounts.isEmpty()) {
        auto row = idRow(idConstants(accounts), ComparisonModifier::Direct, "Account", "account.uniqueID");
        row->updatePrimaryAccountNamesAtPopupIndex(2, package);
        rows.append(row);
    }

    // Hidden securities are never offered.
    QList<QVTSecurity *> securities = package->orderedActiveSecurities();
    sortByName(securities);
    if (!securities.isEmpty()) {
        auto row = idRow(idConstants(securities), ComparisonModifier::Direct, "Security", "security.uniqueID");
        row->updateSecurityNamesAtPopupIndex(2, package);
        rows.append(row);
    }

    QList<QVTTransactionType *> types =
        QVTTransactionType::transactionTypesMatchingPredicate(Predicate(), package->managedObjectContext());
    // Sorted by the localized name, because that is the title shown; sortByName would go by
    // name().
    std::stable_sort(types.begin(), types.end(), [](const QVTTransactionType *a, const QVTTransactionType *b) {
        return QString::localeAwareCompare(a->localizedName(), b->localizedName()) < 0;
    });
    QList<Expression> identifiers;
    for (const QVTTransactionType *type : types)
        identifiers.append(Expression::constant(type->identifier()));
    // Added even when there are no types, unlike the rows above.
    auto typeRow = idRow(identifiers, ComparisonModifier::Direct, "Type", "transaction.transactionType.name");
    typeRow->updateTransactionTypeNamesAtPopupIndex(2, package);
    rows.append(typeRow);

    // Passed as constants because the pop-up lists constants; the date template swaps them for
    // variables when the row is read.
    QList<Expression> variables;
    for (const QString &variable : qvtSmartAccountDateVariables())
        variables.append(Expression::constant(variable));
    // Shares its key path with the Exact Date row. The two are told apart by the right side: a
    // variable belongs here, a date there.
    rows.append(std::make_shared<QVTSmartAccountDatePredicateEditorRowTemplate>(
        keyPaths("transaction.date"), variables, ComparisonModifier::Direct,
        QList<PredicateOperator>{PredicateOperator::GreaterThan, PredicateOperator::LessThanOrEqualTo}, 0, QString(),
        qvtEditorText("Date"), QStringLiteral("transaction.date")));

    // The rows the window laid out itself: amounts in the user's format,
    // dates from the start of today.
    if (predicateEditor) {
        // The templates are shared with the editor, so these settings reach its own rows without
        // being returned.
        for (const auto &rowTemplate : predicateEditor->rowTemplates()) {
            const QString keyPath = lastKeyPath(*rowTemplate);
            if ((keyPath == QLatin1String("amount") || keyPath == QLatin1String("accountAmount"))
                && rowTemplate->rightKind() == QVTMRuleEditorRowTemplate::RightKind::Number) {
                auto formatter = std::make_shared<QVTFNumberFormatter>();
                formatter->setNumberStyle(mirvo::NumberFormatter::Style::Currency);
                formatter->setCurrencySymbol(QString());
                formatter->setGeneratesDecimalNumbers(true);
                rowTemplate->setNumberFormatter(formatter);
                rowTemplate->setFieldWidthIncrease(70);
                rowTemplate->setDefaultValue(QVariant::fromValue(mirvo::Decimal(0)));
            } else if (keyPath == QLatin1String("transaction.date")
                       && rowTemplate->rightKind() == QVTMRuleEditorRowTemplate::RightKind::Date) {
                // The current moment is taken in UTC, but the day's start follows the package's
                // calendar. The value is worked out once, when the rows are built.
                rowTemplate->setDefaultValue(dateByRoundingDownDate(
                    package->packageCalendar(), QDateTime::currentDateTimeUtc(), QVTFCalendarIntervalDay));
            }
        }
    }
    return rows;
}

// Adds to what the editor holds, so it is to be called once after the window's rows are set; a
// second call would add the document's rows again. The editor must not be null here.
void qvtAppendDocumentRowTemplates(QVTMRuleEditor *predicateEditor, QVTAccountsPackage *package)
{
    QVTRowTemplateList rows = predicateEditor->rowTemplates();
    // The null test comes first because a package is needed to ask for the setting; without one,
    // no rows are added.
    rows += qvtSmartAccountRowTemplatesForPredicateEditor(predicateEditor, package,
                                                          package && package->smartAccountUseHiddenAccounts());
    // The whole list is set again, with the window's rows still in front.
    predicateEditor->setRowTemplates(rows);
}
