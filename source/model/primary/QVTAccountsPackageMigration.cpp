/*
 * Brings a document converted from an older model into the shape the current one needs and reports
 * what it changed or could not settle as a list of issues. The main pass runs in a fixed order:
 * stranded line items and loops of parents go first, because later steps walk transactions and the
 * account tree. Currencies, loans, templates and securities follow, then accounts with their
 * transactions and line items, then categories, smart accounts, budgets and a look at the
 * holdings. The repairs are made in the package's own context, and the pass does not save them at
 * its end. Looking up the document's attributes record and filling in missing transaction types
 * can also be called on their own.
 */
#include "primary/QVTAccountsPackageMigration.h"

#include "base/QVTFCalendarInterval.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "loans/QVTLoanDetails.h"
#include "loans/QVTLoanFeaturePackage.h"
#include "locale/DateFormatter.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "portfolio/QVTPortfolioSecurityItem.h"
#include "portfolio/QVTSecurityLot.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageFixupDatabase.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "predicate/KeyValueCoding.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/UndoManager.h"
#include "runloop/ThreadCalls.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <mutex>

using namespace mirvo;

namespace {

// The English text is itself the key of the translation, so a changed wording here needs the same
// change in the translations.
QString tr(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

QVTMigrationIssue change(const QString &message)
{
    return QVTMigrationIssue(QVTMigrationIssue::Change, message);
}

QVTMigrationIssue warning(const QString &message)
{
    return QVTMigrationIssue(QVTMigrationIssue::Warning, message);
}

QString shortDate(const QDateTime &date)
{
    DateFormatter formatter;
    formatter.setDateStyle(DateFormatter::Style::Short);
    formatter.setTimeStyle(DateFormatter::Style::None);
    return formatter.format(date);
}

// -- currencies -------------------------------------------------------------------

// The first of the value, "value 1", "value 2"... that the check accepts;
// an empty value starts from "Untitled".
template <typename Check>
QString acceptedValue(const QString &value, Check check)
{
    const QString base = value.trimmed().isEmpty() ? tr("Untitled") : value;
    // The check gets the candidate by reference, so the value returned is the candidate as the
    // check left it.
    QVariant candidate = base;
    // The base itself is tried before any number: if "Euro" and "Euro 1" are refused, the result
    // is "Euro 2". Only an accepted value ends the loop, so the check has to accept some value of
    // the series.
    for (int n = 1; !check(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(base).arg(n);
    return candidate.toString();
}

QVTMigrationIssues fixupCurrency(QVTCurrency *currency)
{
    QVTMigrationIssues issues;
    Error ignored;
    // A copy is validated, so the check cannot alter the currency itself.
    QVariant name = currency->name();
    if (!currency->validateName(name, &ignored)) {
        const QString fixed = acceptedValue(currency->name(), [&](QVariant &v) { Error e; return currency->validateName(v, &e); });
        // Written before the new name is set, because the message quotes the old one. A changed
        // code is reported as a warning further down, a changed name only as a change.
        issues.append(change(tr("Duplicate currency names. Currency named \"%1\" changed to \"%2\".").arg(currency->name(), fixed)));
        currency->setName(fixed);
    }
    QVariant code = currency->code();
    if (!currency->validateCode(code, &ignored)) {
        const QString fixed = acceptedValue(currency->code(), [&](QVariant &v) { Error e; return currency->validateCode(v, &e); });
        issues.append(warning(tr("Duplicate currency codes. Currency with code \"%1\" changed to \"%2\".").arg(currency->code(), fixed)));
        currency->setCode(fixed);
    }
    return issues;
}

// -- loans and schedules -------------------------------------------------------------

QVTMigrationIssues fixupLoan(QVTAccountsPackage *package, QVTLoanDetails *loan)
{
    // A loan without an account is deleted and only logged; the returned list is empty, so the
    // user is told nothing about it.
    QVTPrimaryAccount *account = loan->account();
    if (!account) {
        qCInfo(qvtfLogCategory) << "deleting stranded loan";
        package->managedObjectContext()->deleteObject(loan);
        return {};
    }
    QVTMigrationIssues issues;
    if (loan->variableRateLoan())
        issues.append(warning(tr("The variable interest rate for your loan to \"%1\" should be updated.").arg(loan->lenderName())));
    // Links the loan to the schedule that pays it, recognised by a template line on the loan's
    // account. That line is set to a variable amount, and the loan stores the ids of the template
    // and of the schedule.
    if (QVTTransactionTemplateFeaturePackage *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package))
        for (QVTScheduleMatchTemplate *schedule : templates->orderedScheduledMatchTemplates()) {
            QVTTransactionTemplate *templ = schedule->transactionTemplate();
            if (!templ)
                continue;
            for (QVTLineItemTemplate *line : templ->orderedLineItems())
                if (line->account() == account) {
                    line->setVariableAmount(true);
                    loan->setTransactionTemplateID(templ->stringValue(QStringLiteral("uniqueID")));
                    loan->setScheduleMatchTemplateID(schedule->stringValue(QStringLiteral("uniqueID")));
                    // Leaves only the loop over the lines. If several schedules pay into the
                    // account, each gets its variable line and the loan ends up with the ids of
                    // the last one.
                    break;
                }
        }
    return issues;
}

QVTMigrationIssues fixupSchedule(QVTScheduleMatchTemplate *schedule)
{
    // Each row holds what an old interval code turns into, with the code as the index. The table
    // therefore has to keep its order and one row for each code from 0 to 8.
    struct Row
    {
        qint64 interval;
        qint64 multiplier; // 0: unchanged
    };
    static const Row rows[] = {{2, 0}, {0, 0}, {0, 2}, {2, 0}, {0, 4}, {3, 0}, {2, 6}, {4, 0}, {2, 2}};
    // A missing code reads as -1 and, like one above 8, leaves the schedule untouched; the test
    // also keeps the index inside the table.
    const qint64 code = schedule->integerValue(QStringLiteral("repeatInterval")).value_or(-1);
    if (code < 0 || code > 8)
        return {};
    // Code 4 becomes interval 0 with multiplier 4, code 3 becomes interval 2 with its multiplier
    // unchanged. The new numbers lie in the same range as the old ones, so this must run once per
    // document: a second run would take that new 0 for the old code 0 and limit the schedule to
    // one posting.
    schedule->setIntegerValue(QStringLiteral("repeatInterval"), rows[code].interval);
    if (rows[code].multiplier)
        schedule->setIntegerValue(QStringLiteral("repeatMultiplier"), rows[code].multiplier);
    // Only the old code 0 meant a single posting, which the new model expresses as a count of 1
    // without unlimited repetition. The other codes are done and report nothing.
    if (code != 0)
        return {};
    schedule->setIntegerValue(QStringLiteral("numberOfPosts"), 1);
    schedule->setBoolValue(QStringLiteral("unlimitedRepeat"), false);
    const QString title = schedule->transactionTemplate() ? schedule->transactionTemplate()->title() : QString();
    return {change(tr("Scheduled transaction \"%1\" repeat option was once, changed number of times it repeats to 1.").arg(title))};
}

// -- criteria -------------------------------------------------------------------------

using ComparisonRewrite = std::function<Predicate(const Predicate &)>;

// Hands the callback a lone comparison, or the direct comparisons of a compound one by one. A null
// predicate from the callback drops that comparison while the rest of the compound keeps its type.
// For a lone comparison the null is the result, which the callers take as criteria that could not
// be carried over.
Predicate rewritten(const Predicate &predicate, const ComparisonRewrite &comparison)
{
    switch (predicate.kind()) {
    case Predicate::Kind::Comparison:
        return comparison(predicate);
    case Predicate::Kind::Compound: {
        QList<Predicate> kept;
        for (const Predicate &sub : predicate.subpredicates())
            if (sub.kind() == Predicate::Kind::Comparison)
                if (Predicate fixed = comparison(sub); !fixed.isNull())
                    kept.append(fixed);
        return Predicate::compound(predicate.compoundType(), kept);
    }
    default:
        return predicate;
    }
}

// Swaps the left side for a new key path. The right side, the operator and the modifier stay those
// of the comparison unless they are given, and its options are carried over in either case.
Predicate withKeyPath(const Predicate &comparison, const QString &keyPath, const std::optional<QVariant> &right = std::nullopt,
                      std::optional<PredicateOperator> op = std::nullopt, std::optional<ComparisonModifier> modifier = std::nullopt)
{
    return Predicate::comparison(Expression::keyPath(keyPath), right ? Expression::constant(*right) : comparison.rightExpression(),
                                 op.value_or(comparison.operatorType()), modifier.value_or(comparison.comparisonModifier()),
                                 comparison.options());
}

QString rightText(const Predicate &comparison)
{
    return comparison.rightExpression().constantValue().toString();
}

} // namespace

// Turns the field names of older import rules into key paths of the current model, so that a rule
// can be evaluated on a line item. Names of accounts and types are replaced by identifiers, so
// renaming the account later does not break the rule. A comparison with a key that is not listed
// comes back unchanged.
Predicate qvtFixedUpImportRulePredicate(QVTAccountsPackage *package, const Predicate &predicate)
{
    return rewritten(predicate, [package](const Predicate &c) -> Predicate {
        const QString key = c.leftExpression().keyPath();
        if (key == QLatin1String("accountName") || key == QLatin1String("Account")) {
            QVTPrimaryAccount *account = package->primaryAccountForName(rightText(c));
            // No account of that name means that there is nothing to compare with, so the
            // comparison is dropped.
            if (!account)
                return {};
            return withKeyPath(c, QStringLiteral("account.uniqueID"), QVariant(account->stringValue(QStringLiteral("uniqueID"))));
        }
        // Only the path changes: payee contains "shop" becomes transaction.title contains "shop",
        // with the same operator and options.
        if (key == QLatin1String("payee"))
            return withKeyPath(c, QStringLiteral("transaction.title"));
        if (key == QLatin1String("memo"))
            return withKeyPath(c, QStringLiteral("transaction.note"));
        if (key == QLatin1String("amount"))
            return withKeyPath(c, QStringLiteral("accountAmount"));
        // The rule keeps the type's id: its shown name changes with the
        // interface's language, and a rule would then match nothing.
        if (key == QLatin1String("Type") || key == QLatin1String("typeName") || key == QLatin1String("transactionTypeName")) {
            if (QVTTransactionType *type = QVTTransactionType::transactionTypeNamed(rightText(c), package->managedObjectContext()))
                return withKeyPath(c, QStringLiteral("transaction.transactionType.name"), QVariant(type->identifier()));
            // A text that names no type, such as part of a name, is still compared, now with the
            // name as it is shown.
            return withKeyPath(c, QStringLiteral("transaction.transactionType.localizedName"));
        }
        return c;
    });
}

// The same translation for the search criteria of smart accounts, whose older fields also covered
// categories and relative dates. An unknown category or account drops its comparison, and if
// nothing usable is left the caller deletes the smart account.
Predicate qvtFixedUpSmartAccountPredicate(QVTAccountsPackage *package, const Predicate &predicate)
{
    return rewritten(predicate, [package](const Predicate &c) -> Predicate {
        const QString key = c.leftExpression().keyPath();
        if (key == QLatin1String("Category")) {
            QVTCategory *category = package->categoryForFullName(rightText(c));
            if (!category)
                return {};
            // The path runs through all the line items of the transaction, so the comparison needs
            // the ANY modifier: one line item in the category is enough for a match.
            return withKeyPath(c, QStringLiteral("transaction.lineItems.account.uniqueID"),
                               QVariant(category->stringValue(QStringLiteral("uniqueID"))), std::nullopt, ComparisonModifier::Any);
        }
        if (key == QLatin1String("Account")) {
            QVTPrimaryAccount *account = package->primaryAccountForName(rightText(c));
            if (!account)
                return {};
            return withKeyPath(c, QStringLiteral("account.uniqueID"), QVariant(account->stringValue(QStringLiteral("uniqueID"))));
        }
        if (key == QLatin1String("Type")) {
            QVTTransactionType *type = QVTTransactionType::transactionTypeNamed(rightText(c), package->managedObjectContext());
            // A known type is compared by its stored name. An unknown one keeps the text it had,
            // so the comparison stays in the criteria.
            return type ? withKeyPath(c, QStringLiteral("transaction.transactionType.name"), QVariant(type->name()))
                        : withKeyPath(c, QStringLiteral("transaction.transactionType.name"));
        }
        if (key == QLatin1String("Date")) {
            // Relative dates were stored as the words shown on screen, so both the English words
            // and their translation are tried. "In the Last Week" turns into transaction.date >=
            // $LAST_1_WEEK, a variable that gets its value when the criteria are evaluated.
            static const std::pair<const char *, const char *> words[] = {{"Month to Date", "MONTH_TO_DATE"},
                                                                         {"In the Last Month", "LAST_MONTH"},
                                                                         {"In the Last 2 Weeks", "LAST_2_WEEKS"},
                                                                         {"In the Last Week", "LAST_1_WEEK"}};
            const QString value = rightText(c);
            for (const auto &[english, variable] : words)
                if (value == QLatin1String(english) || value == tr(english))
                    return Predicate::comparison(Expression::keyPath(QStringLiteral("transaction.date")),
                                                 Expression::variable(QString::fromLatin1(variable)),
                                                 PredicateOperator::GreaterThanOrEqualTo, c.comparisonModifier(), c.options());
            // Other dates keep their value but also get the operator for "on or after", whichever
            // one was stored.
            return withKeyPath(c, QStringLiteral("transaction.date"), std::nullopt, PredicateOperator::GreaterThanOrEqualTo);
        }
        if (key == QLatin1String("amount")) {
            const QVariant value = c.rightExpression().constantValue();
            // Some documents hold the amount as text. It is trimmed and turned into a number, so "
            // 12.50 " compares as 12.50; text that is no number compares as 0. A value of another
            // type is taken over as it is.
            if (value.typeId() == QMetaType::QString) {
                // Read exactly: "100000.01" stays 100000.01.
                const std::optional<Decimal> number = Decimal::fromStringExactly(value.toString().trimmed());
                return withKeyPath(c, QStringLiteral("accountAmount"),
                                   number ? QVariant::fromValue(*number) : QVariant::fromValue(Decimal(0)));
            }
            return withKeyPath(c, QStringLiteral("accountAmount"));
        }
        return c;
    });
}

namespace {

QVTMigrationIssues fixupImportRule(QVTAccountsPackage *package, QVTImportMatchTemplate *rule)
{
    // A rule without criteria is left alone and not reported.
    const Predicate predicate = rule->predicate();
    if (predicate.isNull())
        return {};
    const Predicate fixed = qvtFixedUpImportRulePredicate(package, predicate);
    // Set even when the result is null: the rule then stays in the document without criteria, and
    // the issue below tells the user which one it was.
    rule->setPredicate(fixed);
    if (!fixed.isNull())
        return {};
    const QString title = rule->transactionTemplate() ? rule->transactionTemplate()->title() : QString();
    return {change(tr("Couldn't update smart import rule criteria for \"%1\".").arg(title))};
}

// -- securities -----------------------------------------------------------------------

QList<QVTLineItem *> securityLineItems(QVTSecurity *security)
{
    // Sorted by transaction date, oldest first. fixupSecurity relies on that order when it picks a
    // currency.
    FetchRequest request(QStringLiteral("LineItem"),
                         Predicate::parse(QStringLiteral("security == %@"), {ObjectReference::toVariant(security)}),
                         {SortDescriptor{QStringLiteral("transaction.date"), true}});
    Error ignored;
    QList<QVTLineItem *> lines;
    for (ManagedObject *object : security->managedObjectContext()->executeFetchRequest(request, &ignored))
        lines.append(static_cast<QVTLineItem *>(object));
    return lines;
}

QVTMigrationIssues fixupSecurity(QVTAccountsPackage *package, QVTSecurity *security)
{
    QVTMigrationIssues issues;
    const QList<QVTLineItem *> lines = securityLineItems(security);
    // Shifts the old numbering of types by one, with a missing type counted as 0 and so stored as
    // 1. Nothing marks a security as shifted, so a second run would shift it again.
    security->setIntegerValue(QStringLiteral("type"), security->integerValue(QStringLiteral("type")).value_or(0) + 1);
    security->setIntegerValue(QStringLiteral("riskType"), 2);
    // Names the security in the messages, by its symbol when it has no name.
    const QString label = security->name().isEmpty() ? security->symbol() : security->name();
    for (QVTLineItem *line : lines) {
        QVTAccount *account = line->account();
        // Only an account of role 1 may hold a security. A line item in a category, or in no
        // account at all, loses its reference here, before it could give the security a currency.
        if (!account || account->accountRole() != 1) {
            issues.append(change(tr("Found a non-account line item associated with security \"%1\". We will remove the security from it.").arg(label)));
            line->setSecurity(nullptr);
            continue;
        }
        QVTCurrency *currency = account->currency();
        if (!currency) {
            issues.append(change(tr("Found a line item associated with security \"%1\", but this line item's account had no currency. We will remove the security from it.").arg(label)));
            line->setSecurity(nullptr);
        } else if (!security->currency()) {
            // The oldest usable line item decides: a security first held in a EUR account in 2010
            // and then in a USD account in 2012 becomes EUR, and the line item of 2012 gets the
            // warning below.
            security->setCurrency(currency);
        } else if (security->currency() != currency) {
            issues.append(warning(tr("Security \"%1\" is in use with an account with a different currency. You should a make new security using currency %2.")
                                      .arg(label, currency->name())));
        }
    }
    // Reached without a currency when no line item could give one, as for a security that was
    // never held.
    if (!security->currency())
        security->setCurrency(package->defaultCurrencyCreate(true));
    return issues;
}

void deleteHistoricalPrices(QVTSecurity *security)
{
    ManagedObjectContext *context = security->managedObjectContext();
    Error ignored;
    // Prices refer to their security by its id as text and not through a relationship, so they
    // have to be found by that id.
    const QString id = security->stringValue(QStringLiteral("uniqueID"));
    const FetchRequest request(QStringLiteral("Price"), Predicate::comparison(Expression::keyPath(QStringLiteral("securityID")),
                                                                              Expression::constant(id), PredicateOperator::EqualTo));
    for (ManagedObject *price : context->executeFetchRequest(request, &ignored))
        context->deleteObject(price);
}

// Moves the line items of the other security to the keeper and takes over its name if that is
// longer. The other one is only emptied here; the caller deletes it once its loops are done.
void mergeWithSecurity(QVTSecurity *keeper, QVTSecurity *other)
{
    for (QVTLineItem *line : securityLineItems(other))
        line->setToOne(QStringLiteral("security"), keeper);
    if (other->name().size() > keeper->name().size())
        keeper->setName(other->name());
}

// -- accounts, transactions and line items --------------------------------------------

// The store's own check of an object as its repairs leave it. What it finds
// is the repair log's: a warning naming the object and the fault, and the
// repairs go on with the next object.
void checkValidForStoring(ManagedObject *object, const QString &what, QVTMigrationIssues &issues)
{
    // Changes nothing in the object. A valid one leaves no trace in the issues.
    Error error;
    if (object->validateForUpdate(&error))
        return;
    qCWarning(qvtfLogCategory).noquote() << "this object must be valid for storing:" << what << error.localizedDescription();
    issues.append(warning(tr("%1 could not be repaired: %2").arg(what, error.localizedDescription())));
}

QString accountDescription(const QVTAccount *account, const char *kind)
{
    return tr(kind).arg(account->name());
}

// An account on a loop of parents leaves the loop for the top level.
QVTMigrationIssues fixupParentCycles(ManagedObjectContext *context)
{
    QVTMigrationIssues issues;
    Error ignored;
    // Fetched straight from the table and not through the package's ordered lists, so inactive
    // accounts are covered too.
    for (ManagedObject *object : context->executeFetchRequest(FetchRequest(QStringLiteral("Account")), &ignored)) {
        auto *account = dynamic_cast<QVTAccount *>(object);
        if (!account)
            continue;
        QSet<const QVTAccount *> seen{account};
        for (const QVTAccount *up = account->parentAccount(); up; up = up->parentAccount()) {
            // With A inside B and B inside A, the walk from A meets A again and A moves to the top
            // level. The walk from B then ends at A, so B stays inside A: a loop is cut in one
            // place and the rest of its tree survives.
            if (up == account) {
                account->setParentAccount(nullptr);
                issues.append(change(tr("\"%1\" was placed at the top level: it was inside itself.").arg(account->name())));
                break;
            }
            // Without this an account that hangs below a loop, but is not part of it, would walk
            // round for ever, since it never meets itself.
            if (seen.contains(up))
                break; // a loop above it, which its own members leave
            seen.insert(up);
        }
    }
    return issues;
}

QVTMigrationIssues renamed(QVTAccount *account, const char *message)
{
    const QString name = account->name();
    // A nameless account is called "Untitled" (numbered when that is taken), as a nameless currency is.
    const QString valid = account->validNameForBaseName(name.trimmed().isEmpty() ? tr("Untitled") : name);
    // Compared with the name as stored, so a blank name counts as changed and is reported.
    if (valid == name)
        return {};
    account->setName(valid);
    return {change(tr(message).arg(valid, name))};
}

bool canHoldSecurities(const QVTAccount *account)
{
    return account && account->supportsSecurityLineItems();
}

// A sibling's security data moved into a transaction of its own in an
// account that can hold it; the sibling keeps its amount, nothing else.
QVTLineItem *fixedUpLineItemByCreatingSecurityLineItemInAccount(QVTAccount *account, QVTLineItem *sibling)
{
    QVTLineItem *made = nullptr;
    // Role 1 is what makes the cast below valid. In any other account nothing is made and the
    // result stays null.
    if (account && account->accountRole() == 1 && account->supportsSecurityLineItems()) {
        QVTTransaction *from = sibling->transaction();
        // The new transaction gets the date of the old one, or now if the line item has none, and
        // its line item is what comes back.
        made = static_cast<QVTPrimaryAccount *>(account)->insertNewTransaction(from ? from->date() : QDateTime::currentDateTimeUtc());
        if (made) {
            // All that belongs to the holding is copied while the sibling still has it; the
            // clearing further down would otherwise leave nothing to copy.
            made->setToOne(QStringLiteral("security"), sibling->security());
            made->setDecimalValue(QStringLiteral("shares"), sibling->securityShares());
            made->setDecimalValue(QStringLiteral("commission"), sibling->decimalValue(QStringLiteral("commission")));
            made->setDecimalValue(QStringLiteral("price"), sibling->securityPricePerShare());
            made->setMemo(sibling->memo());
            made->setBoolValue(QStringLiteral("cleared"), sibling->boolValue(QStringLiteral("cleared")).value_or(false));
            made->setToOne(QStringLiteral("statement"), sibling->toOne(QStringLiteral("statement")));
            made->setIntegerValue(QStringLiteral("securityDistribution"), sibling->integerValue(QStringLiteral("securityDistribution")));
            if (made->transaction() && from)
                made->transaction()->setTransactionType(from->transactionType());
        }
    }
    // Done whether or not a new line item was made. The sibling also loses its account, statement
    // and cleared mark, so it stays behind as an uncategorized amount that keeps the old
    // transaction in balance.
    for (const char *key : {"shares", "commission", "price"})
        sibling->setDecimalValue(QString::fromLatin1(key), std::nullopt);
    sibling->setToOne(QStringLiteral("security"), nullptr);
    sibling->setToOne(QStringLiteral("account"), nullptr);
    sibling->setToOne(QStringLiteral("statement"), nullptr);
    sibling->setBoolValue(QStringLiteral("cleared"), false);
    return made;
}

// Every other line item of the transaction with security data moved out;
// the new line items get the distribution, and with a sign their
// transaction the type of a purchase or sale.
void moveSiblingsWithSecurityData(QVTAccountsPackage *package, QVTLineItem *line, qint64 distribution, bool typeBySign)
{
    QVTTransaction *transaction = line->transaction();
    if (!transaction)
        return;
    for (QVTLineItem *sibling : transaction->orderedLineItems()) {
        // The line item being repaired keeps its security data; only the others give theirs up.
        if (sibling == line || !sibling->hasSecurityData())
            continue;
        QVTLineItem *made = fixedUpLineItemByCreatingSecurityLineItemInAccount(sibling->account(), sibling);
        if (!made)
            continue;
        // Replaces the distribution that was just copied from the sibling.
        made->setIntegerValue(QStringLiteral("securityDistribution"), distribution);
        const std::optional<Decimal> shares = made->securityShares();
        // 5 shares make the new transaction a "Buy", -5 a "Sell". With no shares or 0 there is no
        // direction to read, and the type copied from the old transaction stays.
        if (typeBySign && shares && !shares->isNaN() && !shares->isZero() && made->transaction())
            made->transaction()->setTransactionType(
                package->transactionTypeForIdentifier(*shares > Decimal(0) ? QStringLiteral("Buy") : QStringLiteral("Sell")));
    }
}

// Repairs one line item in six steps whose order matters: the first three settle whether it may
// hold a security at all, and the rate, the income and the amounts after them depend on that
// answer. It expects a transaction that is being edited, as fixupTransaction provides.
QVTMigrationIssues fixupLineItem(QVTAccountsPackage *package, QVTLineItem *line)
{
    QVTMigrationIssues issues;
    QVTTransaction *transaction = line->transaction();
    // The words for the messages are gathered first, while the line item still has its account and
    // transaction as the user knows them.
    const QString payee = transaction && !transaction->title().isEmpty() ? transaction->title() : tr("no payee");
    const QString accountName = line->account() ? line->account()->fullName() : tr("no category");
    const QString date = transaction ? shortDate(transaction->date()) : QString();
    const std::optional<Decimal> shares = line->securityShares();
    const bool hasShares = shares && !shares->isNaN();

    // 1. Share moves become purchases and sales.
    if (transaction && transaction->transactionType() && transaction->transactionType()->identifier() == QLatin1String("Move Shares")
        && hasShares && line->security()) {
        line->setSecurityDistribution(2);
        // -10 shares become a "Sell", 10 a "Buy". A move of 0 shares keeps its type but still gets
        // the distribution.
        if (!shares->isZero())
            transaction->setTransactionType(
                package->transactionTypeForIdentifier(*shares < Decimal(0) ? QStringLiteral("Sell") : QStringLiteral("Buy")));
        // Asked after the distribution is set. If the line item still cannot vary its security
        // amount, the siblings that carry security data are moved out to make room.
        if (!line->canVarySecurityAmount())
            moveSiblingsWithSecurityData(package, line, 2, true);
    }
    // 2. Security data that cannot stay beside its siblings'.
    if (line->hasSecurityData() && !line->canVarySecurityAmount())
        moveSiblingsWithSecurityData(package, line, 1, false);
    // 3. Security info that does not validate goes.
    Error invalid;
    if (line->security() && !line->validateSecurityInfo(&invalid)) {
        issues.append(warning(tr("Security info deleted from transaction \"%1\" on %2  in account/category \"%3\". Security line items have to be in an investment account.")
                                  .arg(payee, date, accountName)));
        line->setToOne(QStringLiteral("security"), nullptr);
        line->setDecimalValue(QStringLiteral("shares"), std::nullopt);
        line->setDecimalValue(QStringLiteral("commission"), std::nullopt);
    }
    // 4. An exchange rate where none can be.
    const std::optional<Decimal> rate = line->exchangeRate();
    // A rate of 1 needs no repair, and one that is not a number is left to the last step.
    if (!line->canVaryExchangeRate() && rate && !rate->isNaN() && *rate != Decimal(1)) {
        issues.append(change(tr("Exchange rate changed to 1 (was %1) for \"%2\" on %3 in account/category \"%4\".")
                                 .arg(rate->toString(), payee, date, accountName)));
        // The old rate is kept in the memo, since the amounts no longer show it once the rate is
        // 1.
        line->setMemo(line->memo() + tr("old ex. rate was %1").arg(rate->toString()));
        // At a rate of 1 both amounts must be equal, so one of them has to give way. With 120 in
        // the transaction, a rate of 0.5 and 60 in the account, an account of role 1 keeps its 60,
        // so its balance does not move; a category keeps the 120.
        if (line->account() && line->account()->accountRole() == 1)
            line->setTransactionAmount(std::nullopt, Decimal(1), line->accountAmount());
        else
            line->setTransactionAmount(line->transactionAmount(), Decimal(1), std::nullopt);
    }
    // 5. Security income as the current model keeps it.
    QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    if (type && type->securityIncomeType() != 0 && line->canVarySecurityAmount()) {
        // Read again, because the third step may have removed the shares since the start.
        const std::optional<Decimal> now = line->securityShares();
        if (!now || now->isNaN() || now->isZero()) {
            // Without shares the income was paid out, so it is the amount of the transaction. With
            // shares it was put into the security, and the income is the security amount with its
            // sign turned: -50 spent on shares is an income of 50.
            line->setSecurityIncome(line->transactionAmount());
            line->setSecurityDistribution(1);
        } else {
            line->setSecurityIncome(line->securityAmount().negated());
            line->setSecurityDistribution(3);
        }
    }
    // 6. The amounts as one valid triple. The stored amount is the amount in
    // the transaction's currency; the account's amount follows from the rate.
    const bool missing = !line->decimalValue(QStringLiteral("amount")) || !line->exchangeRate();
    std::optional<Decimal> amount = line->transactionAmount();
    std::optional<Decimal> exchange = line->exchangeRate();
    std::optional<Decimal> account = line->accountAmount();
    Error refused;
    if (line->validateTransactionAmount(&amount, &exchange, &account, &refused)) {
        if (missing)
            line->setTransactionAmount(amount, exchange, account);
    } else if (line->canVarySecurityAmount()) {
        // With a security all three values are left open, so the line item works them out from its
        // shares and price.
        line->setTransactionAmount(std::nullopt, std::nullopt, std::nullopt);
    } else if (line->canVaryExchangeRate() && exchange && exchange->isZero()) {
        // A rate of 0 would wipe out the account's amount, so it becomes 1, and the account's
        // amount follows from the transaction's.
        line->setTransactionAmount(line->transactionAmount(), Decimal(1), std::nullopt);
    } else if (line->canVaryExchangeRate() && exchange && *exchange < Decimal(0)) {
        // Only the sign of the rate is wrong here: -1.25 becomes 1.25, and the account's amount
        // follows anew.
        line->setTransactionAmount(line->transactionAmount(), exchange->negated(), std::nullopt);
    } else if (line->canVaryExchangeRate()) {
        // The rate looks usable but the three do not agree, so both amounts are trusted and the
        // rate is worked out from them.
        line->setTransactionAmount(line->transactionAmount(), std::nullopt, line->accountAmount());
    } else {
        // Nothing of the three may change: the person has to look at it.
        std::optional<Decimal> nowAmount = line->transactionAmount();
        std::optional<Decimal> nowRate = line->exchangeRate();
        std::optional<Decimal> nowAccount = line->accountAmount();
        Error again;
        // Validated once more on values read afresh, since the first validation may have altered
        // its copies. Nothing is changed; the line item is only named in a warning.
        if (!line->validateTransactionAmount(&nowAmount, &nowRate, &nowAccount, &again) && !line->canVarySecurityAmount()) {
            const QString message = tr("Error with transaction on %1 in account %2.").arg(date, accountName);
            qCWarning(qvtfLogCategory).noquote() << message << again.localizedDescription();
            issues.append(warning(message));
        }
    }
    return issues;
}

// Whether the repair below would change anything: most converted
// transactions are sound, and the editing bracket of the repair costs more
// than this look.
bool transactionNeedsRepair(QVTTransaction *transaction)
{
    // These conditions mirror what fixupTransaction and fixupLineItem can repair. A repair added
    // there needs its own condition here, or transactions with just that fault are passed over.
    // Types related to securities go through in any case.
    if ((transaction->transactionType() && transaction->transactionType()->securityRelated() != 0)
        || transaction->stringValue(QStringLiteral("uniqueID")).isEmpty() || !transaction->dateValue(QStringLiteral("creationTime")).isValid()
        || !transaction->currency() || !transaction->date().isValid() || !transaction->isTransactionBalanced())
        return true;
    for (ManagedObject *object : transaction->toMany(QStringLiteral("lineItems"))) {
        auto *line = static_cast<QVTLineItem *>(object);
        // Shares without a security count too, as does a line item without a stored amount, which
        // the last step of its repair fills in.
        if (line->security() || line->decimalValue(QStringLiteral("shares")) || !line->decimalValue(QStringLiteral("amount")))
            return true;
        const std::optional<Decimal> rate = line->exchangeRate();
        if (rate && !rate->isNaN() && *rate != Decimal(1) && !line->canVaryExchangeRate())
            return true;
    }
    return false;
}

QVTMigrationIssues fixupTransaction(QVTAccountsPackage *package, QVTTransaction *transaction)
{
    // A transaction nothing is wrong with is left as it is, unchecked: the
    // store checks what the repairs change, and they change nothing here.
    if (!transactionNeedsRepair(transaction))
        return {};
    QVTMigrationIssues issues;
    // Validates the transaction as the repairs leave it and adds what it finds to the issues.
    // Called as the last step, so its message shows the date after that was repaired.
    const auto checked = [&]() -> QVTMigrationIssues {
        checkValidForStoring(transaction, tr("The transaction on %1 with payee \"%2\"").arg(shortDate(transaction->date()), transaction->title()),
                             issues);
        return issues;
    };
    transaction->markAsCreated();
    transaction->beginEditing();
    // Taken before a balancing line item can be added, so the loop below does not repair that one.
    const QList<QVTLineItem *> lines = transaction->orderedLineItems();
    // The currency comes before the line items, whose rates and amounts are judged against it.
    if (!transaction->currency()) {
        QVTCurrency *currency = nullptr;
        // The first line item with a negative amount is where the money came from, so its
        // account's currency is tried first: -50 from a USD account and 50 into a EUR account make
        // a USD transaction.
        for (QVTLineItem *line : lines)
            if (line->account() && line->account()->currency() && line->transactionAmount() < Decimal(0)) {
                currency = line->account()->currency();
                break;
            }
        // The second choice is an account of role 1. The loop does not stop at the first, so the
        // last such account decides.
        if (!currency)
            for (QVTLineItem *line : lines)
                if (line->account() && line->account()->accountRole() == 1)
                    currency = line->account()->currency();
        if (!currency) {
            // The last choice, and the only one reported, because it is a guess that no account
            // backs.
            currency = package->defaultCurrencyCreate(true);
            issues.append(change(tr("Set transaction's currency to default currency: %1 (%2). None of the transaction's line items had an account with a currency.")
                                     .arg(currency ? currency->name() : QString(), currency ? currency->code() : QString())));
        }
        transaction->setCurrency(currency);
    }
    // Stays true only if every line item is in an account of role 1. An empty transaction is no
    // transfer, hence the start value.
    bool transfer = !lines.isEmpty();
    for (QVTLineItem *line : lines) {
        // In an account that cannot hold securities the security data goes, before the line item's
        // own repair looks at it.
        if (!canHoldSecurities(line->account())) {
            const std::optional<Decimal> shares = line->decimalValue(QStringLiteral("shares"));
            // Worked out before the values are cleared. The user is warned only where real shares
            // are lost; a security with no shares or 0 goes without a word.
            const bool carried = line->security() && shares && !shares->isNaN() && !shares->isZero();
            if (line->security() || line->decimalValue(QStringLiteral("shares")))
                for (const char *key : {"commission", "shares", "price"})
                    line->setDecimalValue(QString::fromLatin1(key), std::nullopt);
            if (line->security())
                line->setToOne(QStringLiteral("security"), nullptr);
            if (carried)
                issues.append(warning(tr("Transaction on %1 with payee \"%2\" had invalid security info. The security info was removed.")
                                          .arg(shortDate(transaction->date()), transaction->title())));
        }
        issues.append(fixupLineItem(package, line));
        // Tested after the line item's repair, which can take an account away.
        transfer = transfer && line->account() && line->account()->accountRole() == 1;
    }
    QVTLineItem *added = nullptr;
    // A transfer has no category to take up a difference, so an extra line item carries it. Other
    // transactions are not given one here.
    if (transfer && !transaction->isTransactionBalanced()) {
        added = transaction->insertNewLineItem();
        issues.append(change(tr("Added split to balance transfer with payee \"%1\".").arg(transaction->title())));
    }
    if (!transaction->date().isValid()) {
        // The creation time is the nearest thing to a lost date; now is used only if that is
        // missing as well.
        QDateTime date = transaction->dateValue(QStringLiteral("creationTime"));
        if (!date.isValid())
            date = QDateTime::currentDateTimeUtc();
        transaction->setDate(date);
        issues.append(change(tr("Date for transaction with payee \"%1\" was set to %2, it was nil.").arg(transaction->title(), shortDate(date))));
    }
    transaction->endEditing();
    // The memo is set after the editing has ended, on the line item that balanced the transfer.
    if (added)
        added->setMemo(tr("Added split to balance a transfer."));
    return checked();
}

QVTMigrationIssues fixupSourceAccount(QVTAccountsPackage *package, QVTPrimaryAccount *account)
{
    QVTMigrationIssues issues;
    account->markAsCreated();
    // A transfer is reached from each of its accounts. On the second visit it has been repaired,
    // so transactionNeedsRepair usually turns it away at little cost.
    const QList<QVTLineItem *> lines = account->orderedLineItems();
    for (QVTLineItem *line : lines) {
        // An earlier account's repairs may have deleted it (its other leg).
        if (line->isDeleted())
            continue;
        if (QVTTransaction *transaction = line->transaction())
            issues.append(fixupTransaction(package, transaction));
        else
            package->managedObjectContext()->deleteObject(line);
    }
    issues.append(renamed(account, "Account name changed to \"%1\" (was \"%2\")"));
    // Given after the line items are done, with the default currency as the source; the issue
    // names it so that the user can correct it.
    if (!account->currency()) {
        QVTCurrency *currency = package->defaultCurrencyCreate(true);
        account->setCurrency(currency);
        issues.append(change(tr("Account \"%1\" was assigned \"%2\" (%3) as a currency.)")
                                 .arg(account->name(), currency ? currency->name() : QString(), currency ? currency->code() : QString())));
    }
    // Asked for after the line items are repaired, because their amounts make up the balance.
    account->setNeedsBalanceRecalcForDate(QDateTime());
    // The last step, so that the name and the currency set above are part of what is validated.
    checkValidForStoring(account, accountDescription(account, "The account \"%1\""), issues);
    return issues;
}

QVTMigrationIssues fixupSmartAccount(QVTAccountsPackage *package, QVTSmartAccount *account)
{
    QVTMigrationIssues issues = renamed(account, "Smart account name changed to \"%1\" (was \"%2\")");
    // The stored total belongs to the old criteria and is cleared before they are replaced.
    account->setDecimalValue(QStringLiteral("totalBalance"), std::nullopt);
    // The stored data is looked at first: without any there are no criteria to carry over, and the
    // account takes the same way as one whose criteria could not be translated.
    const Predicate stored = account->dataValue(QStringLiteral("predicateData")).isEmpty() ? Predicate() : account->lineItemPredicate();
    const Predicate fixed = stored.isNull() ? Predicate() : qvtFixedUpSmartAccountPredicate(package, stored);
    if (!fixed.isNull()) {
        account->setLineItemPredicate(fixed);
        return issues;
    }
    // The message is made while the account still has its name to give.
    issues.append(change(tr("Couldn't update search criteria for smart account \"%1\".  The smart account was deleted.").arg(account->name())));
    Error error;
    if (!package->deleteSmartAccount(account, &error))
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("error deleting smart account %1").arg(error.localizedDescription());
    return issues;
}

bool isDebitAccountType(qint64 type)
{
    // Credit card, liability, loan, line of credit.
    return type == 2 || type == 8 || type == 10 || type == 12;
}

// Works on the latest snapshot for the source accounts and opening balances, and on all snapshots
// for the start date. The sources have to be settled first, because the money they hold is what
// the envelopes are opened with.
QVTMigrationIssues fixupBudget(QVTAccountsPackage *package, QVTBudget *budget)
{
    QVTMigrationIssues issues;
    if (budget->stringValue(QStringLiteral("name")).trimmed().isEmpty())
        budget->setStringValue(QStringLiteral("name"), tr("Untitled"));

    const QList<QVTBudgetSnapshot *> snapshots = budget->orderedBudgetSanpshots();
    if (QVTBudgetSnapshot *snapshot = snapshots.isEmpty() ? nullptr : snapshots.last()) {
        // Envelopes of source accounts are no envelopes: what they name is
        // where the money comes from.
        const QList<QVTPrimaryAccount *> active = package->orderedActiveSourceAccounts();
        // Starts with all active source accounts and takes out those that have an envelope: with
        // accounts A, B and C and an envelope for C, the sources are A and B.
        QList<QVTPrimaryAccount *> sources = active;
        QList<QVTPrimaryAccount *> enveloped;
        for (QVTBudgetItem *item : snapshot->orderedBudgetItems())
            if (QVTAccount *account = item->account(); account && account->accountRole() == 1) {
                auto *primary = static_cast<QVTPrimaryAccount *>(account);
                // Two envelopes can name the same account; it is noted once, as this list may
                // become the list of sources.
                if (!enveloped.contains(primary))
                    enveloped.append(primary);
                sources.removeAll(primary);
            }
        // Every account had an envelope, which would leave the budget without money. Those
        // accounts become the sources instead and their envelopes are deleted. A document with no
        // active account at all does not come here.
        if (sources.isEmpty() && !active.isEmpty()) {
            sources = enveloped;
            int removed = 0;
            for (QVTBudgetItem *item : snapshot->orderedBudgetItems())
                if (item->account() && item->account()->accountRole() == 1) {
                    package->managedObjectContext()->deleteObject(item);
                    ++removed;
                }
            issues.append(warning(tr("All of your accounts were used in budget \"%1\".  %2 budget items were removed.  All existing accounts will be used as the source for this budget.")
                                      .arg(budget->stringValue(QStringLiteral("name")))
                                      .arg(removed)));
        }
        snapshot->setSourceAccounts(sources);

        // The money the sources hold at the start, handed out to the expense
        // envelopes in order.
        Decimal money(0);
        QVTCurrency *currency = budget->currency();
        const QDateTime start = snapshot->snapshotStartDate();
        // Each balance is converted to the budget's currency. Accounts that hold debts are left
        // out, since what they owe is not money to hand out.
        for (QVTPrimaryAccount *source : sources)
            if (!isDebitAccountType(source->integerValue(QStringLiteral("type")).value_or(0)))
                money = money + source->balanceForDate(start, currency);
        for (QVTBudgetItem *item : snapshot->orderedBudgetItems()) {
            // The snapshot may still list the envelopes deleted above.
            if (item->isDeleted())
                continue;
            // By its size: older documents kept expense payments of either sign.
            const Decimal payment = item->paymentAmount() < Decimal(0) ? item->paymentAmount().negated() : item->paymentAmount();
            if (item->boolValue(QStringLiteral("expense")).value_or(false) && !payment.isZero()) {
                // With 100 to hand out and payments of 60, 60 and 20, the first envelope opens at
                // -60, the second gets the remaining 40 and opens at -40, and the third keeps the
                // opening balance it had. A payment equal to what is left takes the second branch
                // and leaves 0.
                if (money - payment > Decimal(0)) {
                    item->setOpeningBalance(payment.negated());
                    money = money - payment;
                } else if (money > Decimal(0)) {
                    item->setOpeningBalance(money.negated());
                    money = Decimal(0);
                }
            } else {
                // The ending balance of the envelope's own cash flows.
                Decimal flows(0);
                for (QVTBudgetCashFlow *flow : item->cashFlowItems())
                    flows = flows + flow->amount();
                item->setOpeningBalance(flows);
            }
        }
    }

    // Snapshots without a start date begin with the current calendar year.
    const QDateTime year = dateByRoundingDownDate(package->packageCalendar(), QDateTime::currentDateTimeUtc(), QVTFCalendarIntervalYear);
    for (QVTBudgetSnapshot *snapshot : snapshots)
        if (!snapshot->startDate().isValid())
            snapshot->setStartDate(year);
    return issues;
}

// Only reports, changing nothing. A lot without a line item has no purchase behind it, which is
// how the portfolio shows that more was sold than held. Each such lot gives its own warning.
QVTMigrationIssues oversoldHoldings(QVTAccountsPackage *package)
{
    QVTMigrationIssues issues;
    for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts()) {
        if (!account->supportsSecurityLineItems())
            continue;
        // Built from the line items as they are now, so this has to follow the merging of
        // securities and the repair of the accounts.
        QVTAccountPortfolio portfolio(account);
        portfolio.loadData();
        for (QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems())
            for (QVTSecurityLot *lot : item->lots())
                if (!lot->lineItem())
                    issues.append(warning(tr("On %1 in account \"%2\" you sold more shares than you own of \"%3\".  You should correct this.")
                                              .arg(shortDate(lot->purchaseDate()), account->name(),
                                                   item->security() ? item->security()->displayNameLong() : QString())));
    }
    return issues;
}

} // namespace

// Returns all the records, although a document should have one: the repair after a migration needs
// to see duplicates to remove them.
QList<ManagedObject *> qvtAllDocumentAttributes(QVTAccountsPackage *package)
{
    Error ignored;
    return package->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("DocumentAttributes")), &ignored);
}

