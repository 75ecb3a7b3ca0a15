// The report view, the report editor and the new-report assistant, driven as
// their windows drive them.
//   {"op":"report.view","path","password","report":"uniqueID","now":"2025-03-15","saves":10,"prefChanges":1}
//     → {"reloads","endDate","posted":[{"date","title","amount"}],"documentTransactions",
//        "pages","navigation":[back,forward]}: the report shown, then "saves" saves of
//       the document announced and "prefChanges" changes of the report preferences,
//       all in one turn of the event loop, which then runs. "posted" are the
//       schedules posted into the scratch pad, by date; "documentTransactions"
//       counts the document's own. "pages" is 0 for a type without a data class
//       and absent otherwise (pages are the paged view's).
//   {"op":"report.assistant","path","password","steps":[...],"end":"done|cancel"}
//     → {"visited":["type","sources","categories","dateRange","name","finished"],
//        "dateOptionShown","report"}: each step sets what the shown step shows, then
//       Next (none on the finished step); {"back":n} goes back n steps instead. Keys
//       that the shown step has no control for are passed over. Step keys: "type"; "check",
//       "uncheck" (source names on the sources step, full names on the categories
//       step), "smart", "accountRules"; "filter", "selectAll", "categoryRules";
//       "dateOption", "count", "forward", "untilDate", "intervalType",
//       "includeScheduled", "includeUncategorized"; "name" (null: never entered),
//       "currency" (a code). "report" is as doc.report describes it, null when none
//       was made; saved when one was.
//   {"op":"report.edit","path","password","report":"uniqueID","steps":[...],"end":"save|cancel"}
//     → {"atOpen":{"sources":[{"account","selected"}],"categories":[{"account","selected",
//        "enabled","children"}]},"templates":{"category":[titles],"account":[titles]},"report"}:
//       the steps' keys as above (a name that is a source account is the source list's,
//       any other the category tree's, by full name); "selectAll" is the select-all
//       button. "report" is the document's report after the end.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ReportDescribeSupport.h"

#include "QVTNewReportAssistantSession.h"
#include "QVTReportCoordinator.h"
#include "QVTReportEditorSession.h"
#include "QVTReportRuleTemplates.h"
#include "QVTReportViewSession.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "notifications/NotificationCenter.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// A package without the reports feature is treated as one with no reports, so it gives the same
// error as an unknown id. The error is set whenever null is returned.
QVTReport *reportWithId(QVTAccountsPackage *package, const QString &uniqueID, Error *error)
{
    auto *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    for (QVTReport *report : reports ? reports->orderedReports() : QList<QVTReport *>())
        if (report->uniqueID() == uniqueID)
            return report;
    *error = probeMalformed(QStringLiteral("No report \"%1\"").arg(uniqueID));
    return nullptr;
}

// The zero timer ends the loop after it has had a turn, which lets queued calls and notifications
// run without waiting for further input. The extra processEvents() then handles what those
// handlers queued in their turn.
void runEventLoopOnce()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

// The day depends on the time zone, so the date is moved to the package calendar's zone before the
// time is dropped. 02:00 UTC on 2025-03-15 is 2025-03-14 in a zone five hours behind.
QString dayText(const QDateTime &date, QVTAccountsPackage *package)
{
    return date.toTimeZone(package->packageCalendar().timeZone()).date().toString(Qt::ISODate);
}

