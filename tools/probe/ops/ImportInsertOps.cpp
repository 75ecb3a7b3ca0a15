// Import insertion on a real document.
//   {"op":"import.insert","path":"…","account":"Checking","items":[{…}],"package":"background|scratch",
//    "cancelAfter":null}
// Items are import dictionaries in the probe's typed JSON values. The run
// goes through the import operation on a queue; "background" saves once
// after a run that was neither cancelled nor failed, "scratch" never saves.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "QVTImportLineItemsOperation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "runloop/OperationQueue.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

// A missing text and an empty one both come out as null here, so the answer does not tell them
// apart.
QJsonValue importProbeText(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Decimals leave as text because a JSON number is read back as a double and could lose digits. No
// value gives null, while a zero is still a value and gives text.
QJsonValue importProbeDecimal(const std::optional<Decimal> &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

QJsonObject importProbeError(const Error &error)
{
    return {{QStringLiteral("domain"), error.domain()},
            {QStringLiteral("code"), error.code()},
            {QStringLiteral("message"), error.localizedDescription()}};
}

// One line of a transaction in flat form. A line without an account or security answers null for
// it, and a line whose cleared state was never set counts as not cleared.
QJsonObject importProbeLine(const QVTLineItem *line)
{
    const QVTSecurity *security = line->security();
    return {{QStringLiteral("account"), line->account() ? QJsonValue(line->account()->fullName()) : QJsonValue()},
            {QStringLiteral("amount"), line->transactionAmount().toString()},
            {QStringLiteral("accountAmount"), line->accountAmount().toString()},
            {QStringLiteral("memo"), importProbeText(line->memo())},
            {QStringLiteral("cleared"), line->cleared().value_or(false)},
            {QStringLiteral("security"), security ? QJsonValue(security->symbol()) : QJsonValue()},
            {QStringLiteral("shares"), importProbeDecimal(line->securityShares())},
            {QStringLiteral("price"), importProbeDecimal(line->securityPricePerShare())},
            {QStringLiteral("commission"), importProbeDecimal(line->securityCommission())},
            {QStringLiteral("income"), importProbeDecimal(line->securityIncome())},
            {QStringLiteral("distribution"), line->securityDistribution()}};
}

// Starts from one inserted line and lists the lines of its whole transaction, so "rootLineItem"
// tells which of them the import put into the account. The transaction is used without a check, so
// a caller must pass only a line that still has one.
QJsonObject importProbeTransaction(const QVTLineItem *root)
{
    const QVTTransaction *transaction = root->transaction();
    QJsonArray lines;
    for (const QVTLineItem *line : transaction->orderedLineItems())
        lines.append(importProbeLine(line));
    const QVTTransactionType *type = transaction->transactionType();
    const std::optional<qint64> number = transaction->checkNumber();
    return {{QStringLiteral("rootLineItem"), root->uniqueID()},
            {QStringLiteral("date"), probeJsonFromValue(transaction->date())},
            {QStringLiteral("title"), importProbeText(transaction->title())},
            {QStringLiteral("note"), importProbeText(transaction->note())},
            {QStringLiteral("checkNumber"), number ? QJsonValue(*number) : QJsonValue()},
            {QStringLiteral("type"), type ? QJsonValue(type->identifier()) : QJsonValue()},
            {QStringLiteral("lines"), lines}};
}

// Counts the per-item callbacks and cancels the run in the n-th.
class ProbeImportDelegate : public QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    explicit ProbeImportDelegate(std::optional<int> cancelAfter) : m_cancelAfter(cancelAfter) { }

    void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &operation) override
    {
        ++processed;
        // The count is raised before the test, so a cancelAfter of 2 cancels inside the second
        // callback, with two items already counted. The test is for equality: a cancelAfter of 0,
        // or one larger than the number of callbacks, never cancels.
        if (m_cancelAfter && processed == *m_cancelAfter)
            operation.cancel();
    }
    // A count, not a flag, so that the answer also shows a finish that was never reported or was
    // reported twice.
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &) override { ++finished; }

    int processed = 0;
    int finished = 0;

private:
    std::optional<int> m_cancelAfter;
};

