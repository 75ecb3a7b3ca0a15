// The new-account assistant, headless, on a document.
//   {"op":"newaccount.run","path","password","name","type":4,"currency":"USD",
//    "route":"notAtFI|download|otherFI|webImport","institution":{"name","url"},"file":null,
//    "dateFormat":null,"balance":"…","date":"2024-05-01","interestRate":null,
//    "download":{"items":[…],"positions":[{"symbol","name","shares","marketValue","priceAsOf"}],"balance"},
//    "costBasis":[{"symbol","purchases":[{"date","shares","price","commission"}]}|{"symbol","skip":true}],
//    "later":false,"loan":{"principal","rate","payments","interval","minimumPayment","payFrom","skip"},
//    "end":"done|cancel"}
// walks the steps as the person would; "cancel" ends the run on the last
// step before the account would be committed, so nothing reaches the
// document. Answers
//   {"steps":[class names],"returnCode":1|0|null,"account":{"uniqueID","name","type","balance",
//    "lastImportDate"}|null,"fixups":[{"symbol","numberOfSharesToFix","marketValue"}],"report":…,
//    "refused":[{"field","error":{"domain","code"}}],"loan":{…as doc.loan}|null,"minimumPayment",
//    "nextInterestPaymentAmount","nextPrincipalPaymentAmount","portfolioReport":bool,
//    "counters":[n,n]|null,"alert":null|{"message","informative"}}
// returnCode null: the run stays on its last step. Decimals are text.
#include "DocumentOpSupport.h"
#include "LoanOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "QVTNewAccountCostBasisController.h"
#include "QVTNewAccountDownloadedItems.h"
#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountLoanScheduledPaymentController.h"
#include "QVTNewAccountLoanSettingsController.h"
#include "QVTNewAccountNameTypeController.h"
#include "QVTNewAccountPositions.h"
#include "QVTNewAccountStatementFile.h"

#include "QVTImportLineItemsOperation.h"
#include "QVTPendingTransactions.h"
#include "QVTLoanDetails.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

// Makes the class name listed in "steps": "Finished" becomes
// "QVTNewAccountFinishedViewController".
QString stepName(const char *suffix)
{
    return QStringLiteral("QVTNewAccount%1ViewController").arg(QString::fromLatin1(suffix));
}

// Reads an amount given as text or as a number. Text is the exact form: a JSON number is a double
// and is written out with 17 digits, so 0.1 arrives as 0.10000000000000001 while "0.1" stays 0.1.
// A missing field, null or another JSON type gives no value.
std::optional<Decimal> decimalField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return Decimal::fromStringExactly(value.toString().trimmed());
    if (value.isDouble())
        return Decimal::fromStringExactly(QString::number(value.toDouble(), 'g', 17));
    return std::nullopt;
}

// No value and NaN both become null, so a caller never has to parse "NaN" as an amount.
QJsonValue decimalJson(const std::optional<Decimal> &value)
{
    return value && !value->isNaN() ? QJsonValue(value->toString()) : QJsonValue();
}

QJsonObject alertJson(const QString &message, const QString &informative)
{
    return {{QStringLiteral("message"), message}, {QStringLiteral("informative"), informative}};
}

// Counts the items the insert operation reports as processed. The finish callback has nothing to
// do, since insertDownloaded waits for the operation itself.
class InsertionCounter : public QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &) override { ++imported; }
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &) override {}
    qint64 imported = 0;
};

// One walk through the assistant. go() picks the route, each step method notes its name and calls
// the next one directly, and answer() reports where the walk ended. The steps share m_info, which
// holds the account being built. The request and the document are held by reference, so both must
// outlive the run, and a run is good for one go() only.
class Run
{
public:
    Run(const QJsonObject &request, ProbeDocument &document)
        : m_request(request), m_document(document)
    {
    }