namespace {

void fillNewDocumentAttributes(ManagedObject *attributes)
{
    // Both ids start out equal, so a new record is given one generated value for the two.
    const QString id = qvtfGenerateUniqueId();
    attributes->setStringValue(QStringLiteral("uniqueID"), id);
    attributes->setStringValue(QStringLiteral("syncID"), id);
}

// A document's main package on the main thread whose store is open gets
// its record through a context of its own, saved alone: the user's
// unsaved changes stay unsaved, and the main context takes the record in
// by merging, which records no Undo step.
bool insertDocumentAttributesSavedApart(QVTAccountsPackage *package)
{
    ManagedObjectContext *main = package->managedObjectContext();
    // False tells the caller to insert the record in the package's own context instead. That
    // covers other kinds of package, other threads and documents that have no store yet.
    if (package->packageType() != QVTAccountsPackage::Main || !isMainThread() || !main->persistentStoreCoordinator()
        || !main->persistentStoreCoordinator()->hasStore())
        return false;
    const std::shared_ptr<QVTAccountsPackage> apart = package->makeBackgroundAccountsPackage();
    ManagedObjectContext *context = apart ? apart->managedObjectContext() : nullptr;
    if (!context)
        return false;
    // Stops this context from recording the insertion as a step to undo, for as long as the
    // function runs.
    const UndoRegistrationPause quiet(context->undoManager());
    ManagedObject *attributes = context->insertNewObject(QStringLiteral("DocumentAttributes"));
    if (!attributes)
        return false;
    fillNewDocumentAttributes(attributes);
    Error error;
    if (!context->save(&error)) {
        qCWarning(qvtfLogCategory) << "the document attributes could not be saved:" << error.localizedDescription();
        return false;
    }
    // The record itself is not returned, because it belongs to the other context. The caller
    // fetches it again through its own.
    return true;
}

} // namespace

