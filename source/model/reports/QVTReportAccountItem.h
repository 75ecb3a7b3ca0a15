#pragma once

#include "primary/QVTModelObject.h"

class QVTPrimaryAccount;
class QVTReport;

// One stored source account of a report, held by the account's unique id so
// that the report outlives the account's deletion.
class QVTReportAccountItem : public QVTModelObject
{
public:
    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    QVTReport *report() const;
    void setReport(QVTReport *report);

    // Null when no id is stored or no account has it.
    QVTPrimaryAccount *primaryAccount() const;
    // An account without a unique id is refused and logged; the old id stays.
    void setPrimaryAccount(const QVTPrimaryAccount *account);
    QVTPrimaryAccount *account() const { return primaryAccount(); }
    void setAccount(const QVTPrimaryAccount *account) { setPrimaryAccount(account); }
};