    ProbeResult go();

private:
    void step(const char *suffix) { m_steps.append(stepName(suffix)); }
    bool cancelling() const { return m_request.value(QStringLiteral("end")).toString() == QLatin1String("cancel"); }
    // Ends the run on the step shown now: cancelled when asked (nothing
    // committed yet), else stays.
    bool stopBeforeCommit()
    {
        // True means the walk is over and the caller must return at once, without committing.
        // False means carry on.
        if (!cancelling())
            return false;
        m_returnCode = 0;
        return true;
    }
    // Keeps one alert: a later one replaces it. The return code is left alone, so a step that
    // presents an error and returns ends the run with null, still on that step.
    void present(const Error &error)
    {
        m_alert = alertJson(error.localizedDescription(), error.localizedRecoverySuggestion());
    }
    // Call only after a commit has succeeded: m_committed makes answer() look for the account in
    // the document.
    void finished()
    {
        step("Finished");
        m_returnCode = 1;
        m_committed = true;
    }

    bool balanceStep(bool withDate);
    // False means the insert failed and its alert is already set, so the caller only has to
    // return.
    bool insertDownloaded();
    void transactionsStep();
    void statusStep();
    void loanSteps();
    void webImportStep();
    void importInstructionsStep();
    ProbeResult answer();

    const QJsonObject &m_request;
    ProbeDocument &m_document;
    QVTNewAccountSetupInfo m_info;
    QJsonArray m_steps;
    // Null until the run ends: stopBeforeCommit() sets 0 and finished() sets 1.
    QJsonValue m_returnCode = QJsonValue::Null;
    QJsonValue m_alert = QJsonValue::Null;
    QJsonArray m_refused;
    QJsonArray m_fixups;
    QString m_report;
    QJsonValue m_counters = QJsonValue::Null;
    // Set by loanSteps and read in answer(), after the controller that returned it is gone. Not
    // deleted here.
    QVTLoanDetails *m_loan = nullptr;
    QJsonValue m_minimumPayment = QJsonValue::Null;
    QJsonValue m_nextInterest = QJsonValue::Null;
    QJsonValue m_nextPrincipal = QJsonValue::Null;
    // Kept apart from the return code: an investment account can be committed and still wait on
    // its cost basis, which answers an account together with a null "returnCode".
    bool m_committed = false;
    // Keeps the downloaded items from being inserted twice when several steps of one route ask for
    // them.
    bool m_lineItemsInserted = false;
    // Filled by insertDownloaded with the operation's pending items and read by the review in
    // transactionsStep.
    QVTPendingTransactions m_pending;
};

bool Run::insertDownloaded()
{
    // Both cases count as success. On the way from balanceStep to transactionsStep this is called
    // twice, and the second call ends here. With nothing to import, the counters stay null.
    if (m_lineItemsInserted || m_info.importDictionaries.isEmpty())
        return true;
    m_lineItemsInserted = true;
    // The insert step's own operation, after the securities the items name.
    auto counter = std::make_shared<InsertionCounter>();
    auto operation = QVTNewAccountDownloadedItems::makeInsertOperation(m_info, counter);
    {
        mirvo::OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation(operation);
        // Waits for the callbacks as well as the work, so the count read below is final and the
        // queue is not destroyed under a running operation.
        operation->waitUntilFinishedServingCallbacks();
    }
    // Items offered, then items processed. Set before the error is looked at, so a failed insert
    // still shows how far it came: 5 offered and 3 processed give [5,3].
    m_counters = QJsonArray{qint64(m_info.importDictionaries.size()), counter->imported};
    m_pending.setOriginalToPendingMappingDictionary(operation->pendingLineItemsToImportDictionaryMap());
    if (operation->error()) {
        present(operation->error());
        return false;
    }
    return true;
}

// Inserts the items if no earlier step did, prepares them for review and commits. An account with
// positions goes on to the status step; others are finished here.
void Run::transactionsStep()
{
    step("Transactions");
    if (!insertDownloaded())
        return;
    // Shown for review as pending line items, as the step shows them.
    QVTNewAccountDownloadedItems::reviewPendingLineItems(m_pending, m_info);
    if (stopBeforeCommit())
        return;
    Error error;
    if (!QVTNewAccountFinishedController::commitAccount(m_info.scratchPadAccount, &error)) {
        present(error);
        return;
    }
    // Both tests count: positions downloaded for an account that cannot hold securities are left
    // out of account, and the run finishes as for any other.
    if (m_info.scratchPadAccount->supportsSecurityLineItems() && !m_info.investmentPositions.isEmpty()) {
        // The merge needs the committed holdings; what is left to explain follows.
        m_info.investmentPositionFixups
            = QVTNewAccountPositions::mergeInvestmentPositions(m_info.investmentPositions, m_info.scratchPadAccount);
        // Set before the status step, which must not offer to cancel what is already committed. It
        // also lets answer() report the account when the cost basis is left unfinished.
        m_committed = true;
        statusStep();
        return;
    }
    finished();
}