// Finds the document's single record or makes it, so the caller gets one in either case. Making it
// may save to the store at once, through a separate context.
ManagedObject *qvtDocumentAttributes(QVTAccountsPackage *package)
{
    // One lock for all packages makes looking and inserting a single step; two threads that both
    // found no record would otherwise each make one. It is recursive so that a call made on the
    // same thread while it is held does not block itself.
    static std::recursive_mutex monitor;
    const std::lock_guard serialised(monitor);
    QList<ManagedObject *> all = qvtAllDocumentAttributes(package);
    if (all.isEmpty() && insertDocumentAttributesSavedApart(package))
        all = qvtAllDocumentAttributes(package);
    // Duplicates are logged but not removed here, and the last one is used.
    if (all.size() > 1)
        qCWarning(qvtfLogCategory) << "We should only have one DocumentAttributes object but we have" << all.size();
    if (!all.isEmpty())
        return all.last();
    // No store to save to yet (or the save failed): the record goes with
    // the document's next save, still no step the user could take back.
    ManagedObjectContext *context = package->managedObjectContext();
    const UndoRegistrationPause quiet(context->undoManager());
    ManagedObject *attributes = context->insertNewObject(QStringLiteral("DocumentAttributes"));
    fillNewDocumentAttributes(attributes);
    // The insertion is processed while the pause still holds. Left for later, it would be
    // registered for undo once the pause has ended.
    context->processPendingChanges();
    return attributes;
}

