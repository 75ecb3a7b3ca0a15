/*
 * Carries one downloaded answer from text to stored prices. On the worker, main parses the text,
 * publishes the records for prices(), has storeRecords write them through a background package,
 * and last tells the delegate on the main thread. m_lock guards only the delegate and the records;
 * the other inputs are read without it, so they must be set before the operation starts.
 * storeRecords uses no member and can be called on its own.
 */
#include "securities/QVTSecurityQuoteOperation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"
#include "filesystem/QVTFThreading.h"
#include "runloop/ThreadCalls.h"
#include "store/ManagedObjectContext.h"

#include <QHash>

#include <algorithm>

using namespace mirvo;

// The user's default applies unless setReportFundsAs1 replaces it before the work starts.
QVTSecurityQuoteOperation::QVTSecurityQuoteOperation()
    : m_reportFundsAs1(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("reportFundsAs1")))
{
    setName(QStringLiteral("Security quote"));
}

QVTSecurityQuoteOperation::~QVTSecurityQuoteOperation()
{
    // The queue lets go of the operation on its worker; the document's
    // package must still die on the main thread.
    if (m_package)
        qvtfReleaseOnMainThread(std::move(m_package));
}

void QVTSecurityQuoteOperation::setDelegate(QVTSecurityQuoteOperationDelegate *delegate)
{
    std::lock_guard guard(m_lock);
    m_delegate = delegate;
}

QList<QVTHistoricalStockQuoteInfo> QVTSecurityQuoteOperation::prices() const
{
    std::lock_guard guard(m_lock);
    return m_prices;
}

void QVTSecurityQuoteOperation::main()
{
    // Cancelled early or without a package, the operation parses nothing and prices() stays empty,
    // but the delegate is still told.
    if (!isCancelled() && m_package) {
        QVTSecurityQuoteParser::Options options;
        options.symbol = m_symbol;
        options.reportFundsAs1 = m_reportFundsAs1;
        QList<QVTHistoricalStockQuoteInfo> records;
        if (m_historical)
            records = QVTSecurityQuoteParser::parseHistory(m_pricesString, options);
        else
            records.append(QVTSecurityQuoteParser::parseCurrentQuote(m_pricesString, options));
        {
            std::lock_guard guard(m_lock);
            m_prices = records;
        }
        // The local shared pointer keeps the background package, and with it the context, alive
        // until storeRecords returns.
        const std::shared_ptr<QVTAccountsPackage> background = m_package->makeBackgroundAccountsPackage();
        if (background && !isCancelled())
            storeRecords(background.get(), m_symbol, records, [this] { return isCancelled(); });
    }
    tellDelegate();
}

void QVTSecurityQuoteOperation::tellDelegate()
{
    // Synchronous, so the updater counts this answer before the operation goes.
    performOnMainThread(
        [this] {
            QVTSecurityQuoteOperationDelegate *delegate = nullptr;
            {
                // The delegate is read here on the main thread, so one cleared there beforehand is
                // not called. The lock ends before the call: the delegate may ask for prices(),
                // which takes the same non-recursive mutex.
                std::lock_guard guard(m_lock);
                delegate = m_delegate;
            }
            if (delegate)
                delegate->securityQuoteOperationDidFinish(this);
        },
        true);
}

QVTSecurityQuoteOperation::StoreResult QVTSecurityQuoteOperation::storeRecords(
    QVTAccountsPackage *package, const QString &symbol, const QList<QVTHistoricalStockQuoteInfo> &records,
    const std::function<bool()> &cancelled)
{
    StoreResult result;
    ManagedObjectContext *context = package ? package->managedObjectContext() : nullptr;
    if (!context)
        return result;
    QVTSecurity *security = package->securityWithSymbol(symbol);
    if (!security || security->uniqueID().isEmpty())
        return result;
    result.securityFound = true;
    const QString securityID = security->uniqueID();

    // These pointers refer into the caller's list, which stays unchanged for the whole call.
    QList<const QVTHistoricalStockQuoteInfo *> dated;
    dated.reserve(records.size());
    for (const QVTHistoricalStockQuoteInfo &record : records)
        if (record.date.isValid())
            dated.append(&record);
    if (dated.isEmpty())
        return result;

    const Calendar &calendar = package->packageCalendar();
    // Days are taken in the package calendar's zone, for records and stored prices alike;
    // otherwise the keys would not meet. 23:30 UTC on the 4th is the 5th in a zone two hours
    // ahead.
    auto dayOf = [&calendar](const QDateTime &date) { return date.toTimeZone(calendar.timeZone()).date(); };
    QDateTime first = dated.first()->date, last = dated.first()->date;
    // The earliest and latest are searched for, so the records may come in any order.
    for (const QVTHistoricalStockQuoteInfo *record : std::as_const(dated)) {
        first = std::min(first, record->date);
        last = std::max(last, record->date);
    }
    const QDateTime from = calendar.startOfDay(first);
    // The end is exclusive: records from the 3rd to the 5th cover up to the start of the 6th.
    // addDays steps the date rather than 24 hours, which matters when the clocks change.
    const QDateTime to = calendar.startOfDay(last).addDays(1);

    // The first stored price of each covered day, oldest first.
    QHash<QDate, QVTSecurityPrice *> byDay;
    {
        const FetchRequest request(
            QStringLiteral("Price"),
            Predicate::parse(QStringLiteral("securityID == %@ && date >= %@ && date < %@"), {securityID, from, to}),
            {{QStringLiteral("date"), true}});
        Error error;
        const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
        if (error)
            qCWarning(qvtfLogCategory) << "stored prices fetch error" << error.localizedDescription();
        // One fetch serves all records. Since it runs oldest first, keeping the first price met
        // for a day keeps its earliest one.
        byDay.reserve(found.size() + dated.size());
        for (ManagedObject *object : found)
            if (auto *price = dynamic_cast<QVTSecurityPrice *>(object))
                if (const QDate day = dayOf(price->date()); !byDay.contains(day))
                    byDay.insert(day, price);
    }

    for (const QVTHistoricalStockQuoteInfo *record : std::as_const(dated)) {
        if (cancelled && cancelled())
            break;
        // Two records of a day with no stored price count as one inserted and one updated, and the
        // later record's values win. A new price takes the record's date; a stored one keeps its
        // own.
        const QDate day = dayOf(record->date);
        QVTSecurityPrice *price = byDay.value(day);
        if (!price) {
            price = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(securityID, record->date, context);
            if (!price)
                continue;
            // A later row of the same day finds this one.
            byDay.insert(day, price);
            ++result.inserted;
        } else {
            ++result.updated;
        }
        // An empty optional is skipped, since passing it on would overwrite the stored value with
        // nothing.
        if (record->closingPrice)
            price->setClosingPrice(record->closingPrice);
        if (record->highPrice)
            price->setHighPrice(record->highPrice);
        if (record->lowPrice)
            price->setLowPrice(record->lowPrice);
        if (record->openingPrice)
            price->setOpeningPrice(record->openingPrice);
    }
    Error error;
    // Also reached after a cancelled loop, so the records written up to then are kept. The counts
    // tell what was written into the context, even when saving fails.
    result.saved = package->save(&error);
    if (!result.saved)
        qCWarning(qvtfLogCategory) << "saving downloaded prices failed" << error.localizedDescription();
    return result;
}