// Reports the positions that the line items do not explain, then either settles for the balance or
// goes on to the cost basis. It is reached committed from transactionsStep and not yet committed
// from balanceStep.
void Run::statusStep()
{
    step("Status");
    m_report = QVTNewAccountPositions::investmentPositionsReportString(m_info);
    for (const auto &fixup : m_info.investmentPositionFixups)
        m_fixups.append(QJsonObject{{QStringLiteral("symbol"), fixup->security ? fixup->security->symbol() : QString()},
                                    {QStringLiteral("numberOfSharesToFix"), fixup->numberOfSharesToFix.toString()},
                                    {QStringLiteral("marketValue"), decimalJson(fixup->marketValue)}});
    Error error;
    // Giving no "costBasis" at all means the same as "later": true.
    if (m_request.value(QStringLiteral("later")).toBool(false) || !m_request.contains(QStringLiteral("costBasis"))) {
        QVTNewAccountFinishedController::createLineItemForBalance(m_info.accountBalance, QDateTime(), m_info.scratchPadAccount);
        // Cancelling is possible only when balanceStep led here; after transactionsStep the
        // account is already in the document.
        if (!m_committed && stopBeforeCommit())
            return;
        if (!QVTNewAccountFinishedController::commitAccount(m_info.scratchPadAccount, &error)) {
            present(error);
            return;
        }
        finished();
        return;
    }
    step("EnterCostBasis");
    QVTNewAccountCostBasisController costBasis(m_info);
    QHash<QString, QJsonObject> entries;
    // Keyed by capital letters, so "abc" in the request matches the security "ABC". If a symbol is
    // given twice, the last entry holds.
    for (const QJsonValue &entry : m_request.value(QStringLiteral("costBasis")).toArray())
        entries.insert(entry.toObject().value(QStringLiteral("symbol")).toString().toUpper(), entry.toObject());
    QSet<QString> done;
    // Nothing is left to explain, so no entry is looked at and the controller is asked to finish
    // right away.
    if (costBasis.investmentPositionFixups().isEmpty() || costBasis.allPositionsBalanced()) {
        if (!costBasis.next(&error)) {
            present(error);
            return;
        }
        finished();
        return;
    }
    // Each turn deals with one position and needs a symbol not seen before. Say ABC and XYZ need
    // explaining and only ABC has an entry: once the controller moves on from ABC, the second turn
    // finds nothing for XYZ and the run stays on this step. The limit of 1000 only bounds the
    // loop.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto current = costBasis.currentInvestmentPosition();
        const QString symbol = current && current->security ? current->security->symbol().toUpper() : QString();
        // Meeting a symbol again means its entry is used up; going on would enter the same
        // purchases a second time.
        if (!current || done.contains(symbol))
            return; // nothing more was entered: the step stays
        done.insert(symbol);
        const QJsonObject entry = entries.value(symbol);
        // The starting value matters: an entry with no purchases never reaches the controller, so
        // it ends the run on this step.
        QVTNewAccountCostBasisController::Outcome outcome = QVTNewAccountCostBasisController::Outcome::Stayed;
        if (entry.value(QStringLiteral("skip")).toBool(false) || entry.isEmpty()) {
            // No entry was given for this symbol, which is not the same as "skip": the controller
            // is left untouched.
            if (entry.isEmpty())
                return;
            outcome = costBasis.skip(&error);
        } else {
            for (const QJsonValue &value : entry.value(QStringLiteral("purchases")).toArray()) {
                const QJsonObject purchase = value.toObject();
                auto editing = costBasis.editingCostBasisInfo();
                if (!editing)
                    break;
                // A purchase without a date keeps the date the controller already offers. The
                // three amounts below are always assigned, so one left out is cleared.
                if (purchase.contains(QStringLiteral("date")))
                    editing->acquiredDate = probeReadDocumentDate(purchase.value(QStringLiteral("date")).toString(),
                                                                  m_info.scratchPadAccountsPackage.get());
                editing->numberOfShares = decimalField(purchase, "shares");
                editing->sharesPrice = decimalField(purchase, "price");
                editing->commission = decimalField(purchase, "commission");
                Error refusal;
                outcome = costBasis.commitCostBasisInfo(&refusal);
                // A refused purchase is noted and the next one is still tried.
                if (refusal && outcome == QVTNewAccountCostBasisController::Outcome::Stayed)
                    m_refused.append(QJsonObject{{QStringLiteral("field"), QStringLiteral("shares")},
                                                 {QStringLiteral("error"),
                                                  QJsonObject{{QStringLiteral("domain"), refusal.domain()},
                                                              {QStringLiteral("code"), refusal.code()}}}});
                // The controller is no longer on this position, so the purchases left in this
                // entry do not belong to what it shows now.
                if (outcome != QVTNewAccountCostBasisController::Outcome::Stayed)
                    break;
            }
        }
        if (outcome == QVTNewAccountCostBasisController::Outcome::Committed) {
            finished();
            return;
        }
        if (outcome == QVTNewAccountCostBasisController::Outcome::Failed) {
            present(error);
            return;
        }
        // Still on the same position with nothing more to enter. An outcome that passes all three
        // tests means the controller has moved on, and the loop asks it for the next position.
        if (outcome == QVTNewAccountCostBasisController::Outcome::Stayed)
            return;
    }
}

