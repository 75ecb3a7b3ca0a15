/*
 * Adds up what the expense categories of a document cost in a period and publishes a sorted list,
 * one entry per top-level category. main runs calculate on local variables and takes the mutex
 * just to store the outcome, so readers of summaries() and isComplete() never wait for the
 * calculation. A cancelled or failed run leaves the stored list empty and isComplete() false,
 * which is how a reader tells it from a period without spending.
 */
#include "QVTSpendingCalculationOperation.h"

#include "QVTDocumentReadability.h"

#include "filesystem/QVTFThreading.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>

using mirvo::Decimal;

Q_LOGGING_CATEGORY(qvtSpendingChartLog, "mirvo.graphs.spending")

QVTSpendingCalculationOperation::QVTSpendingCalculationOperation(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                                 QDateTime startDate, QDateTime endDate,
                                                                 QString baseCurrencyID)
    : m_accountsPackage(std::move(accountsPackage))
    , m_startDate(std::move(startDate))
    , m_endDate(std::move(endDate))
    , m_baseCurrencyID(std::move(baseCurrencyID))
{
}

QVTSpendingCalculationOperation::~QVTSpendingCalculationOperation()
{
    // The operation may lose its last reference on a worker thread, while the package has to be
    // let go on the main thread.
    qvtfReleaseOnMainThread(std::move(m_accountsPackage));
}

std::vector<QVTSpendingSummary> QVTSpendingCalculationOperation::summaries() const
{
    std::lock_guard lock(m_mutex);
    return m_summaries;
}

bool QVTSpendingCalculationOperation::isComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

// Works on the background package, not on the one handed to the constructor. Returns false both
// for cancellation and for failure; a cancellation noticed in the loops leaves the failure text
// alone.
bool QVTSpendingCalculationOperation::calculate(std::vector<QVTSpendingSummary> *summaries, QString *failure)
{
    const std::shared_ptr<QVTAccountsPackage> background = qvtReadableBackgroundPackage(m_accountsPackage, failure);
    if (!background)
        return false;
    QVTCurrency *baseCurrency = background->currencyForId(m_baseCurrencyID);
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(background->currencyFeaturePackage());

    QHash<QVTCategory *, Decimal> costs; // by top-level category
    for (QVTAccount *account : background->orderedActiveDestinationAccounts()) {
        if (isCancelled())
            return false;
        auto *category = dynamic_cast<QVTCategory *>(account);
        if (!category || !category->debit())
            continue;
        QVTCategory *top = category;
        // Climbs to the root, so a cost booked three levels down lands on the same entry as its
        // topmost parent.
        while (QVTCategory *parent = top->parentCategory())
            top = parent;
        // The reference stays valid through the inner loop because nothing is inserted into the
        // hash until the next category.
        Decimal &cost = costs[top];
        for (QVTLineItem *lineItem : category->orderedLineItemsBetweenStartDate(m_startDate, m_endDate)) {
            const Decimal amount = lineItem->transactionAmount();
            QVTCurrency *currency = lineItem->transactionCurrency();
            // Stands when the currencies match or no rate is found, which is how a missing rate
            // counts as 1. With a rate of 0.9, an amount of 10 becomes 9 instead.
            std::optional<Decimal> converted = QVTCurrency::round(amount);
            if (baseCurrency && currency && currency->code() != baseCurrency->code()) {
                const std::optional<Decimal> rate =
                    rates ? rates->exchangeRateFrom(currency->code(), baseCurrency->code()) : std::nullopt;
                if (rate)
                    converted = QVTCurrency::multiply(amount, *rate);
            }
            const std::optional<Decimal> sum = converted ? QVTCurrency::add(cost, *converted) : std::nullopt;
            // One sum out of range ends the whole run, since leaving the item out would show too
            // low a cost.
            if (!sum) {
                *failure = QStringLiteral("the spending of %1 is out of range").arg(category->fullName());
                return false;
            }
            cost = *sum;
        }
    }
    // Filtered after summing, so refunds count against costs: 50 spent and 80 returned gives -30,
    // and the category is dropped.
    for (auto it = costs.cbegin(); it != costs.cend(); ++it) {
        if (it.value() > Decimal(0))
            summaries->push_back({it.key()->name(), it.key()->uniqueID(), it.key()->displayImageURL(), it.value()});
    }
    std::sort(summaries->begin(), summaries->end(), [](const QVTSpendingSummary &a, const QVTSpendingSummary &b) {
        // Equal amounts are ordered by title, because the hash hands its entries over in no fixed
        // order.
        if (a.amount != b.amount)
            return a.amount > b.amount;
        return a.title.localeAwareCompare(b.title) < 0;
    });
    return !isCancelled();
}

void QVTSpendingCalculationOperation::main()
{
    std::vector<QVTSpendingSummary> computed;
    QString failure;
    const bool complete = !isCancelled() && calculate(&computed, &failure);
    // A cancelled run has no failure text and is not logged.
    if (!complete && !failure.isEmpty())
        qCWarning(qvtSpendingChartLog).noquote() << "QVTSpendingCalculationOperation failed:" << failure;
    std::lock_guard lock(m_mutex);
    m_complete = complete;
    if (complete)
        m_summaries = std::move(computed);
}
