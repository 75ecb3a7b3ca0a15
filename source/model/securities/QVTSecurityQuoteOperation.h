#pragma once

#include "securities/QVTHistoricalStockQuoteInfo.h"

#include "runloop/Operation.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QVTAccountsPackage;
class QVTSecurityQuoteOperation;

class QVTSecurityQuoteOperationDelegate
{
public:
    virtual ~QVTSecurityQuoteOperationDelegate() = default;
    // On the main thread, once, however the work ended.
    virtual void securityQuoteOperationDidFinish(QVTSecurityQuoteOperation *operation) = 0;
};

// Turns one answer of the quote service into stored prices of one
// security, on a worker: parses the text into day records, then writes
// each into the security's price of that day in a background package of
// its own and saves; the save reaches the document through the package's
// merge. A value the answer lacks leaves the stored one as it was.
class QVTSecurityQuoteOperation : public mirvo::Operation
{
public:
    QVTSecurityQuoteOperation();
    ~QVTSecurityQuoteOperation() override;

    QString securitySymbol() const { return m_symbol; }
    void setSecuritySymbol(const QString &symbol) { m_symbol = symbol; }
    bool isHistoricalQuote() const { return m_historical; }
    void setIsHistoricalQuote(bool historical) { m_historical = historical; }
    QString pricesString() const { return m_pricesString; }
    void setPricesString(const QString &text) { m_pricesString = text; }
    void setAccountsPackage(std::shared_ptr<QVTAccountsPackage> package) { m_package = std::move(package); }
    void setReportFundsAs1(bool on) { m_reportFundsAs1 = on; }
    // Null before the work ends: no call at all.
    void setDelegate(QVTSecurityQuoteOperationDelegate *delegate);

    // The parsed records, oldest first (after the work).
    QList<QVTHistoricalStockQuoteInfo> prices() const;

    struct StoreResult
    {
        bool securityFound = false;
        int inserted = 0;
        int updated = 0;
        bool saved = false;
    };
    // The storing step on its own, in the given package's context, on the
    // calling thread: records without a date are left out; each record
    // goes into the first stored price of its day, else one price is
    // inserted for the day, which a later record of that day then updates.
    // Stops between records when `cancelled` says so; what was written is
    // still saved.
    static StoreResult storeRecords(QVTAccountsPackage *package, const QString &symbol,
                                    const QList<QVTHistoricalStockQuoteInfo> &records,
                                    const std::function<bool()> &cancelled = {});

protected:
    void main() override;

private:
    void tellDelegate();

    QString m_symbol;
    bool m_historical = false;
    bool m_reportFundsAs1 = false;
    QString m_pricesString;
    std::shared_ptr<QVTAccountsPackage> m_package;
    mutable std::mutex m_lock;
    QVTSecurityQuoteOperationDelegate *m_delegate = nullptr;
    QList<QVTHistoricalStockQuoteInfo> m_prices;
};