// Takes the balance and its date from the request, then goes one of three ways: investment
// accounts are merged with their positions, other accounts with items go to the review, and the
// rest get one line item for the balance.
bool Run::balanceStep(bool withDate)
{
    Q_UNUSED(withDate);
    step("SetBalance");
    // Overwrites only when the request has the field, so a balance that came with the download
    // stays otherwise. With a downloaded "0" and a "balance" of "125.50", 125.50 is used.
    if (m_request.contains(QStringLiteral("balance")))
        m_info.accountBalance = decimalField(m_request, "balance");
    const QString date = m_request.value(QStringLiteral("date")).toString();
    m_info.accountBalanceDate = date.isEmpty() ? QDateTime()
                                               : probeReadDocumentDate(date, m_info.scratchPadAccountsPackage.get());
    QVTPrimaryAccount *account = m_info.scratchPadAccount;
    Error error;
    if (account->supportsSecurityLineItems()) {
        // Must come before the merge, which compares the positions with what the account holds
        // once the items are in.
        if (!insertDownloaded())
            return false;
        m_info.investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(m_info.investmentPositions, account);
        // The positions do not add up yet. The status step takes over, including the commit, so
        // nothing may be committed here first.
        if (!m_info.investmentPositionFixups.isEmpty()) {
            statusStep();
            return true;
        }
        // As the window's step: the date given holds for an investment account too.
        QVTNewAccountFinishedController::createLineItemForBalance(m_info.accountBalance, m_info.accountBalanceDate, account);
    } else if (!m_info.importDictionaries.isEmpty()) {
        step("InsertLineItemProgress");
        if (!insertDownloaded())
            return false;
        // The review commits and finishes by itself, so this branch must not fall through to the
        // commit below.
        transactionsStep();
        return true;
    } else {
        QVTNewAccountFinishedController::createLineItemForBalance(m_info.accountBalance, m_info.accountBalanceDate, account);
    }
    // Reached by investment accounts with nothing to fix and by accounts with nothing to import.
    if (stopBeforeCommit())
        return true;
    if (!QVTNewAccountFinishedController::commitAccount(account, &error)) {
        present(error);
        return false;
    }
    finished();
    return true;
}

