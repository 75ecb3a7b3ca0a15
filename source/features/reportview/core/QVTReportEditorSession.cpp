/*
 * Edits a report through its counterpart in a scratch-pad package and copies the result to the
 * document's report on saving. setupScratchPadForReport comes first: it finds the counterpart,
 * builds the account nodes and sets their checks. Most setters then write straight to the scratch
 * report, while the interval count, its direction and the checked accounts stay in the session
 * until applyChanges reads them. Nodes hold scratch-pad accounts, so applyChanges looks up each
 * one's counterpart before storing it. The m_edited callback hears true on edits and false after
 * setup and on saving.
 */
#include "QVTReportEditorSession.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"
#include "reports/QVTReport.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Finds the object in `package` that corresponds to one from another package. Null input, no match
// and a match of another type all give null, so callers need a single test.
template <typename T>
T *counterpart(QVTAccountsPackage *package, T *object)
{
    return object ? dynamic_cast<T *>(package->objectForForeignObject(object)) : nullptr;
}

QList<QVTAccount *> asAccounts(const QList<QVTPrimaryAccount *> &accounts)
{
    // Copies pointer by pointer, because a list of derived pointers does not convert to a list of
    // base pointers.
    return QList<QVTAccount *>(accounts.begin(), accounts.end());
}

} // namespace

QVTReportEditorSession::QVTReportEditorSession(QVTAccountsPackage *accountsPackage,
                                               QVTAccountsPackage *scratchPadAccountsPackage)
    : m_accountsPackage(accountsPackage), m_scratchPadAccountsPackage(scratchPadAccountsPackage)
{
}

QVTReportEditorSession::~QVTReportEditorSession() = default;

void QVTReportEditorSession::markEdited() const
{
    if (m_edited)
        m_edited(true);
}

bool QVTReportEditorSession::useHidden() const
{
    return m_accountsPackage && m_accountsPackage->useHiddenAccountsInCalculations();
}

void QVTReportEditorSession::setupScratchPadForReport(QVTReport *report)
{
    m_report = report;
    m_scratchPadReport = counterpart(m_scratchPadAccountsPackage, report);
    // Cleared before the early return, so a report without a counterpart does not go on showing
    // the nodes of the one before.
    m_destinationAccountNodes.clear();
    m_sourceAccountNodes.clear();
    if (!m_scratchPadReport)
        return;
    // This call marks the session edited, although nobody has changed anything yet; the
    // m_edited(false) at the end of setup takes that back.
    setDateOption(m_scratchPadReport->semanticDateOption());
    // The nodes must exist before the two refresh calls, which only set the state of nodes already
    // in the lists.
    buildNodes();
    refreshDestinationAccountNodeStatusesFromAccounts(m_scratchPadReport->storedDestinationAccounts());
    // No stored choice is every account: the list shows them all checked.
    const QList<QVTPrimaryAccount *> storedSources = m_scratchPadReport->storedSourceAccounts();
    m_sourcesAreEveryAccount = storedSources.isEmpty();
    refreshSourceAccountNodesFromAccounts(
        asAccounts(m_sourcesAreEveryAccount ? m_scratchPadReport->sourceAccounts() : storedSources));
    const qint64 count = m_scratchPadReport->dateIntervalCount();
    // The sign of the stored count carries the direction: -3 becomes a count of 3 going forward,
    // and 3 a count of 3 not going forward. applyChanges puts the sign back.
    m_customDateGoesForward = count < 0;
    m_customDateIntervalCount = count < 0 ? -count : count;
    if (m_edited)
        m_edited(false);
}

void QVTReportEditorSession::buildNodes()
{
    QVTAccountsPackage *scratch = m_scratchPadAccountsPackage;
    const QList<QVTPrimaryAccount *> sources =
        useHidden() ? scratch->orderedAllSourceAccounts() : scratch->orderedActiveSourceAccounts();
    const auto byName = [](const auto &a, const auto &b) {
        return a->account()->name().localeAwareCompare(b->account()->name()) < 0;
    };
    for (QVTPrimaryAccount *account : sources)
        m_sourceAccountNodes.push_back(std::make_unique<QVTReportAccountSelectionNode>(account));
    for (QVTCategory *category : scratch->orderedActiveTopLevelCategories())
        m_destinationAccountNodes.push_back(std::make_unique<QVTReportAccountSelectionNode>(category));
    // Each source account gets a second node here, so checking it as a destination leaves its
    // check as a source alone.
    for (QVTPrimaryAccount *account : sources)
        m_destinationAccountNodes.push_back(std::make_unique<QVTReportAccountSelectionNode>(account));
    // A stable sort keeps nodes of equal name in the order they were added; among destinations, a
    // category comes before an account of the same name.
    std::stable_sort(m_sourceAccountNodes.begin(), m_sourceAccountNodes.end(), byName);
    std::stable_sort(m_destinationAccountNodes.begin(), m_destinationAccountNodes.end(), byName);
}

const QVTReportAccountSelectionNode::Nodes &QVTReportEditorSession::destinationAccountNodes()
{
    return m_destinationAccountNodes;
}

