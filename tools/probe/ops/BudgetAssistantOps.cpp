// The new-budget assistant, step by step:
//   {"op":"budget.assistant","path","now","steps":[{"name","currency","period"},{"untick":["Visa"]},
//     {"income":[{"account","amount","period"}]},{"expense":[…]},
//     {"startingCash":[{"account","cash"}],"openBalancesBasedOnToday":false},{"deleteAccount":"Savings"},
//     "next"|"back"|"finish"]}
//     → {"states":[{"step","nextEnabled","canCancel","title","totalDescription","avalibleDescription","checkBoxTitle",
//                   "cashToDistribute","rows":[{"account","amount","period","startingCash"}],"error"}],
//        "finishedBudget":id|null,"items":[{"account","expense","paymentAmount","itemPeriod","itemFrequency","openingBalance"}]}
// A step of values fills the step shown and moves on, but the starting cash
// stays for "finish", which makes the budget and ends the assistant.
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTNewBudgetAssistantSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "securities/QVTCurrencyInfo.h"
#include "store/ManagedObjectContext.h"

using mirvo::Decimal;
using mirvo::Error;
using Step = QVTNewBudgetAssistantSession::Step;

namespace MIRVO_PROBE_FILE_ID {

// Drives a new-budget assistant session through a scripted list of steps and records what it shows
// after each one. A step sets values on the session or on its setup rows, and most kinds then ask
// it to move on; the state is described afterwards with that step's refusal, if any. Accounts
// named in the steps are looked up in the session's scratch pad, except for the deletion, which
// works on the document itself. A malformed step ends the whole request, whereas a refusal is
// recorded and the script goes on. The finished budget's items are listed at the end.
QJsonObject describeState(QVTNewBudgetAssistantSession &session, const Error &error)
{
    QJsonArray rows;
    // The starting-cash step has its own list of rows; in the other steps the planning categories
    // are reported, whether or not that step lets them be edited.
    const QList<QVTBudgetSetupInfo::Row> shown =
        session.step() == Step::StartingCash ? session.budgetInfos() : session.categories();
    for (const QVTBudgetSetupInfo::Row &row : shown)
        rows.append(QJsonObject{{QStringLiteral("account"), row->account() ? QJsonValue(row->account()->fullName()) : QJsonValue()},
                                {QStringLiteral("amount"), probeDecimalJson(row->amount())},
                                {QStringLiteral("period"), row->period()},
                                {QStringLiteral("startingCash"), probeDecimalJson(row->startingAvailableCash())}});
    // The cash to distribute is reported as null outside the starting-cash step, so that a null
    // there differs from an amount of zero.
    return QJsonObject{
        {QStringLiteral("step"), int(session.step())},
        {QStringLiteral("nextEnabled"), session.nextEnabled()},
        {QStringLiteral("canCancel"), session.canCancel()},
        {QStringLiteral("title"), session.title()},
        {QStringLiteral("totalDescription"), session.totalDescription()},
        {QStringLiteral("avalibleDescription"), session.avalibleDescription()},
        {QStringLiteral("checkBoxTitle"), session.checkBoxTitle()},
        {QStringLiteral("cashToDistribute"),
         session.step() == Step::StartingCash ? probeDecimalJson(session.cashToDistribute()) : QJsonValue()},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("error"), probeErrorJson(error)},
    };
}

// Finds an account by full name or unique ID in the scratch pad, not in the document. The rows are
// matched by comparing account pointers, so a document account of the same name would match none
// of them. Returns null when there is no pad or no match; the callers turn that into an error.
QVTAccount *padAccount(QVTNewBudgetAssistantSession &session, const QString &name)
{
    QVTAccountsPackage *pad = session.budgetSetupInfo().scratchPadAccountsPackage();
    if (pad)
        for (QVTAccount *account : pad->orderedAllDestinationAccounts())
            if (account->fullName() == name || account->uniqueID() == name)
                return account;
    return nullptr;
}

bool readDecimal(const QJsonValue &value, std::optional<Decimal> *read, Error *error)
{
    if (value.isNull() || value.isUndefined()) {
        read->reset();
        return true;
    }
    *read = value.isString() ? Decimal::fromStringExactly(value.toString()) : std::nullopt;
    if (!*read)
        *error = probeMalformed(QStringLiteral("an amount is a decimal as text"));
    return bool(*read);
}