// Walks the two loan steps: the terms, then the scheduled payment. The payment controller's next()
// or skip() stands where the other routes call commitAccount.
void Run::loanSteps()
{
    step("LoanSettings");
    const QJsonObject loan = m_request.value(QStringLiteral("loan")).toObject();
    QVTNewAccountLoanSettingsController terms(m_info);
    if (!terms.scratchPadLoanDetails()) {
        present(Error(QStringLiteral("QVTNewAccountDomain"), 2, QStringLiteral("The loan terms could not be made.")));
        return;
    }
    if (loan.value(QStringLiteral("interval")).isDouble())
        terms.setPaymentInterval(loan.value(QStringLiteral("interval")).toInt());
    if (loan.value(QStringLiteral("payments")).isDouble())
        terms.setTotalNumberOfPayments(loan.value(QStringLiteral("payments")).toInt());
    // Set even when it is missing, which clears it, while the rate, the interval and the number of
    // payments keep their defaults unless given.
    terms.setRemainingPrinciple(decimalField(loan, "principal"));
    if (loan.contains(QStringLiteral("rate")))
        terms.setInterestRate(decimalField(loan, "rate"));
    // Goes in after the other terms, so none of the setters above can replace an amount that was
    // typed.
    if (const auto typed = decimalField(loan, "minimumPayment"))
        terms.scratchPadLoanDetails()->setMinimumPayment(typed);
    // Read back before next(), so the answer shows the payment even when the terms are refused.
    m_minimumPayment = decimalJson(terms.scratchPadLoanDetails()->minimumPayment());
    Error error;
    if (!terms.next(&error)) {
        present(error);
        return;
    }
    step("LoanScheduledPayment");
    const Decimal principal = terms.remainingPrinciple().value_or(Decimal(0));
    QVTNewAccountLoanScheduledPaymentController payment(m_info, terms.scratchPadLoanDetails(), principal,
                                                        terms.paymentInterval());
    // Only a notice: the walk goes on, and the skip below is forced. An error presented later
    // replaces it.
    if (payment.needsTooFewAccountsAlert())
        m_alert = alertJson(QVTNewAccountLoanScheduledPaymentController::tooFewAccountsMessage(),
                            QVTNewAccountLoanScheduledPaymentController::tooFewAccountsInformative());
    const QString payFrom = loan.value(QStringLiteral("payFrom")).toString();
    // Looked up by name in the scratch package. An unknown name is no error; the controller keeps
    // the paying account it has.
    if (!payFrom.isEmpty() && !payment.needsTooFewAccountsAlert())
        if (QVTPrimaryAccount *payer = m_info.scratchPadAccountsPackage->primaryAccountForName(payFrom))
            payment.setPayingAccount(payer);
    // After the paying account is set and before the two amounts are read, so they come from the
    // schedule as it stands now.
    payment.refreshPayoffSchedule();
    m_nextInterest = payment.nextInterestPaymentAmount().toString();
    m_nextPrincipal = payment.nextPrincipalPaymentAmount().toString();
    // The amounts are already noted, so a cancelled run still answers them.
    if (stopBeforeCommit())
        return;
    // With too few accounts there is none to pay from, so the payment is skipped whatever the
    // request says.
    const bool skip = payment.needsTooFewAccountsAlert() || loan.value(QStringLiteral("skip")).toBool(false);
    m_loan = skip ? payment.skip(&error) : payment.next(&error);
    if (!m_loan) {
        present(error);
        return;
    }
    finished();
}

void Run::importInstructionsStep()
{
    step("ImportInstructions");
    // Tests only whether the statement gave a balance: a balance of zero counts and goes straight
    // to the review. The download route in go() treats zero as missing.
    if (m_info.accountBalance) {
        transactionsStep();
        return;
    }
    balanceStep(false);
}

// Reads a statement file and hands its items on. Without a file the step is skipped and the
// balance is asked for. Each early return below leaves the return code null: the run stays on this
// step.
void Run::webImportStep()
{
    step("WebImport");
    const QString file = m_request.value(QStringLiteral("file")).toString();
    if (file.isEmpty()) {
        balanceStep(true); // Skip
        return;
    }
    const QVTNewAccountStatementFile statement
        = QVTNewAccountStatementFile::read(file, m_request.value(QStringLiteral("dateFormat")).toString());
    if (statement.kind == QVTNewAccountStatementFile::Kind::NotRead)
        return; // another kind of file: nothing happens
    if (statement.error) {
        present(statement.error);
        return;
    }
    if (statement.multipleAccounts) {
        m_alert = alertJson(QVTNewAccountStatementFile::multipleAccountsMessage(),
                            QVTNewAccountStatementFile::multipleAccountsInformative());
        return;
    }
    // The format was already passed to read(), so this stops only when the file needs one and the
    // request gave none.
    if (statement.needsDateFormat && m_request.value(QStringLiteral("dateFormat")).toString().isEmpty())
        return; // the date sheet was cancelled
    m_info.importDictionaries = statement.importDictionaries;
    m_info.accountBalance = statement.balance;
    importInstructionsStep();
}

