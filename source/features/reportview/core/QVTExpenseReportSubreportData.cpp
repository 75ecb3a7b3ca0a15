/*
 * Confines a report to a root or a set of accounts picked from its parent. The selection is held
 * as unique ids, not pointers; the root is looked up in the parent's package on first use and kept
 * until its id changes or the caches are invalidated.
 */
#include "QVTExpenseReportSubreportData.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

QVTExpenseReportSubreportData::QVTExpenseReportSubreportData(std::shared_ptr<QVTExpenseReportData> parent)
    : m_parent(std::move(parent))
{
    // The data source is a raw pointer; sharing ownership through m_parent keeps it valid.
    if (m_parent)
        setDataSource(m_parent.get());
}

void QVTExpenseReportSubreportData::setSubRootAccountID(const QString &uniqueID)
{
    m_subRootAccountID = uniqueID;
    m_subRootAccount.reset();
}

QVTAccount *QVTExpenseReportSubreportData::subRootAccount() const
{
    // A failed lookup is cached too, as an engaged null, so it is not repeated before a reset.
    if (!m_subRootAccount) {
        QVTAccount *found = nullptr;
        if (!m_subRootAccountID.isEmpty() && m_parent) {
            if (QVTAccountsPackage *package = m_parent->accountsPackage()) {
                found = package->primaryAccountForId(m_subRootAccountID);
                if (!found)
                    found = package->categoryForId(m_subRootAccountID);
            }
        }
        m_subRootAccount = found;
    }
    return *m_subRootAccount;
}

void QVTExpenseReportSubreportData::setSubDestinationAccountIDsFromAccounts(const QList<QVTAccount *> &accounts)
{
    m_subDestinationAccountIDs.clear();
    for (const QVTAccount *account : accounts) {
        const QString id = account ? account->uniqueID() : QString();
        // Two accounts and a null give two ids plus the uncategorized flag.
        if (id.isEmpty())
            m_includeUncategorized = true;
        else
            m_subDestinationAccountIDs.append(id);
    }
}

void QVTExpenseReportSubreportData::setSubDestinationAccountIDsFromSummaryInfos(const SummaryInfos &summaries)
{
    m_subDestinationAccountIDs.clear();
    for (const QVTExpenseReportSummaryInfo &summary : summaries) {
        const QString id = summary.account ? summary.account->uniqueID() : QString();
        if (id.isEmpty())
            m_includeUncategorized = true;
        else
            m_subDestinationAccountIDs.append(id);
    }
}

void QVTExpenseReportSubreportData::invalidateCaches()
{
    // The id stays, so the next subRootAccount() call looks the account up afresh.
    m_subRootAccount.reset();
}
