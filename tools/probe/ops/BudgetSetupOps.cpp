// The plan of a new budget, step by step:
//   {"op":"budget.setup","path","name","currency","period","now",
//    "steps":[{"untick":"Savings"},{"tick":"Savings"},"removeBudgetAccounts",
//             {"set":{"list":"income"|"expense","account","amount","period"}},
//             "refreshExpenseFromIncome","refreshIncomeFromExpense"]}
//     → {"states":[{"budgetAccounts","income":[{"account","period","amount","amountInBugetPeriod"}],"expense",
//                   "totalIncome","totalExpense"}],"error"}: the state at the start and after each step;
//       the document is not changed.
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"

#include "budgets/QVTBudgetSetupInfo.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "securities/QVTCurrencyInfo.h"

using mirvo::Decimal;
using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Lists each row with both the amount as entered for its own period and the amount converted to
// the budget's period, so a change of a row's period can be told from a change of its amount. The
// order of the rows is kept.
QJsonArray describeRows(const QList<QVTBudgetSetupInfo::Row> &rows)
{
    QJsonArray list;
    for (const auto &row : rows)
        list.append(QJsonObject{{QStringLiteral("account"), row->account() ? QJsonValue(row->account()->fullName()) : QJsonValue()},
                                {QStringLiteral("period"), row->period()},
                                {QStringLiteral("amount"), probeDecimalJson(row->amount())},
                                {QStringLiteral("amountInBugetPeriod"), probeDecimalJson(row->amountInBugetPeriod())}});
    return list;
}

// Takes a full snapshot of the plan. budgetSetup calls it once after the plan is made and again
// after each step that succeeds, so neighbouring states show what one step did.
QJsonObject describeState(QVTBudgetSetupInfo &setup)
{
    QJsonArray accounts;
    for (const QVTPrimaryAccount *account : setup.budgetAccounts())
        accounts.append(account->fullName());
    // The income list first, as the assistant shows it first.
    const QJsonArray income = describeRows(setup.income());
    const QJsonArray expense = describeRows(setup.expense());
    // The totals are asked of the setup and not added up from the rows above, so a disagreement
    // between the two would be visible in the answer.
    return QJsonObject{{QStringLiteral("budgetAccounts"), accounts},
                       {QStringLiteral("income"), income},
                       {QStringLiteral("expense"), expense},
                       {QStringLiteral("totalIncome"), probeDecimalJson(setup.totalIncome())},
                       {QStringLiteral("totalExpense"), probeDecimalJson(setup.totalExpense())}};
}

// Looks an account up among the scratch pad's own accounts, not the document's, because the setup
// works on those. Either the full name or the unique id matches; the first hit in the pad's order
// wins, and no hit gives null.
QVTAccount *padAccount(QVTBudgetSetupInfo &setup, const QString &name)
{
    QVTAccountsPackage *pad = setup.scratchPadAccountsPackage();
    for (QVTAccount *account : pad->orderedAllDestinationAccounts())
        if (account->fullName() == name || account->uniqueID() == name)
            return account;
    return nullptr;
}