// Fills the rows of the planning step shown.
bool planRows(QVTNewBudgetAssistantSession &session, const QJsonArray &rows, Error *error)
{
    // Rows are changed as they are read: if the third entry fails, the first two keep their new
    // values and the totals are not recalculated. The caller then ends the request.
    for (const QJsonValue &entry : rows) {
        const QJsonObject values = entry.toObject();
        const QString name = values.value(QLatin1String("account")).toString();
        const QVTAccount *account = padAccount(session, name);
        QVTBudgetSetupInfo::Row row;
        // Goes through all categories without stopping, so the last row of the account would win.
        // The test for a null account keeps an unknown name from matching a row that has no
        // account.
        for (const QVTBudgetSetupInfo::Row &candidate : session.categories())
            if (account && candidate->account() == account)
                row = candidate;
        if (!row) {
            *error = probeMalformed(QStringLiteral("no planning row of \"%1\"").arg(name));
            return false;
        }
        // Presence is tested apart from the value: without the key the amount stays as it is, with
        // an explicit null it is cleared.
        if (values.contains(QLatin1String("amount"))) {
            std::optional<Decimal> amount;
            if (!readDecimal(values.value(QLatin1String("amount")), &amount, error))
                return false;
            row->setAmount(amount);
        }
        // A period that is missing or not a number leaves the row's period unchanged.
        if (values.value(QLatin1String("period")).isDouble())
            row->setPeriod(qint32(values.value(QLatin1String("period")).toInteger()));
    }
    // The totals are brought up to date once, after the last row and before the caller asks the
    // session to move on.
    session.budgetSetupInfo().recalculateTotals();
    return true;
}