// A missing count is 0, so an empty result can only mean an error and callers need no second test.
// That holds only if the error is null on entry, because the last line looks at it.
std::optional<int> countOf(const QJsonObject &request, const char *key, Error *error)
{
    const std::optional<int> count = probeOptionalInt(request, key, error);
    if (count && *count < 0) {
        *error = probeMalformed(QStringLiteral("\"%1\" must not be negative").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return error->isNull() ? std::optional<int>(count.value_or(0)) : std::nullopt;
}

// Goes through the objects inserted into the scratch package's context and keeps the transactions.
// Whatever else was inserted along with them is passed over.
QJsonArray postedTransactions(QVTAccountsPackage *scratch)
{
    QList<QVTTransaction *> made;
    for (mirvo::ManagedObject *object : scratch->managedObjectContext()->insertedObjects())
        if (auto *transaction = dynamic_cast<QVTTransaction *>(object))
            made.append(transaction);
    // The stable sort keeps transactions of the same date in the order in which the context gave
    // them.
    std::stable_sort(made.begin(), made.end(), [](auto *a, auto *b) { return a->date() < b->date(); });
    QJsonArray posted;
    for (QVTTransaction *transaction : made) {
        // The amount is taken from the first line item on a source account. For a transaction with
        // a Groceries line followed by a Checking line, it is the Checking line's. Without such a
        // line it stays null.
        QJsonValue amount;
        for (QVTLineItem *line : transaction->orderedLineItems())
            if (dynamic_cast<QVTPrimaryAccount *>(line->account())) {
                amount = line->transactionAmount().toString();
                break;
            }
        posted.append(QJsonObject{{QStringLiteral("date"), dayText(transaction->date(), scratch)},
                                  {QStringLiteral("title"), transaction->title()},
                                  {QStringLiteral("amount"), amount}});
    }
    return posted;
}

// Checks the whole request first, then shows the report in a session of its own, announces the
// saves and preference changes, and lets the event loop run before it reads the results.
ProbeResult reportView(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // Each value is read only if those before it were fine, so the last one being empty stands for
    // a failure anywhere in the chain. "now" may be missing without an error, which is why the
    // next step tests the error and not the value.
    const std::optional<QString> id = probeRequiredString(request, "report", &error);
    const std::optional<QString> now = id ? probeOptionalString(request, "now", &error) : std::nullopt;
    const std::optional<int> saves = error.isNull() ? countOf(request, "saves", &error) : std::nullopt;
    const std::optional<int> changes = saves ? countOf(request, "prefChanges", &error) : std::nullopt;
    if (!changes)
        return ProbeResult::fail(error);
    QVTAccountsPackage *package = document.package();
    QVTReport *report = reportWithId(package, *id, &error);
    if (!report)
        return ProbeResult::fail(error);
    // Without "now" the session runs on the real current time; otherwise the given day is read as
    // a date of this document.
    QDateTime today = QDateTime::currentDateTimeUtc();
    if (now) {
        today = probeReadDocumentDate(*now, package);
        if (!today.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" is not a date")));
    }

    QJsonObject answer;
    {
        // The session lives only in this block, so it is gone before the document's transactions
        // are counted and the document is closed.
        QVTReportViewSession session(document.package()->shared_from_this());
        // The clock is set before the report is handed over, so that whatever the session works
        // out from the current day while taking the report uses the requested one.
        session.setClock([today] { return today; });
        session.setRepresentedObject(report);
        // Without a scratch report the answer still has both keys: "endDate" is null and "posted"
        // is an empty list.
        QVTReport *scratch = session.report();
        answer.insert(QStringLiteral("endDate"), scratch ? QJsonValue(scratch->endDate().toString(Qt::ISODate)) : QJsonValue());
        answer.insert(QStringLiteral("posted"), scratch ? postedTransactions(session.scratchPadAccountsPackage()) : QJsonArray());
        for (int i = 0; i < *saves; ++i)
            package->notifyAccountsPackageSaved();
        for (int i = 0; i < *changes; ++i)
            mirvo::NotificationCenter::defaultCenter().postNotificationName(
                QString::fromLatin1(kQVTReportPreferencesDidChangeNotificationName));
        // The count of reloads is read only after this turn, so that reloads the session puts off
        // to the event loop are counted as well.
        runEventLoopOnce();
        answer.insert(QStringLiteral("reloads"), session.reloadCount());
        if (!session.hasReportData())
            answer.insert(QStringLiteral("pages"), 0);
        answer.insert(QStringLiteral("navigation"), QJsonArray{session.reportCoordinator().canGoBack(),
                                                               session.reportCoordinator().canGoForward()});
    }
    // Counted in the document's own context, whereas "posted" was read from the scratch package's,
    // so the two numbers show where a transaction ended up.
    const qsizetype transactions =
        package->managedObjectContext()->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Transaction")), &error);
    answer.insert(QStringLiteral("documentTransactions"), qint64(transactions));
    document.close();
    return ProbeResult::ok(answer);
}