// Adds the default transaction types that the document lacks, compared by identifier. Types it
// already has are left as they are, so a second call adds nothing.
void qvtFixupTransactionTypesAfterMigration(QVTAccountsPackage *package)
{
    Error ignored;
    for (const QVariant &row : qvtDefaultTransactionTypeDictionaries(&ignored)) {
        const QVariantMap values = row.toMap();
        if (package->transactionTypeForIdentifier(values.value(QStringLiteral("name")).toString()))
            continue;
        auto *type = package->managedObjectContext()->insertNewObject<QVTTransactionType>(QStringLiteral("TransactionType"));
        if (type)
            type->setValuesFromDefaultTransactionTypeDictionary(values);
    }
    package->resetTransactionTypeCache();
}

QVTMigrationIssues qvtFixupDataAfterMigration(QVTAccountsPackage *package)
{
    ManagedObjectContext *context = package->managedObjectContext();
    // Later steps reach line items through their transactions, so those without one are removed
    // before anything else.
    QVTMigrationIssues issues = qvtFixupStrandedLineItems(package);
    // Before anything walks the account tree: an older document whose
    // accounts are each other's parents would send every walk round for ever.
    issues.append(fixupParentCycles(context));

    const QList<ManagedObject *> attributes = qvtAllDocumentAttributes(package);
    // With several records it cannot be told which one is right, so all are deleted and a fresh
    // one is made. Its new sync id is why syncing has to be set up again. A single record is kept.
    if (attributes.size() >= 2) {
        issues.append(warning(tr("You need to setup syncing again if you are using Mirvo Mobile on an iOS device.")));
        // The deletions are saved before the new record is requested, because that is inserted and
        // saved through another context, which sees only what is in the store.
        for (ManagedObject *object : attributes)
            context->deleteObject(object);
        Error ignored;
        package->save(&ignored);
        qvtDocumentAttributes(package);
    }

    for (ManagedObject *currency : package->orderedActiveCurrencies())
        issues.append(fixupCurrency(static_cast<QVTCurrency *>(currency)));

    if (QVTLoanFeaturePackage *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package)) {
        for (QVTLoanDetails *loan : loans->orderedActiveLoanDetails())
            issues.append(fixupLoan(package, loan));
        // The list is read again, since the loop above may have deleted loans; if none is left,
        // there is nothing to warn about.
        if (!loans->orderedActiveLoanDetails().isEmpty())
            issues.append(warning(tr("Mirvo estimated the minimum payment for loans, but you should set it according to your loan documents.")));
    }

    if (QVTTransactionTemplateFeaturePackage *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package)) {
        for (QVTImportMatchTemplate *rule : templates->orderedImportMatchTemplates())
            issues.append(fixupImportRule(package, rule));
        for (QVTScheduleMatchTemplate *schedule : templates->orderedScheduledMatchTemplates())
            issues.append(fixupSchedule(schedule));
    }

    // Kept apart so that the merges are reported together near the end and not between the issues
    // of single securities.
    QVTMigrationIssues mergeIssues;
    const QList<QVTSecurity *> securities = package->orderedActiveSecurities();
    QSet<QVTSecurity *> merged;
    // Each security is repaired and then compared with all the others. The first one met with a
    // symbol is the keeper: "ABC" takes in " abc", since the symbols are trimmed and compared
    // without regard to case.
    for (QVTSecurity *security : securities) {
        issues.append(fixupSecurity(package, security));
        // All stored prices of the security go, whether or not it is merged.
        deleteHistoricalPrices(security);
        const QString symbol = security->symbol().trimmed();
        for (QVTSecurity *other : securities) {
            // A security that was merged away can neither be merged again nor take in others, so
            // line items are not moved to one that is about to be deleted.
            if (other == security || merged.contains(other) || merged.contains(security))
                continue;
            const QString otherSymbol = other->symbol().trimmed();
            // Empty symbols name nothing, so they never make two securities one.
            if (symbol.isEmpty() || otherSymbol.isEmpty() || symbol.compare(otherSymbol, Qt::CaseInsensitive) != 0)
                continue;
            merged.insert(other);
            mergeWithSecurity(security, other);
            mergeIssues.append(change(tr("Securities with duplicate symbols (%1) found. They will be merged.").arg(security->symbol())));
        }
    }
    // Deleted only now, because the loops above still work with the pointers in the list.
    for (QVTSecurity *security : securities)
        if (merged.contains(security)) {
            Error error;
            if (!package->deleteSecurity(security, &error))
                qCWarning(qvtfLogCategory).noquote() << QStringLiteral("error deleting security. error is %1").arg(error.localizedDescription());
        }

    for (QVTGroupAccount *group : QVTGroupAccount::orderedGroupAccountsLimitToActive(false, context))
        issues.append(renamed(group, "Group account name changed to \"%1\" (was \"%2\")"));

    {
        // Every line item with its transaction in a few queries, instead of
        // a query per transaction as the accounts' repairs reach them.
        FetchRequest everyLine(QStringLiteral("LineItem"));
        // The list of line items is not used further than to collect the transactions; what counts
        // is that the objects are loaded in the context.
        everyLine.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
        Error ignored;
        const QList<ManagedObject *> lines = context->executeFetchRequest(everyLine, &ignored);
        QList<ManagedObject *> transactions;
        transactions.reserve(lines.size());
        for (ManagedObject *line : lines)
            if (ManagedObject *transaction = line->toOne(QStringLiteral("transaction")))
                transactions.append(transaction);
        // A second query brings the other line items of those transactions. A transaction may
        // appear in the list once per line item.
        context->prefetchRelationship(transactions, QStringLiteral("lineItems"), &ignored);
    }
    const QList<QVTPrimaryAccount *> sourceAccounts = QVTPrimaryAccount::orderedSourceAccountsLimitToActive(false, context);
    // Every register is ordered before the repairs change line items: a
    // fetch judges each changed line item of its table in memory, so a
    // register read after the first account's repairs would judge them all.
    for (QVTPrimaryAccount *account : sourceAccounts)
        account->orderedLineItems();
    for (QVTPrimaryAccount *account : sourceAccounts) {
        // Refreshed before the repairs, because the messages about line items quote the account's
        // full name.
        account->refreshFullName();
        issues.append(fixupSourceAccount(package, account));
    }

    const QList<QVTAccount *> destinations = package->orderedActiveDestinationAccounts();
    // Categories are repaired like accounts but have no register of their own to go through; their
    // line items were reached through the source accounts.
    for (QVTAccount *account : destinations)
        if (account->accountRole() == 2) {
            account->markAsCreated();
            issues.append(renamed(account, "Category name changed to \"%1\" (was \"%2\")"));
            checkValidForStoring(account, accountDescription(account, "The category \"%1\""), issues);
        }

    for (QVTSmartAccount *smart : package->orderedActiveSmartAccounts())
        issues.append(fixupSmartAccount(package, smart));

    if (QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*package)) {
        QVTCurrency *currency = package->defaultCurrencyCreate(true);
        for (QVTBudget *budget : budgets->orderedBudgets()) {
            // The currency has to be set before fixupBudget, which converts the balances of the
            // source accounts into it.
            if (budget->stringValue(QStringLiteral("currencyID")).isEmpty() && currency)
                budget->setStringValue(QStringLiteral("currencyID"), currency->stringValue(QStringLiteral("uniqueID")));
            issues.append(fixupBudget(package, budget));
        }
    }

    issues.append(mergeIssues);

    if (QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package))
        if (!reports->orderedReports().isEmpty())
            issues.append(change(tr("Report date ranges are handled differently in Mirvo 4.  The start dates of your reports were estimated; you should verify and adjust them accordingly.")));

    // The last step, after securities, shares and types have been settled, so the warnings are
    // about the holdings the user will see.
    issues.append(oversoldHoldings(package));
    return issues;
}