// Opens the document, fixes the current time and plays the steps in order, one state per step. All
// early returns are for requests that cannot be carried out as written; they give up the states
// gathered so far.
ProbeResult budgetAssistant(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QDateTime now;
    if (!probeBudgetDate(request, "now", document, &now, &error))
        return ProbeResult::fail(error);
    // The clock captures the time by value and returns the same moment at each call, so the
    // results do not depend on when the request runs.
    QVTNewBudgetAssistantSession session(*document.package(), [now] { return now; });

    QJsonArray states;
    QVTBudget *selected = nullptr;
    for (const QJsonValue &step : request.value(QLatin1String("steps")).toArray()) {
        // A step is either an object or a word. The conversion that does not fit gives an empty
        // object or an empty string, so both can be made without asking for the type first.
        const QJsonObject values = step.toObject();
        const QString command = step.toString();
        // Declared inside the loop so that a refusal shows in the state of its own step and not in
        // later ones.
        Error refused;
        // The first key that matches decides the kind of step: an object with both "name" and
        // "untick" is handled as a name step and its "untick" is ignored.
        if (values.contains(QLatin1String("name"))) {
            session.setBudgetName(values.value(QLatin1String("name")).toString());
            if (values.value(QLatin1String("currency")).isString()) {
                const QVTCurrencyInfo *currency =
                    QVTCurrencyInfo::commonCurrencyInfoForCode(values.value(QLatin1String("currency")).toString());
                if (!currency)
                    return ProbeResult::fail(probeMalformed(QStringLiteral("no currency \"%1\"")
                                                                .arg(values.value(QLatin1String("currency")).toString())));
                session.setCurrencyInfo(*currency);
            }
            if (values.value(QLatin1String("period")).isDouble())
                session.setBudgetPeriod(QVTFCalendarIntervalType(values.value(QLatin1String("period")).toInteger()));
            session.next(&refused);
        } else if (values.contains(QLatin1String("untick")) || values.contains(QLatin1String("tick"))) {
            // Unticking comes first, so an account named in both lists ends up ticked. A missing
            // list converts to an empty array and changes nothing.
            for (const char *key : {"untick", "tick"})
                for (const QJsonValue &name : values.value(QLatin1String(key)).toArray()) {
                    // The cast also refuses pad accounts that are not primary accounts; a null
                    // from the lookup stays null and gives the same error.
                    auto *account = dynamic_cast<QVTPrimaryAccount *>(padAccount(session, name.toString()));
                    if (!account)
                        return ProbeResult::fail(probeMalformed(QStringLiteral("no source account \"%1\"").arg(name.toString())));
                    session.budgetSetupInfo().setAccountIsBudgetAccount(account, QLatin1String(key) == QLatin1String("tick"));
                }
            session.next(&refused);
        } else if (values.contains(QLatin1String("income")) || values.contains(QLatin1String("expense"))) {
            // When a step holds both keys, "income" is taken and "expense" is left out.
            const QJsonArray rows = values.value(QLatin1String(values.contains(QLatin1String("income")) ? "income" : "expense")).toArray();
            if (!planRows(session, rows, &error))
                return ProbeResult::fail(error);
            session.next(&refused);
        } else if (values.contains(QLatin1String("startingCash"))) {
            const QList<QVTBudgetSetupInfo::Row> rows = session.budgetInfos();
            for (const QJsonValue &entry : values.value(QLatin1String("startingCash")).toArray()) {
                const QJsonObject cash = entry.toObject();
                const QVTAccount *account = padAccount(session, cash.value(QLatin1String("account")).toString());
                QVTBudgetSetupInfo::Row row;
                for (const QVTBudgetSetupInfo::Row &candidate : rows)
                    if (account && candidate->account() == account)
                        row = candidate;
                std::optional<Decimal> amount;
                // The row is tested first, so with an unknown account the amount is not read and
                // the error is still empty; the answer then gets the message about the row. A bad
                // amount brings its own error.
                if (!row || !readDecimal(cash.value(QLatin1String("cash")), &amount, &error))
                    return ProbeResult::fail(error ? error : probeMalformed(QStringLiteral("no starting-cash row of \"%1\"")
                                                                                .arg(cash.value(QLatin1String("account")).toString())));
                row->setStartingAvailableCash(amount);
            }
            // Set on each starting-cash step: leaving out "openBalancesBasedOnToday" turns it off,
            // even if an earlier step turned it on. There is no move to the next step here, so
            // "back" can still follow.
            session.budgetSetupInfo().setOpenBalancesBasedOnToday(values.value(QLatin1String("openBalancesBasedOnToday")).toBool());
        } else if (values.contains(QLatin1String("deleteAccount"))) {
            // Gone from the document while the assistant is open.
            QVTAccount *account = probeBudgetAccountNamed(document, values.value(QLatin1String("deleteAccount")).toString());
            if (!account)
                return ProbeResult::fail(probeMalformed(QStringLiteral("no account \"%1\"")
                                                            .arg(values.value(QLatin1String("deleteAccount")).toString())));
            document.context()->deleteObject(account);
            // The deletion is processed at once, so that it is behind the session before this
            // step's state is described.
            document.context()->processPendingChanges();
        } else if (command == QLatin1String("next")) {
            session.next(&refused);
        } else if (command == QLatin1String("back")) {
            session.goBack();
        } else if (command == QLatin1String("finish")) {
            // A session that has already finished is not moved again; its budget is just selected.
            // If the move is refused, the step is not Finished and nothing is selected by this
            // step.
            if (session.step() != Step::Finished)
                session.next(&refused);
            // Done selects what the last step made, and nothing when it failed.
            if (session.step() == Step::Finished)
                selected = session.finishedBudget();
        } else {
            return ProbeResult::fail(probeMalformed(QStringLiteral("an unknown step")));
        }
        // Reached after a refusal too, so the states match the steps one to one.
        states.append(describeState(session, refused));
    }

    QJsonArray items;
    // Without a finished budget the list stays empty and the answer's budget ID is null.
    if (selected)
        for (const QVTBudgetItem *item : selected->currentSnapShot()->orderedBudgetItems()) {
            const QVTAccount *account = item->account();
            items.append(QJsonObject{{QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                     {QStringLiteral("expense"), item->isExpense()},
                                     {QStringLiteral("paymentAmount"), probeDecimalJson(item->paymentAmount())},
                                     {QStringLiteral("itemPeriod"), qint64(item->itemPeriod())},
                                     {QStringLiteral("itemFrequency"), item->itemFrequency()},
                                     {QStringLiteral("openingBalance"), probeDecimalJson(item->openingBalance())}});
        }
    // Built before the document is closed, as the ID is read from a budget that belongs to it.
    const QJsonObject answer{{QStringLiteral("states"), states},
                             {QStringLiteral("finishedBudget"), selected ? QJsonValue(selected->uniqueID()) : QJsonValue()},
                             {QStringLiteral("items"), items}};
    // The assistant saved what it made; an account deleted meanwhile is not kept.
    document.close();
    return ProbeResult::ok(answer);
}

MIRVO_PROBE_OP("budget.assistant", budgetAssistant);

} // namespace