const QVTReportAccountSelectionNode::Nodes &QVTReportEditorSession::sourceAccountNodes()
{
    return m_sourceAccountNodes;
}

void QVTReportEditorSession::refreshDestinationAccountNodeStatusesFromAccounts(const QList<QVTAccount *> &accounts)
{
    if (!accounts.isEmpty()) {
        for (const auto &node : m_destinationAccountNodes)
            node->checkNodesForAccounts(accounts);
        return;
    }
    // An empty list names no accounts, so the filter option decides: 0 checks every node, 1 clears
    // every node, and other options leave the nodes as they are.
    const qint32 option = categoryFilterOption();
    if (option != 0 && option != 1)
        return;
    for (const auto &node : m_destinationAccountNodes)
        node->setSelected(option == 0 ? 1 : 0);
}

void QVTReportEditorSession::refreshSourceAccountNodesFromAccounts(const QList<QVTAccount *> &accounts)
{
    // The comparison is by pointer, so `accounts` must come from the scratch-pad package, as the
    // nodes do. An empty list clears every node.
    for (const auto &node : m_sourceAccountNodes)
        node->setSelected(accounts.contains(node->account()) ? 1 : 0);
}

void QVTReportEditorSession::setDateOption(qint32 option)
{
    m_dateOption = option;
    if (!m_scratchPadReport)
        return;
    m_scratchPadReport->setSemanticDateOption(option);
    if (option == 13 && !m_scratchPadReport->date().isValid())
        m_scratchPadReport->setDurationIntervalCount(0);
    // Read after the option is set, so the session takes the count the report holds from then on.
    // This replaces a count given earlier to setCustomDateIntervalCount.
    const qint64 count = m_scratchPadReport->dateIntervalCount();
    m_customDateIntervalCount = count < 0 ? -count : count;
    m_customDateGoesForward = count < 0;
    markEdited();
}

int QVTReportEditorSession::untilDateTag() const
{
    return m_scratchPadReport && m_scratchPadReport->date().isValid() ? 1 : 0;
}

QDateTime QVTReportEditorSession::customDate() const
{
    return m_scratchPadReport ? m_scratchPadReport->date() : QDateTime();
}

void QVTReportEditorSession::setCustomDate(const QDateTime &date)
{
    // An invalid date or the date already set returns before markEdited, so it does not count as
    // an edit.
    if (!m_scratchPadReport || !date.isValid() || date == m_scratchPadReport->date())
        return;
    m_scratchPadReport->setDurationOccursBeforeDate(true);
    m_scratchPadReport->setDate(date);
    markEdited();
}

void QVTReportEditorSession::untilDateChanged(int tag)
{
    if (!m_scratchPadReport)
        return;
    if (tag != 0) {
        m_scratchPadReport->setDurationOccursBeforeDate(true);
        m_scratchPadReport->setDate(QDateTime::currentDateTimeUtc());
    } else {
        m_scratchPadReport->setDurationOccursBeforeDate(false);
        m_scratchPadReport->setDurationIntervalCount(0);
        // Storing an invalid date is what makes untilDateTag answer 0 afterwards.
        m_scratchPadReport->setDate(QDateTime());
    }
    markEdited();
}

qint32 QVTReportEditorSession::customDateIntervalType() const
{
    return m_scratchPadReport ? m_scratchPadReport->durationIntervalType() : 0;
}

void QVTReportEditorSession::setCustomDateIntervalType(qint32 type)
{
    if (!m_scratchPadReport)
        return;
    // Both types are set together, so customDateIntervalType, which reads only the duration's
    // type, speaks for both.
    m_scratchPadReport->setDateIntervalType(type);
    m_scratchPadReport->setDurationIntervalType(type);
    markEdited();
}

void QVTReportEditorSession::setCustomDateIntervalCount(std::optional<qint64> count)
{
    // No count means 1, and -4 becomes 4, since the direction is kept apart in
    // m_customDateGoesForward. The scratch report is not touched; applyChanges takes the count
    // from the session.
    const qint64 value = count.value_or(1);
    m_customDateIntervalCount = value < 0 ? -value : value;
    markEdited();
}

qint32 QVTReportEditorSession::categoryFilterOption() const
{
    return m_scratchPadReport ? m_scratchPadReport->categoryFilterOption() : 1;
}

void QVTReportEditorSession::setCategoryFilterOption(qint32 option)
{
    // The test for an unchanged option matters: without it, a repeated call with 0 or 1 would
    // reverse the nodes a second time.
    if (!m_scratchPadReport || option == m_scratchPadReport->categoryFilterOption())
        return;
    m_scratchPadReport->setCategoryFilterOption(option);
    if (option == 0 || option == 1)
        for (const auto &node : m_destinationAccountNodes)
            node->reverseSelectionState();
    markEdited();
}

bool QVTReportEditorSession::hasNonSelectedAccountNodes()
{
    // Any state other than 1 counts as not selected. With no nodes at all the answer is false.
    return std::any_of(m_destinationAccountNodes.begin(), m_destinationAccountNodes.end(),
                       [](const auto &node) { return node->selected() != 1; });
}