// --- steps --------------------------------------------------------------------------

std::optional<QStringList> namesOf(const QJsonObject &step, const char *key, Error *error)
{
    // A missing key is an empty list, and an empty result is kept for errors. Null isn't the same
    // as missing here: it is refused like any other value that isn't a list.
    const QJsonValue value = step.value(QLatin1String(key));
    if (value.isUndefined())
        return QStringList();
    QStringList names;
    for (const QJsonValue &name : value.toArray()) {
        if (!name.isString()) {
            *error = probeMalformed(QStringLiteral("\"%1\" must be a list of names").arg(QLatin1String(key)));
            return std::nullopt;
        }
        names.append(name.toString());
    }
    // This test can follow the loop because toArray() gives an empty array for any other kind of
    // value. With "check":"Checking" the loop does nothing and the mistake is caught here.
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a list of names").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return names;
}

// A missing key or null gives a null predicate, which counts as success and lets callers clear the
// rules. Since a null predicate is also what a value that isn't a string ends up as, that case is
// told apart only by the early return above the parsing.
std::optional<mirvo::Predicate> predicateOf(const QJsonObject &step, const char *key, Error *error)
{
    const QJsonValue value = step.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return mirvo::Predicate();
    Error parseError;
    mirvo::Predicate predicate = value.isString() ? mirvo::Predicate::parse(value.toString(), {}, &parseError)
                                                  : mirvo::Predicate();
    if (predicate.isNull()) {
        *error = probeMalformed(QStringLiteral("\"%1\" is not a predicate").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return predicate;
}

// Categories are tried first, so a full name that fits both a category and a source account means
// the category. The result is null if it fits neither.
QVTAccount *destinationNamed(QVTAccountsPackage *package, const QString &fullName)
{
    if (QVTCategory *category = package->categoryForFullName(fullName))
        return category;
    return package->primaryAccountForName(fullName);
}

// Applies the keys that belong to the step now shown and leaves moving on to the caller. A failure
// can come halfway through, with earlier settings already made; nothing is rolled back, so the
// caller must give up the whole run.
bool applyAssistantStep(QVTNewReportAssistantSession &assistant, const QJsonObject &step, Error *error)
{
    using Step = QVTNewReportAssistantSession::Step;
    QVTNewReportSetupInfo &info = assistant.setupInfo();
    QVTAccountsPackage *package = info.accountsPackage();
    // Both lists are read before the step is known, so a malformed "check" or "uncheck" fails even
    // on a step that has no use for names.
    const std::optional<QStringList> checks = namesOf(step, "check", error);
    const std::optional<QStringList> unchecks = checks ? namesOf(step, "uncheck", error) : std::nullopt;
    if (!unchecks)
        return false;
    const auto intOf = [&](const char *key) { return probeOptionalInt(step, key, error); };
    // An empty result means either a missing key or a wrong type, and only the error tells which.
    // Callers go on with the remaining keys, and the test at the end of the method turns the error
    // into a failure. Null counts as a wrong type.
    const auto boolOf = [&](const char *key) -> std::optional<bool> {
        const QJsonValue value = step.value(QLatin1String(key));
        if (value.isBool())
            return value.toBool();
        if (!value.isUndefined())
            *error = probeMalformed(QStringLiteral("\"%1\" must be a boolean").arg(QLatin1String(key)));
        return std::nullopt;
    };

    switch (assistant.currentStep()) {
    case Step::Type:
        if (const std::optional<int> type = intOf("type"))
            assistant.setReportType(*type);
        break;
    case Step::Sources:
        // Names to uncheck go first, so a name given in both lists ends up checked.
        for (const auto &[names, checked] : {std::pair{*unchecks, false}, std::pair{*checks, true}})
            for (const QString &name : names) {
                QVTPrimaryAccount *account = package->primaryAccountForName(name);
                if (!account) {
                    *error = probeMalformed(QStringLiteral("No source account \"%1\"").arg(name));
                    return false;
                }
                assistant.setSourceAccountChecked(account, checked);
            }
        if (const std::optional<bool> smart = boolOf("smart"))
            assistant.setUseAccountSmartCriteria(*smart);
        // The test is for the key and not for a value, so that null reaches predicateOf() and
        // clears the rules, while a missing key leaves them alone.
        if (step.contains(QLatin1String("accountRules"))) {
            const std::optional<mirvo::Predicate> rules = predicateOf(step, "accountRules", error);
            if (!rules)
                return false;
            info.accountRulesPredicate = *rules;
        }
        break;
    case Step::Categories:
        // The filter is set before the names are handled, so the enabled test below is made with
        // the new filter in force.
        if (const std::optional<int> filter = intOf("filter"))
            assistant.setCategoryFilterOption(*filter);
        for (const auto &[names, checked] : {std::pair{*unchecks, false}, std::pair{*checks, true}})
            for (const QString &name : names) {
                QVTAccount *entry = destinationNamed(package, name);
                if (!entry) {
                    *error = probeMalformed(QStringLiteral("No category or account \"%1\"").arg(name));
                    return false;
                }
                // An entry that is not enabled is passed over without an error, just as a click on
                // a disabled checkbox does nothing. An unknown name, on the other hand, fails the
                // step.
                if (assistant.isCategoryEnabled(entry))
                    assistant.setCategoryChecked(entry, checked);
            }
        // This is a press of a button that toggles, not a state to set, so what it does depends on
        // the checks made just above. False is the same as leaving the key out.
        if (boolOf("selectAll").value_or(false))
            assistant.toggleSelected();
        if (step.contains(QLatin1String("categoryRules"))) {
            const std::optional<mirvo::Predicate> rules = predicateOf(step, "categoryRules", error);
            if (!rules)
                return false;
            info.destinationAccountsPredicate = *rules;
        }
        break;
    case Step::DateRange:
        // The option goes first, so the custom interval values written after it win over anything
        // that setDateOption() puts in the same fields. The until date follows once the interval's
        // type, count and direction are in place.
        if (const std::optional<int> option = intOf("dateOption"))
            assistant.setDateOption(*option);
        if (const std::optional<int> type = intOf("intervalType"))
            info.customIntervalType = *type;
        if (const std::optional<int> count = intOf("count"))
            info.customDateIntervalCount = *count;
        if (const std::optional<bool> forward = boolOf("forward"))
            info.customDateGoesForward = *forward;
        if (const std::optional<int> tag = intOf("untilDate"))
            assistant.untilDateChanged(*tag);
        if (const std::optional<bool> scheduled = boolOf("includeScheduled"))
            info.includeScheduledTransactions = *scheduled;
        if (const std::optional<bool> uncategorized = boolOf("includeUncategorized"))
            info.includeUncategorizedTransactions = *uncategorized;
        break;
    case Step::Name:
        // A missing key leaves the report name as it is, while null sets it to a null string.
        if (step.contains(QLatin1String("name"))) {
            const QJsonValue name = step.value(QLatin1String("name"));
            if (!name.isNull() && !name.isString()) {
                *error = probeMalformed(QStringLiteral("\"name\" must be a string or null"));
                return false;
            }
            info.reportName = name.isNull() ? QString() : name.toString();
        }
        // Codes are looked up among the common currencies here, not among the document's own as in
        // the editor's step.
        if (const std::optional<QString> code = probeOptionalString(step, "currency", error)) {
            const QVTCurrencyInfo *currency = QVTCurrencyInfo::commonCurrencyInfoForCode(*code);
            if (!currency) {
                *error = probeMalformed(QStringLiteral("No common currency \"%1\"").arg(*code));
                return false;
            }
            info.currencyInfo = *currency;
        }
        break;
    case Step::Finished:
        break;
    }
    // Wrong types found by intOf and boolOf surface here, since the branches above treat them like
    // missing keys.
    return error->isNull();
}

// Runs the steps one by one against a session on the open document, then answers with the path
// taken and the report, if one was made. Any failing step ends the op before the document is
// saved.
ProbeResult reportAssistant(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const QString end = probeOptionalString(request, "end", &error).value_or(QStringLiteral("done"));
    if (!error.isNull())
        return ProbeResult::fail(error);
    if (end != QLatin1String("done") && end != QLatin1String("cancel"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"end\" must be \"done\" or \"cancel\"")));
    const QJsonValue steps = request.value(QLatin1String("steps"));
    if (!steps.isUndefined() && !steps.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be a list")));

    QVTNewReportAssistantSession assistant(std::make_shared<QVTNewReportSetupInfo>(document.package()->shared_from_this()));
    for (const QJsonValue &value : steps.toArray()) {
        if (!value.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Every step must be an object")));
        const QJsonObject step = value.toObject();
        // A step with "back" does nothing else: its other keys are ignored and no Next follows. A
        // count of 0 or less stays where it is.
        if (step.contains(QLatin1String("back"))) {
            const std::optional<int> back = probeOptionalInt(step, "back", &error);
            if (!back)
                return ProbeResult::fail(error);
            for (int i = 0; i < *back; ++i)
                assistant.goBack();
            continue;
        }
        // The settings go in before next(), which moves on from the step they belong to. The
        // current step is asked for again afterwards, not remembered from before.
        if (!applyAssistantStep(assistant, step, &error))
            return ProbeResult::fail(error);
        // The finished step has no Next: only Done or Cancel end it.
        if (assistant.currentStep() != QVTNewReportAssistantSession::Step::Finished && !assistant.next(&error))
            return ProbeResult::fail(error);
    }

    QJsonArray visited;
    for (auto step : assistant.visitedSteps())
        visited.append(QVTNewReportAssistantSession::stepName(step));
    QJsonObject answer{{QStringLiteral("visited"), visited},
                       {QStringLiteral("dateOptionShown"), assistant.dateOptionShown()}};
    // Steps that stop early leave no report. The answer then has a null "report", and the document
    // is closed without saving because there is nothing to keep.
    QVTReport *report = assistant.setupInfo().createdReport;
    if (!report) {
        answer.insert(QStringLiteral("report"), QJsonValue());
        document.close();
        return ProbeResult::ok(answer);
    }
    // An empty description stands for a failure, with the reason in the error.
    const QJsonObject described = probeDescribeReport(report, request, &error);
    if (described.isEmpty())
        return ProbeResult::fail(error);
    answer.insert(QStringLiteral("report"), described);
    // The report is in the document from the name step on, whichever way the
    // sheet ends.
    return document.answerAfterSaving(answer);
}

// --- editor ---------------------------------------------------------------------------

QJsonArray nodesJson(const QVTReportAccountSelectionNode::Nodes &nodes, bool tree)
{
    QJsonArray list;
    for (const auto &node : nodes) {
        QJsonObject entry{{QStringLiteral("account"), node->account()->fullName()},
                          {QStringLiteral("selected"), node->selected()}};
        // Sources are written as a flat list, so their entries carry neither "enabled" nor
        // "children". Below a tree's top level the flag is always true, which gives every depth
        // the same keys.
        if (tree) {
            entry.insert(QStringLiteral("enabled"), node->enabled());
            entry.insert(QStringLiteral("children"), nodesJson(node->children(), true));
        }
        list.append(entry);
    }
    return list;
}

// Searches depth first and looks at a node before its children, so the first match in tree order
// wins. The pointer returned is owned by the node list and must not be kept beyond it.
QVTReportAccountSelectionNode *findNode(const QVTReportAccountSelectionNode::Nodes &nodes, const QString &fullName)
{
    for (const auto &node : nodes) {
        if (node->account()->fullName() == fullName)
            return node.get();
        if (QVTReportAccountSelectionNode *found = findNode(node->children(), fullName))
            return found;
    }
    return nullptr;
}

QJsonArray titlesOf(const QList<QVTReportRuleTemplate> &rows)
{
    QJsonArray titles;
    for (const QVTReportRuleTemplate &row : rows)
        titles.append(row.title);
    return titles;
}

// The editor has no pages, so any step may carry any of the keys. They are applied in the order of
// the code below, not that of the JSON: with "selectAll" written before "check", the checks are
// still made first. As with the assistant, a failure leaves the earlier changes in place.
bool applyEditorStep(QVTReportEditorSession &editor, QVTAccountsPackage *scratch, const QJsonObject &step, Error *error)
{
    const std::optional<QStringList> checks = namesOf(step, "check", error);
    const std::optional<QStringList> unchecks = checks ? namesOf(step, "uncheck", error) : std::nullopt;
    if (!unchecks)
        return false;
    // This is the scratch pad's copy. What the steps set on it reaches the document's report only
    // through saveReport().
    QVTReport *report = editor.scratchPadReport();
    const auto intOf = [&](const char *key) { return probeOptionalInt(step, key, error); };
    const auto boolOf = [&](const char *key) -> std::optional<bool> {
        const QJsonValue value = step.value(QLatin1String(key));
        if (value.isBool())
            return value.toBool();
        if (!value.isUndefined())
            *error = probeMalformed(QStringLiteral("\"%1\" must be a boolean").arg(QLatin1String(key)));
        return std::nullopt;
    };

    // Set before any node is looked up, so the names below are searched and tested for being
    // enabled under the new filter.
    if (const std::optional<int> filter = intOf("filter"))
        editor.setCategoryFilterOption(*filter);
    for (const auto &[names, checked] : {std::pair{*unchecks, false}, std::pair{*checks, true}})
        for (const QString &name : names) {
            // The source list is searched first, so a name found in both lists means the source
            // account. Each name starts from the editor's current nodes, and no node pointer is
            // kept from one name to the next.
            QVTReportAccountSelectionNode *node = findNode(editor.sourceAccountNodes(), name);
            if (!node)
                node = findNode(editor.destinationAccountNodes(), name);
            if (!node) {
                *error = probeMalformed(QStringLiteral("No account or category \"%1\" in the editor").arg(name));
                return false;
            }
            // Disabled nodes are skipped without an error. For the others the value is written
            // straight to the node, past the editor, which is why the editor has to be told of the
            // edit.
            if (node->enabled()) {
                node->setSelected(checked ? 1 : 0);
                editor.markEdited();
            }
        }
    if (boolOf("selectAll").value_or(false))
        editor.toggleDestinationAccountNodes();
    if (const std::optional<bool> smart = boolOf("smart")) {
        report->setUseAccountSmartCriteria(*smart);
        editor.markEdited();
    }
    for (const char *key : {"accountRules", "categoryRules"})
        if (step.contains(QLatin1String(key))) {
            const std::optional<mirvo::Predicate> rules = predicateOf(step, key, error);
            if (!rules)
                return false;
            // The key is a plain char pointer, so it is wrapped to compare the text; comparing the
            // pointers themselves would not be reliable.
            if (QLatin1String(key) == QLatin1String("accountRules"))
                report->setAccountPredicate(*rules);
            else
                report->setCategoryPredicate(*rules);
            editor.markEdited();
        }
    if (const std::optional<int> option = intOf("dateOption"))
        editor.setDateOption(*option);
    if (const std::optional<int> type = intOf("intervalType"))
        editor.setCustomDateIntervalType(*type);
    // Null is a value of its own here: it hands the editor no count at all, while a missing key
    // keeps the present one.
    if (step.contains(QLatin1String("count"))) {
        const QJsonValue count = step.value(QLatin1String("count"));
        editor.setCustomDateIntervalCount(count.isNull() ? std::nullopt : std::optional<qint64>(count.toInteger()));
    }
    if (const std::optional<bool> forward = boolOf("forward"))
        editor.setCustomDateGoesForward(*forward);
    if (const std::optional<int> tag = intOf("untilDate"))
        editor.untilDateChanged(*tag);
    if (const std::optional<bool> scheduled = boolOf("includeScheduled"))
        report->setIncludeScheduledTransactions(*scheduled);
    if (const std::optional<bool> uncategorized = boolOf("includeUncategorized"))
        report->setIncludeUncategorizedLineItems(*uncategorized);
    if (step.contains(QLatin1String("name"))) {
        const QJsonValue name = step.value(QLatin1String("name"));
        report->setName(name.isString() ? name.toString() : QString());
        editor.markEdited();
    }
    if (const std::optional<QString> code = probeOptionalString(step, "currency", error)) {
        // The editor offers the document's own currencies.
        QVTCurrency *currency = scratch->currencyForCurrencyCode(*code);
        if (!currency) {
            *error = probeMalformed(QStringLiteral("The document has no currency \"%1\"").arg(*code));
            return false;
        }
        // The currency comes from the scratch package, as the report does, so both belong to the
        // same package.
        report->setCurrency(currency);
        editor.markEdited();
    }
    return error->isNull();
}

// Opens the editor on a scratch package, records what it shows before any step, applies the steps
// and then saves or drops them. The answer describes the document's own report either way.
ProbeResult reportEdit(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const std::optional<QString> id = probeRequiredString(request, "report", &error);
    // Without an id "end" isn't read and stays empty, but the error test below returns before the
    // empty value could be judged.
    const QString end = id ? probeOptionalString(request, "end", &error).value_or(QStringLiteral("save")) : QString();
    if (!error.isNull())
        return ProbeResult::fail(error);
    if (end != QLatin1String("save") && end != QLatin1String("cancel"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"end\" must be \"save\" or \"cancel\"")));
    const QJsonValue steps = request.value(QLatin1String("steps"));
    if (!steps.isUndefined() && !steps.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be a list")));
    QVTAccountsPackage *package = document.package();
    QVTReport *report = reportWithId(package, *id, &error);
    if (!report)
        return ProbeResult::fail(error);

    QJsonObject answer;
    {
        // The editor gets only a plain pointer to the scratch package, so this shared pointer must
        // be declared first: it is then destroyed after the editor.
        std::shared_ptr<QVTAccountsPackage> scratch = package->makeScratchPadAccountsPackage();
        QVTReportEditorSession editor(package, scratch.get());
        // The scratch report exists only after this call. If there is still none, the op stops
        // here, because the steps below use it without a test of their own.
        editor.setupScratchPadForReport(report);
        if (!editor.scratchPadReport())
            return ProbeResult::fail(probeMalformed(QStringLiteral("The report is not in the document's store")));
        const bool hidden = package->useHiddenAccountsInCalculations();
        // Put into the answer before the steps run, so it shows the selection the editor opened
        // with and not the result of the edits.
        answer.insert(QStringLiteral("atOpen"),
                      QJsonObject{{QStringLiteral("sources"), nodesJson(editor.sourceAccountNodes(), false)},
                                  {QStringLiteral("categories"), nodesJson(editor.destinationAccountNodes(), true)}});
        answer.insert(QStringLiteral("templates"),
                      QJsonObject{{QStringLiteral("category"), titlesOf(QVTReportRuleTemplates::categoryTemplates(*package, hidden))},
                                  {QStringLiteral("account"), titlesOf(QVTReportRuleTemplates::accountTemplates(*package, hidden))}});
        // All steps must go through before anything is saved. If the third of four fails, the
        // method returns here and the first two are lost with the scratch package.
        for (const QJsonValue &value : steps.toArray()) {
            if (!value.isObject())
                return ProbeResult::fail(probeMalformed(QStringLiteral("Every step must be an object")));
            if (!applyEditorStep(editor, scratch.get(), value.toObject(), &error))
                return ProbeResult::fail(error);
        }
        // For "cancel" the first test is false and saveReport() isn't called, so the edits end
        // with this block.
        if (end == QLatin1String("save") && !editor.saveReport(&error))
            return ProbeResult::fail(error);
    }
    // This is the report found in the document at the start, not the scratch copy, so after
    // "cancel" it shows none of the edits.
    const QJsonObject described = probeDescribeReport(report, request, &error);
    if (described.isEmpty())
        return ProbeResult::fail(error);
    answer.insert(QStringLiteral("report"), described);
    document.close();
    return ProbeResult::ok(answer);
}

} // namespace

MIRVO_PROBE_OP("report.view", reportView);
MIRVO_PROBE_OP("report.assistant", reportAssistant);
MIRVO_PROBE_OP("report.edit", reportEdit);
