/*
 * Picks the next scheduled transactions of a document and turns a schedule into one line of text
 * for the summary. Both steps accept null and answer with an empty list or an empty string.
 */
#include "QVTUpcomingTransactions.h"

#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

namespace QVTUpcomingTransactions {

QList<QVTScheduleMatchTemplate *> upcomingTransactions(QVTAccountsPackage *package, qsizetype count)
{
    // The cast also gives null when the package has no such feature package, so both cases end in
    // the empty list below.
    auto *templates =
        package ? dynamic_cast<QVTTransactionTemplateFeaturePackage *>(package->transactionTemplateFeaturePackage())
                : nullptr;
    if (!templates)
        return {};
    // A document with fewer schedules than the count gives all it has.
    return templates->orderedScheduledMatchTemplates().mid(0, count);
}

QString summaryOfScheduledTransaction(QVTScheduleMatchTemplate *schedule, const QTimeZone &timeZone)
{
    if (!schedule)
        return QString();
    mirvo::DateFormatter dates(mirvo::Locale::current());
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    dates.setTimeZone(timeZone);
    QVTTransactionTemplate *transactionTemplate = schedule->transactionTemplate();
    QString payee = transactionTemplate ? transactionTemplate->title() : QString();
    // Covers a schedule without a template as well as a template with an empty title.
    if (payee.isEmpty())
        payee = qvtLocalizedString(QStringLiteral("No payee"));
    QString amount;
    // Without a template there is no currency to format in, so the amount stays empty; a template
    // without an amount shows zero.
    if (transactionTemplate)
        amount = QVTTransactionTemplateDisplay::currencyNumberFormatter(*transactionTemplate)
                     .stringFromNumber(transactionTemplate->amount().value_or(mirvo::Decimal(0)));
    // The three texts are filled in by one call, so a payee containing something like %3 is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2 %3").arg(dates.format(schedule->nextDate()), payee, amount);
}

} // namespace QVTUpcomingTransactions

QString QVTUpcomingTransactions::summaryOfScheduledTransaction(QVTScheduleMatchTemplate *schedule)
{
    return summaryOfScheduledTransaction(schedule, QTimeZone::systemTimeZone());
}