void QVTReportEditorSession::toggleDestinationAccountNodes()
{
    markEdited();
    // Decided once before the loop, because the loop changes what the test reads. With one of
    // three nodes unchecked all three get 1; the next call finds none unchecked and gives them all
    // 0.
    const qint64 state = hasNonSelectedAccountNodes() ? 1 : 0;
    for (const auto &node : m_destinationAccountNodes)
        node->setSelected(state);
}

bool QVTReportEditorSession::reportUsesHiddenAccounts() const
{
    if (!m_report || useHidden())
        return false;
    // Both lists come from the document's package, not the scratch pad, because they are compared
    // by pointer with the accounts of m_report.
    const QList<QVTPrimaryAccount *> activeSources = m_accountsPackage->orderedActiveSourceAccounts();
    const QList<QVTAccount *> activeDestinations = m_accountsPackage->orderedActiveDestinationAccounts();
    // The stored lists: the resolved ones leave hidden accounts out already,
    // while a save from the editor's lists would drop them from the store.
    for (QVTPrimaryAccount *account : m_report->storedSourceAccounts())
        if (!activeSources.contains(account))
            return true;
    for (QVTAccount *account : m_report->storedDestinationAccounts())
        if (!activeDestinations.contains(account))
            return true;
    return false;
}

void QVTReportEditorSession::applyChanges()
{
    if (!m_report || !m_scratchPadReport)
        return;
    QVTReport *scratch = m_scratchPadReport;
    m_report->setName(scratch->name());
    // A currency without a counterpart in the document leaves the report's present currency in
    // place.
    if (QVTCurrency *currency = counterpart(m_accountsPackage, scratch->currency()))
        m_report->setCurrency(currency);
    m_report->setDurationIntervalCount(scratch->durationIntervalCount());
    m_report->setDurationIntervalType(scratch->durationIntervalType());
    // A forward count of 3 is stored as -3, the form setup reads back as forward. A count of 0
    // cannot carry a sign, so it takes the other branch.
    if (m_customDateGoesForward && m_customDateIntervalCount >= 1) {
        m_report->setDateIntervalCount(-m_customDateIntervalCount);
        // A valid date gives 2. Without one, option 13 keeps the scratch report's direction and
        // other options give 0.
        m_report->setDateRoundDirection(scratch->date().isValid() ? 2
                                        : m_dateOption == 13       ? scratch->dateRoundDirection()
                                                                   : 0);
    } else {
        m_report->setDateIntervalCount(m_customDateIntervalCount);
        m_report->setDateRoundDirection(scratch->dateRoundDirection());
    }
    m_report->setDate(scratch->date());
    m_report->setDateIntervalType(scratch->dateIntervalType());
    m_report->setDurationOccursBeforeDate(scratch->durationOccursBeforeDate());
    m_report->setIncludeScheduledTransactions(scratch->includeScheduledTransactions());
    m_report->setIncludeUncategorizedLineItems(scratch->includeUncategorizedLineItems());
    m_report->setCategoryPredicate(scratch->categoryPredicate());
    m_report->setAccountPredicate(scratch->accountPredicate());
    m_report->setCategoryFilterOption(scratch->categoryFilterOption());
    m_report->setUseAccountSmartCriteria(scratch->useAccountSmartCriteria());

    QList<QVTAccount *> checked;
    for (const auto &node : m_destinationAccountNodes)
        node->addAccountsToList(checked);
    QList<QVTAccount *> destinations;
    // Checked accounts with no counterpart in the document are left out of the stored list.
    for (QVTAccount *account : checked)
        if (QVTAccount *main = counterpart(m_accountsPackage, account))
            destinations.append(main);
    m_report->setStoredDestinationAccounts(destinations);

    // The checked accounts are read before any is looked up in the document:
    // a lookup may process changes that rebuild the nodes.
    QList<QVTPrimaryAccount *> chosen;
    bool everyNodeChecked = true;
    for (const auto &node : m_sourceAccountNodes) {
        if (node->selected() == 1)
            chosen.append(dynamic_cast<QVTPrimaryAccount *>(node->account()));
        else
            everyNodeChecked = false;
    }
    QList<QVTPrimaryAccount *> sources;
    for (QVTPrimaryAccount *account : chosen)
        if (auto *main = counterpart(m_accountsPackage, account))
            sources.append(main);
    // A report of every account left with every account checked stays one,
    // so accounts made later join it.
    if (m_sourcesAreEveryAccount && everyNodeChecked)
        sources.clear();
    // An empty list is what setup reads back as every account. A report that named its accounts
    // keeps an explicit list even when every node is checked.
    m_report->setStoredSourceAccounts(sources);
}

bool QVTReportEditorSession::saveReport(mirvo::Error *error)
{
    if (m_edited)
        m_edited(false);
    applyChanges();
    // The step is named after the changes are applied and before they are saved. With no report
    // set up, applyChanges changes nothing but the package is still saved.
    qvtNameUndoStep(m_accountsPackage->managedObjectContext(), "Report Change");
    return m_accountsPackage->save(error);
}