// Carries out one step and returns true, or sets the error and returns false. A step is either a
// bare string or an object with one key; toString of an object is empty, so objects pass the three
// string commands untouched.
bool runStep(QVTBudgetSetupInfo &setup, const QJsonValue &step, Error *error)
{
    const QString command = step.toString();
    if (command == QLatin1String("removeBudgetAccounts")) {
        setup.removeBudgetAccounts();
        return true;
    }
    if (command == QLatin1String("refreshExpenseFromIncome")) {
        setup.refreshExpenseFromIncome();
        return true;
    }
    if (command == QLatin1String("refreshIncomeFromExpense")) {
        setup.refreshIncomeFromExpense();
        return true;
    }
    // For an unrecognised string this object is empty, so none of the keys below is found and the
    // step ends as unknown.
    const QJsonObject object = step.toObject();
    // Only the first key found is acted on: an object with both keys unticks and ignores "tick".
    for (const char *key : {"untick", "tick"}) {
        if (!object.contains(QLatin1String(key)))
            continue;
        // An account that exists but is not a primary account fails the cast and is reported just
        // like a name that was not found.
        auto *account = dynamic_cast<QVTPrimaryAccount *>(padAccount(setup, object.value(QLatin1String(key)).toString()));
        if (!account) {
            *error = probeMalformed(QStringLiteral("no source account \"%1\"").arg(object.value(QLatin1String(key)).toString()));
            return false;
        }
        // The loop's key also supplies the flag: "tick" passes true, "untick" false.
        setup.setAccountIsBudgetAccount(account, QLatin1String(key) == QLatin1String("tick"));
        return true;
    }
    if (object.contains(QLatin1String("set"))) {
        const QJsonObject values = object.value(QLatin1String("set")).toObject();
        // Everything but "income", a missing list included, means the expense list.
        const bool income = values.value(QLatin1String("list")).toString() == QLatin1String("income");
        const QVTAccount *account = padAccount(setup, values.value(QLatin1String("account")).toString());
        // An account missing from the pad and an account without a row in the chosen list both
        // give a null row, and so the same error.
        const QVTBudgetSetupInfo::Row row = account ? (income ? setup.incomeCategoryInfoForAccount(account)
                                                              : setup.expenseCategoryInfoForAccount(account))
                                                    : nullptr;
        if (!row) {
            *error = probeMalformed(QStringLiteral("no row of \"%1\"").arg(values.value(QLatin1String("account")).toString()));
            return false;
        }
        const QJsonValue amount = values.value(QLatin1String("amount"));
        // Three cases: text is read as an exact decimal, null clears the amount, and an absent key
        // leaves it alone, since a missing value is undefined and not null. So
        // {"account":"Rent","period":1} changes only the period.
        if (amount.isString()) {
            const std::optional<Decimal> read = Decimal::fromStringExactly(amount.toString());
            // Text that cannot be read returns before anything is set, so a failed step leaves
            // both the amount and the period of the row as they were.
            if (!read) {
                *error = probeMalformed(QStringLiteral("\"amount\" must be a decimal as text"));
                return false;
            }
            row->setAmount(*read);
        } else if (amount.isNull()) {
            row->setAmount(std::nullopt);
        }
        const QJsonValue period = values.value(QLatin1String("period"));
        // The period is set after the amount, and only when the request gives a number.
        if (period.isDouble())
            row->setPeriod(qint32(period.toInteger()));
        return true;
    }
    *error = probeMalformed(QStringLiteral("an unknown step"));
    return false;
}

// Makes a scratch pad budget from the request, then runs the steps on it and records the state
// after each. A malformed request fails the call as a whole, while a failing step is reported
// inside a successful answer.
ProbeResult budgetSetup(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // The three reads share one error, tested once below. The currency is dereferenced later
    // without a check of its own, relying on a missing one having set that error.
    const auto name = probeOptionalString(request, "name", &error);
    const auto code = probeRequiredString(request, "currency", &error);
    const std::optional<int> period = probeOptionalInt(request, "period", &error);
    QDateTime now;
    // The date is read only if no earlier read failed, so the first error is the one reported.
    if (error || !probeBudgetDate(request, "now", document, &now, &error))
        return ProbeResult::fail(error);
    const QVTFCalendarIntervalType type = QVTFCalendarIntervalType(period.value_or(2));
    // A budget starts at the beginning of the period that holds today.
    const QDateTime start = intervalCountInYear(document->packageCalendar(), type) > 0
                                ? dateByRoundingDownDate(document->packageCalendar(), now, type)
                                : now;
    const QVTCurrencyInfo *known = QVTCurrencyInfo::commonCurrencyInfoForCode(*code);
    // A code that is not among the common currencies is still accepted and stands in for all three
    // fields: "XYZ" gives {"XYZ", "XYZ", "XYZ"}.
    const QVTCurrencyInfo currency = known ? *known : QVTCurrencyInfo{*code, *code, *code};

    QVTBudgetSetupInfo setup;
    setup.setAccountsPackage(document.package());
    QJsonArray states;
    // Kept apart from the request's error, because a failure here must not discard the states
    // already collected.
    Error failed;
    // If the scratch pad budget cannot be made, the answer has no states at all, only the error.
    if (setup.makeScratchPadBudgetWithName(name.value_or(QString()), currency, type, start, &failed)) {
        states.append(describeState(setup));
        for (const QJsonValue &step : request.value(QLatin1String("steps")).toArray()) {
            // The first failing step ends the run and adds no state. With three steps of which the
            // second fails, the answer holds two states: the start and the one after the first
            // step.
            if (!runStep(setup, step, &failed))
                break;
            states.append(describeState(setup));
        }
    }
    const QJsonObject answer{{QStringLiteral("states"), states}, {QStringLiteral("error"), probeErrorJson(failed)}};
    document.close();
    return ProbeResult::ok(answer);
}

MIRVO_PROBE_OP("budget.setup", budgetSetup);

} // namespace
