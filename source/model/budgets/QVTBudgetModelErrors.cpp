/*
 * Builds the error values for refused budget names, item frequencies and item periods. Each maker
 * composes its texts from localized patterns, filling in numbers where needed, and hands them to
 * one shared builder that sets the domain, the code and the user info. The user info also carries
 * the id of the budget or account concerned, when there is one. Null budgets and envelopes are
 * accepted.
 */
#include "budgets/QVTBudgetModelErrors.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"

using namespace mirvo;

namespace {

// Texts missing from the strings table are left out of the user info.
void addText(QVariantMap &info, const char *key, const QString &text)
{
    if (!text.isEmpty())
        info.insert(QString::fromLatin1(key), text);
}

// Fills "%d" and "%@" placeholders in order; the arguments are not scanned again.
QString format(const QString &text, const QStringList &args)
{
    QString out;
    // Counts placeholders met, not arguments used. A placeholder beyond the last argument vanishes
    // from the text, surplus arguments are ignored, and a percent sign before any other character
    // is copied as it stands.
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()
            && (text[i + 1] == QLatin1Char('@') || text[i + 1] == QLatin1Char('d'))) {
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString L(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

Error budgetError(int code, const QString &description, const QString &reason, const QString &suggestion,
                  const QString &budgetKeyValue)
{
    QVariantMap info;
    addText(info, kLocalizedDescriptionKey, description);
    addText(info, kLocalizedFailureReasonErrorKey, reason);
    addText(info, kLocalizedRecoverySuggestionErrorKey, suggestion);
    // The key is left out rather than stored empty, so its presence means that the id is known.
    if (!budgetKeyValue.isEmpty())
        info.insert(QString::fromLatin1(kQVTBudgetModelErrorsBudgetKey), budgetKeyValue);
    return Error(QString::fromLatin1(kQVTBudgetModelErrorsDomain), code, info);
}

// Empty without an envelope or an account, which makes budgetError() omit the budget key.
QString accountIdOf(const QVTBudgetItem *budgetItem)
{
    const QVTAccount *account = budgetItem ? budgetItem->account() : nullptr;
    return account ? account->uniqueID() : QString();
}

// How often an item period comes round in a year; a month's count for any other.
qint64 yearlyCount(QVTFCalendarIntervalType period)
{
    switch (period) {
    case QVTFCalendarIntervalWeek:
        return 52;
    case QVTFCalendarIntervalTwoWeeks:
        return 26;
    case QVTFCalendarIntervalMonth:
        return 12;
    case QVTFCalendarIntervalQuarter:
        return 4;
    case QVTFCalendarIntervalYear:
        return 1;
    default:
        return 12;
    }
}

} // namespace

Error qvtMakeErrorEmptyBudgetName(const QString &, const QVTBudget *budget)
{
    return budgetError(QVTBudgetModelErrorEmptyBudgetName, L("Empty budget name"), QString(),
                       L("All budgets must have a name. Please enter a name for this budget."),
                       budget ? budget->uniqueID() : QString());
}

Error qvtMakeErrorInvalideBudgetItemFrequency(qint64 frequency, const QVTBudgetItem *budgetItem,
                                              const QList<qint64> &validFrequencies)
{
    // This count is the number the message says must be divisible: a weekly envelope with
    // frequency 5 reads "When 52 is divided by the frequency (5)". Without an envelope the monthly
    // 12 is used.
    const qint64 count = yearlyCount(budgetItem ? budgetItem->itemPeriod() : QVTFCalendarIntervalMonth);
    QString choices;
    for (qsizetype i = 0; i < validFrequencies.size(); ++i) {
        const QString value = QString::number(validFrequencies[i]);
        // Every choice but the last gets a comma, and the last gets "or": 1, 2 and 4 become
        // "1,2,or 4". A single choice still reads "or 1".
        choices += i + 1 < validFrequencies.size() ? format(QStringLiteral("%d,"), {value}) : format(QStringLiteral("or %d"), {value});
    }
    return budgetError(QVTBudgetModelErrorInvalidFrequencyOrPeriod, L("Invalid frequency"),
                       format(L("When %d is divided by the frequency (%d), the result must be a whole number."),
                              {QString::number(count), QString::number(frequency)}),
                       format(L("Please choose one of the following: %@."), {choices}), accountIdOf(budgetItem));
}

// Shares its code with the frequency error, so only the texts tell the two apart; it has no
// recovery suggestion.
Error qvtMakeErrorInvalideBudgetItemPeriod(qint64 period, const QVTBudgetItem *budgetItem)
{
    return budgetError(QVTBudgetModelErrorInvalidFrequencyOrPeriod, L("Invalid period"),
                       format(L("Budget item period %d is not supported at this time."), {QString::number(period)}),
                       QString(), accountIdOf(budgetItem));
}