// Reads the setup fields, passes the name and type step, then sends the run down the loan steps or
// one of the routes. An unusable request fails the op; a refusal by the assistant is answered as a
// normal result, with its alert.
ProbeResult Run::go()
{
    Error error;
    const auto name = probeRequiredString(m_request, "name", &error);
    const auto type = probeOptionalInt(m_request, "type", &error);
    const auto code = probeOptionalString(m_request, "currency", &error);
    if (!name || error)
        return ProbeResult::fail(error);
    m_info.accountsPackage = m_document.package();
    // The account is built in this background package, and the document gets it only at the
    // commit. That is what lets a cancelled run leave no trace.
    m_info.scratchPadAccountsPackage = m_document->makeBackgroundAccountsPackage();
    const QString currencyCode = code.value_or(QStringLiteral("USD")).toUpper();
    const QVTCurrencyInfo *common = QVTCurrencyInfo::commonCurrencyInfoForCode(currencyCode);
    // A code that is not among the common ones is still accepted and fills all three fields: "xyz"
    // becomes "XYZ" in each.
    const QVTCurrencyInfo currency = common ? *common : QVTCurrencyInfo{currencyCode, currencyCode, currencyCode};

    step("NameTypeSetup");
    Error refusal;
    // A refused name ends the run on the first step. It is listed in "refused" as well as shown as
    // the alert, and no later step is noted.
    if (!QVTNewAccountNameTypeController::next(m_info, *name, type.value_or(0), currency, &refusal)) {
        m_refused.append(QJsonObject{{QStringLiteral("field"), QStringLiteral("name")},
                                     {QStringLiteral("error"), QJsonObject{{QStringLiteral("domain"), refusal.domain()},
                                                                           {QStringLiteral("code"), refusal.code()}}}});
        present(refusal);
        return answer();
    }
    const qint32 accountType = type.value_or(0);
    if (accountType == 2 || accountType == 12) {
        step("SetInterestRate");
        // Without a rate the step is still noted and the account keeps the rate it has.
        if (const auto rate = decimalField(m_request, "interestRate"))
            m_info.scratchPadAccount->setInterestRate(rate);
    }
    // Leaves before the institution list: for this type "route", "institution" and "download" are
    // not read.
    if (accountType == 10) {
        loanSteps();
        return answer();
    }
    step("FIList");
    const QString route = m_request.value(QStringLiteral("route")).toString(QStringLiteral("notAtFI"));
    const QJsonObject institution = m_request.value(QStringLiteral("institution")).toObject();
    if (route == QLatin1String("notAtFI")) {
        balanceStep(true);
    } else if (route == QLatin1String("otherFI") || route == QLatin1String("webImport")) {
        if (route == QLatin1String("otherFI"))
            step("OtherFISetup");
        if (institution.contains(QStringLiteral("url")))
            m_info.scratchPadAccount->setBankWebSiteURLText(institution.value(QStringLiteral("url")).toString());
        if (institution.contains(QStringLiteral("name")))
            m_info.scratchPadAccount->setBankName(institution.value(QStringLiteral("name")).toString());
        webImportStep();
    } else if (route == QLatin1String("download")) {
        step("OFXSetup");
        step("OFXAccountPicker");
        const QJsonObject download = m_request.value(QStringLiteral("download")).toObject();
        // One unreadable item fails the whole op. Nothing has been inserted yet, so no half of a
        // download is left behind.
        for (const QJsonValue &item : download.value(QStringLiteral("items")).toArray()) {
            Error itemError;
            m_info.importDictionaries.append(probeValueFromJson(item, &itemError));
            if (itemError)
                return ProbeResult::fail(itemError);
        }
        for (const QJsonValue &value : download.value(QStringLiteral("positions")).toArray()) {
            const QJsonObject position = value.toObject();
            QVTInvestmentPositionInfo info;
            info.securitySymbol = position.value(QStringLiteral("symbol")).toString();
            info.securityName = position.value(QStringLiteral("name")).toString();
            info.numberOfShares = decimalField(position, "shares");
            info.marketValue = decimalField(position, "marketValue");
            info.priceAsOf = probeReadDocumentDate(position.value(QStringLiteral("priceAsOf")).toString(), m_document.package());
            // Only collected here. The merge waits until the line items are in.
            m_info.investmentPositions.append(info);
        }
        m_info.accountBalance = decimalField(download, "balance");
        // A missing or zero balance is asked for first: "0" goes to balanceStep, "250.00" straight
        // to the insert and the review.
        if (!m_info.accountBalance || m_info.accountBalance->isZero()) {
            balanceStep(false);
        } else {
            step("InsertLineItemProgress");
            if (insertDownloaded())
                transactionsStep();
        }
    } else {
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"route\" must be notAtFI, download, otherFI or webImport")));
    }
    return answer();
}