// Checks the request's own fields before it opens the document, then runs the operation in a child
// package made from that document, saves the child if the run allows it, and only then reads the
// results. Request mistakes make the op fail, but an error of the run itself is part of a
// successful answer.
ProbeResult importInsert(const QJsonObject &request)
{
    Error error;
    const auto accountName = probeRequiredString(request, "account", &error);
    const auto packageKind = probeOptionalString(request, "package", &error);
    if (!accountName || error)
        return ProbeResult::fail(error);
    const bool background = packageKind.value_or(QStringLiteral("background")) == QLatin1String("background");
    // When no kind is given, the default above has already made it "background", so packageKind
    // holds a value whenever this comparison is reached.
    if (!background && packageKind != QLatin1String("scratch"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"package\" must be \"background\" or \"scratch\"")));
    const QJsonValue cancelValue = request.value(QLatin1String("cancelAfter"));
    if (!cancelValue.isUndefined() && !cancelValue.isNull() && !cancelValue.isDouble())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"cancelAfter\" must be a number or null")));
    const std::optional<int> cancelAfter =
        cancelValue.isDouble() ? std::optional<int>(cancelValue.toInt()) : std::nullopt;
    const QJsonValue itemsValue = request.value(QLatin1String("items"));
    if (!itemsValue.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"items\" must be an array of objects")));
    QList<QVariantMap> items;
    for (const QJsonValue &item : itemsValue.toArray()) {
        if (!item.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"items\" must be an array of objects")));
        // The whole item is converted in one go. The error is tested after each item, so the first
        // bad one ends the op before any document is open.
        const QVariant value = probeValueFromJson(item, &error);
        if (error)
            return ProbeResult::fail(error);
        items.append(value.toMap());
    }

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // The child is held by a shared pointer for the rest of the function, because the account, the
    // inserted lines and the new categories read below are plain pointers into its objects.
    const std::shared_ptr<QVTAccountsPackage> child =
        background ? document->makeBackgroundAccountsPackage() : document->makeScratchPadAccountsPackage();
    // The account is looked up in the child, not in the document, since the operation has to work
    // on the child's own objects. A child that could not be made ends in the same refusal as an
    // unknown name.
    QVTPrimaryAccount *account = child ? child->primaryAccountForName(*accountName) : nullptr;
    if (!account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("no source account named \"%1\"").arg(*accountName)));

    // Kept here as well as handed to the operation, so that its two counts can still be read once
    // the run is over.
    auto delegate = std::make_shared<ProbeImportDelegate>(cancelAfter);
    auto operation = std::make_shared<QVTImportLineItemsOperation>();
    operation->setAccount(account);
    operation->setItemsToImport(std::move(items));
    operation->setDelegate(delegate);
    {
        // The queue lives only in this block. The wait has to come before the block ends and
        // before anything below reads the operation's error, lines or categories.
        mirvo::OperationQueue queue;
        queue.addOperation(operation);
        operation->waitUntilFinishedServingCallbacks();
    }

    // Holds the error of the run at first and takes the error of the save if that fails, so
    // "error" in the answer can come from either step.
    Error runError = operation->error();
    bool saved = false;
    if (background && !operation->isCancelled() && !runError) {
        saved = child->save(&runError);
    }

    QJsonArray transactions;
    // Lines that lost their transaction or were deleted again during the run are passed over. This
    // check is what lets importProbeTransaction use the transaction directly.
    for (const QVTLineItem *root : operation->newInsertedLineItems())
        if (root->transaction() && !root->isDeleted())
            transactions.append(importProbeTransaction(root));
    QJsonArray madeCategories;
    for (const QVTCategory *category : operation->cachedAccounts().madeCategories())
        if (!category->isDeleted())
            madeCategories.append(QJsonObject{{QStringLiteral("fullName"), category->fullName()},
                                              {QStringLiteral("debit"), category->debit()}});
    // The op answers ok even after a failed or cancelled run, so that the caller can compare the
    // counts and the lists with the error.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("didProcess"), delegate->processed},
        {QStringLiteral("didFinish"), delegate->finished},
        {QStringLiteral("error"), runError ? QJsonValue(importProbeError(runError)) : QJsonValue()},
        {QStringLiteral("saved"), saved},
        {QStringLiteral("transactions"), transactions},
        {QStringLiteral("madeCategories"), madeCategories}});
}

MIRVO_PROBE_OP("import.insert", importInsert);

} // namespace