// Builds the answer for every way a walk can end. A committed account is read back from the
// document, not from the scratch package, so the answer shows what was really stored.
ProbeResult Run::answer()
{
    // Lets events queued by the commit be handled before the stored account is read.
    QCoreApplication::processEvents();
    QJsonValue account = QJsonValue::Null;
    bool portfolioReport = false;
    if (m_committed && m_info.scratchPadAccount) {
        QVTAccountsPackage *document = m_document.package();
        // Both packages know the account by the same unique ID. If the document does not have it,
        // "account" stays null.
        if (QVTPrimaryAccount *stored = document->primaryAccountForId(m_info.scratchPadAccount->uniqueID())) {
            // Must come before totalBalance() is read for the answer.
            stored->settleBalances();
            account = QJsonObject{
                {QStringLiteral("uniqueID"), stored->uniqueID()},
                {QStringLiteral("name"), stored->name()},
                {QStringLiteral("type"), stored->accountType()},
                {QStringLiteral("balance"), stored->totalBalance().toString()},
                {QStringLiteral("lastImportDate"), stored->lastImportDate().isValid()
                                                       ? QJsonValue(stored->lastImportDate().toUTC().toString(Qt::ISODate))
                                                       : QJsonValue()}};
            // Done before the save, so a report added here is saved with the account.
            portfolioReport = QVTNewAccountFinishedController::addPortfolioReportIfNeeded(*document, stored->accountType());
            Error ignored;
            document->save(&ignored);
        }
    }
    QJsonValue loan = QJsonValue::Null;
    // The terms are described only when the payment step returned them; a loan run that was
    // cancelled or refused answers null.
    if (m_loan)
        loan = probeDescribeLoanTerms(*m_loan);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("steps"), m_steps},
        {QStringLiteral("returnCode"), m_returnCode},
        {QStringLiteral("account"), account},
        {QStringLiteral("fixups"), m_fixups},
        {QStringLiteral("report"), m_report.isEmpty() ? QJsonValue() : QJsonValue(m_report)},
        {QStringLiteral("refused"), m_refused},
        {QStringLiteral("loan"), loan},
        {QStringLiteral("minimumPayment"), m_minimumPayment},
        {QStringLiteral("nextInterestPaymentAmount"), m_nextInterest},
        {QStringLiteral("nextPrincipalPaymentAmount"), m_nextPrincipal},
        {QStringLiteral("portfolioReport"), portfolioReport},
        {QStringLiteral("counters"), m_counters},
        {QStringLiteral("alert"), m_alert}});
}

// Opens the document, walks the assistant once and answers. The document is declared before the
// run and so is destroyed after it, as the run holds a reference to it.
ProbeResult newaccountRun(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    Run run(request, document);
    ProbeResult result = run.go();
    // Handles events the answer and its save may have queued while the run and the document still
    // exist.
    QCoreApplication::processEvents();
    return result;
}

} // namespace

MIRVO_PROBE_OP("newaccount.run", newaccountRun);
