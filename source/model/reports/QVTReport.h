#pragma once

#include "primary/QVTModelObject.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportDateRule.h"

#include "calendar/Calendar.h"
#include "core/Error.h"
#include "notifications/NotificationCenter.h"
#include "notifications/ObserverToken.h"
#include "predicate/Predicate.h"

#include <QDateTime>
#include <QImage>
#include <QList>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

class QVTAccount;
class QVTCurrency;
class QVTPrimaryAccount;

namespace mirvo {
class ManagedObjectContext;
}

// The calendar identifier of new reports, the only one this system makes.
inline constexpr auto kQVTReportGregorianCalendarIdentifier = "gregorian";

// A report kept in the source list: its type, name, currency and calendar,
// the accounts that feed it, the categories it reports on, and its period as
// a rule relative to today (or to a fixed date), so that "this year" moves
// with the calendar. It answers the parameters of every report data class.
//
// The resolved accounts, currency, calendar and dates are cached. Each
// setter drops the caches its value feeds; a change of any other object of
// the context (accounts, transactions, the report's own items) drops all.
class QVTReport : public QVTModelObject,
                  public QVTNetWorthReportDataSource,
                  public QVTExpenseReportDataSource,
                  public QVTInvestmentReportDataSource,
                  public QVTLiabilityReportDataSource,
                  public QVTSecurityReportTableDataSource,
                  public QVTPayeeReportTableDataSource,
                  public QVTUSTaxReportDataSource,
                  public QVTExpenseTableReportDataDataSource,
                  public QVTCategoryDetailReportDataDataSource,
                  public QVTForecastReportDataDataSource,
                  public QVTReportTitleSource
{
public:
    using Clock = std::function<QDateTime()>;

    ~QVTReport() override;

    // The localized name of a report type; unknown types are "Income & Expense".
    static QString displayNameForReportType(qint32 type);
    // The picture of a report type for lists and menus, and its larger
    // sample chart for the report assistant's type step; unknown types show
    // the income and expense pictures.
    static QString imageNameForReportType(qint32 type);
    static QImage imageForReportType(qint32 type);
    static QImage thumbnailForReportType(qint32 type);
    QImage image() const { return imageForReportType(reportType()); }
    // A report with the name, type and currency, the Gregorian calendar,
    // uncategorized line items counted, periods rounded to their start,
    // every category but the stored ones (a tax report: the categories
    // matching taxCategoryPredicate()), and a new unique id. The error
    // place is never set.
    static QVTReport *insertNewReport(const QString &name, qint32 type, QVTCurrency *currency,
                                      mirvo::ManagedObjectContext *context, mirvo::Error *error = nullptr);

    // The rows a tax report starts with: the categories marked taxable.
    static mirvo::Predicate taxCategoryPredicate();
    static constexpr qint32 kUSTaxReportType = 9;

    QString name() const { return stringValue(QStringLiteral("name")); }
    void setName(const QString &name) { setStringValue(QStringLiteral("name"), name); }
    qint32 reportType() const { return qint32(integerValue(QStringLiteral("type")).value_or(0)); }
    void setReportType(qint32 type) { setIntegerValue(QStringLiteral("type"), type); }

    // By the stored id: the package's currency, none for an id no currency
    // has, the default currency (made when missing) without an id.
    QVTCurrency *currency();
    // A currency without a unique id is refused and logged; the old one stays.
    void setCurrency(QVTCurrency *currency);

    // The calendar of all date arithmetic; none when the stored identifier
    // names no calendar. Without an identifier, the user's calendar.
    std::optional<mirvo::Calendar> calendar();
    // Stores the calendar's identifier; this object then computes in the
    // given calendar's time zone and week.
    void setCalendar(const mirvo::Calendar &calendar);
    // The time zone and week this object makes its calendar with, stored
    // identifier unchanged (the document's calendar unless set).
    void setCalendarSetup(const mirvo::Calendar &calendar);
    QString calendarID() const { return stringValue(QStringLiteral("calendarID")); }
    void setCalendarID(const QString &identifier);

    bool includeScheduledTransactions() const { return flag("includeScheduledTransactions"); }
    void setIncludeScheduledTransactions(bool include) { setFlag("includeScheduledTransactions", include); }
    bool includeUncategorizedLineItems() const { return flag("includeUncategorizedLineItems"); }
    void setIncludeUncategorizedLineItems(bool include) { setFlag("includeUncategorizedLineItems", include); }

    bool useAccountSmartCriteria() const { return flag("useAccountSmartCriteria"); }
    void setUseAccountSmartCriteria(bool use);
    // Kept as keyed archives, read afresh each time; null when none.
    mirvo::Predicate accountPredicate() const;
    void setAccountPredicate(const mirvo::Predicate &predicate);
    qint32 categoryFilterOption() const { return qint32(integerValue(QStringLiteral("categoryFilterOption")).value_or(1)); }
    void setCategoryFilterOption(qint32 option);
    mirvo::Predicate categoryPredicate() const;
    void setCategoryPredicate(const mirvo::Predicate &predicate);

    // The date rule's attributes.
    QDateTime date() const { return dateValue(QStringLiteral("date")); }
    void setDate(const QDateTime &date);
    qint32 dateIntervalType() const { return int32Value("dateIntervalType", QVTFCalendarIntervalYear); }
    void setDateIntervalType(qint32 type) { setDateAttribute("dateIntervalType", type); }
    qint64 dateIntervalCount() const { return int32Value("dateIntervalCount", 1); }
    // Counts are kept in 32 bits; larger ones are clamped, not wrapped.
    void setDateIntervalCount(qint64 count) { setDateAttribute("dateIntervalCount", clampedCount(count)); }
    qint32 dateRoundDirection() const { return int32Value("dateRoundDirection", 1); }
    void setDateRoundDirection(qint32 direction) { setDateAttribute("dateRoundDirection", direction); }
    qint32 durationIntervalType() const { return int32Value("durationIntervalType", QVTFCalendarIntervalYear); }
    void setDurationIntervalType(qint32 type) { setDateAttribute("durationIntervalType", type); }
    qint64 durationIntervalCount() const { return int32Value("durationIntervalCount", 1); }
    void setDurationIntervalCount(qint64 count) { setDateAttribute("durationIntervalCount", clampedCount(count)); }
    bool durationOccursBeforeDate() const { return flag("durationOccursBeforeDate"); }
    void setDurationOccursBeforeDate(bool before);
    QVTReportDateRule dateRule() const;
    void setDateRule(const QVTReportDateRule &rule);

    // Writes the date attributes of option 0 to 17; reports a report
    // without a calendar, and applies the option all the same.
    void setSemanticDateOption(qint32 option);
    qint32 semanticDateOption() const { return dateRule().semanticDateOption(); }

    // "Today" for the period; the system clock unless set.
    void setClock(Clock clock);
    QDateTime today() const;

    // The period, start inclusive, end exclusive, cached; computed in the
    // Gregorian calendar when the report has none.
    QDateTime startDate();
    QDateTime endDate();
    QDateTime calculatedDurationDate();
    QDateTime calculatedDate();
    QDateTime endDateBySubstractingFromStartDate();
    static qint64 quarterStartMonthForMonth(qint64 month) { return QVTReportDateRule::quarterStartMonthForMonth(month); }

    // The stored lists by full name; ids whose object is gone are left out.
    QList<QVTPrimaryAccount *> storedSourceAccounts() const;
    void setStoredSourceAccounts(const QList<QVTPrimaryAccount *> &accounts);
    QList<QVTAccount *> storedDestinationAccounts() const;
    void setStoredDestinationAccounts(const QList<QVTAccount *> &accounts);

    // The resolved accounts by name and the categories (and accounts used
    // as destinations) by full name, cached.
    QList<QVTPrimaryAccount *> sourceAccounts();
    QList<QVTAccount *> destinationAccounts();
    // The debts among the source accounts, in their order.
    QList<QVTPrimaryAccount *> liabilityAccounts();

    void invalidateCachedData();

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    void didTurnIntoFault() override;

    // The parameters of the data classes.
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return sourceAccounts(); }
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return effectiveCalendar(); }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return endDate(); }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return startDate(); }

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker) override { return sourceAccounts(); }
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker) override { return destinationAccounts(); }
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker) override { return includeUncategorizedLineItems(); }
    QVTCurrency *currencyForExpenseReport(QVTReportAsker) override { return reportCurrency(); }
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker) override { return effectiveCalendar(); }
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker) override { return nullptr; }
    QDateTime startDateForExpenseReport(QVTReportAsker) override { return startDate(); }
    QDateTime endDateForExpenseReport(QVTReportAsker) override { return endDate(); }
    QString titleForExpenseReport(QVTReportAsker) override { return name(); }
    QString reportTitleName(QVTReportAsker) override { return name(); }
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker) override
    {
        return QVTFCalendarIntervalType(durationIntervalType());
    }
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker) override { return quint64(durationIntervalCount()); }

    QList<QVTPrimaryAccount *> sourceAccountsForInvestmentReport(QVTReportAsker) override { return sourceAccounts(); }
    mirvo::Calendar calendarForInvestmentReport(QVTReportAsker) override { return effectiveCalendar(); }
    QVTCurrency *currencyForInvestmentReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime endDateForInvestmentReport(QVTReportAsker) override { return endDate(); }
    QDateTime startDateForInvestmentReport(QVTReportAsker) override { return startDate(); }

    QList<QVTPrimaryAccount *> sourceAccountsForLiabilityReport(QVTReportAsker) override { return liabilityAccounts(); }
    mirvo::Calendar calendarForLiabilityReport(QVTReportAsker) override { return effectiveCalendar(); }
    QVTCurrency *currencyForLiabilityReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime endDateForLiabilityReport(QVTReportAsker) override { return endDate(); }
    QDateTime startDateForLiabilityReport(QVTReportAsker) override { return startDate(); }

    QList<QVTPrimaryAccount *> sourceAccountsForSecurityTable(QVTReportAsker) override { return sourceAccounts(); }
    QDateTime startDateForSecurityTable(QVTReportAsker) override { return startDate(); }
    QDateTime endDateForSecurityTable(QVTReportAsker) override { return endDate(); }
    QVTCurrency *currencyForSecurityTable(QVTReportAsker) override { return reportCurrency(); }
    mirvo::Calendar calendarForSecurityTable(QVTReportAsker) override { return effectiveCalendar(); }

    QList<QVTPrimaryAccount *> sourceAccountsForPayeeReport(QVTReportAsker) override { return sourceAccounts(); }
    mirvo::Calendar calendarForPayeeReport(QVTReportAsker) override { return effectiveCalendar(); }
    QVTCurrency *currencyForPayeeReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime endDateForPayeeReport(QVTReportAsker) override { return endDate(); }
    QDateTime startDateForPayeeReport(QVTReportAsker) override { return startDate(); }

    QList<QVTPrimaryAccount *> sourceAccountsForUSTaxReport(QVTReportAsker) override { return sourceAccounts(); }
    QList<QVTAccount *> destinationAccountsForUSTaxReport(QVTReportAsker) override { return destinationAccounts(); }
    mirvo::Calendar calendarForUSTaxReport(QVTReportAsker) override { return effectiveCalendar(); }
    QVTCurrency *currencyForUSTaxReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime startDateForUSTaxReport(QVTReportAsker) override { return startDate(); }
    QDateTime endDateForUSTaxReport(QVTReportAsker) override { return endDate(); }
    bool includeUncategorizedLineItemsForUSTaxReport(QVTReportAsker) override { return includeUncategorizedLineItems(); }

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override { return sourceAccounts(); }
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override { return destinationAccounts(); }
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override { return startDate(); }
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override { return endDate(); }
    // Also the category detail's question.
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override
    {
        return includeUncategorizedLineItems();
    }
    // No limit on the data columns of a table.
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return ~quint64(0); }

    QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker) override { return sourceAccounts(); }
    QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker) override { return destinationAccounts(); }
    QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime startDateForCategoryDetailReport(QVTReportAsker) override { return startDate(); }
    QDateTime endDateForCategoryDetailReport(QVTReportAsker) override { return endDate(); }
    bool includeUncategorizedLineItemsForCategoryDetailReport(QVTReportAsker) { return includeUncategorizedLineItems(); }

    QList<QVTPrimaryAccount *> sourceAccountsForForecastReport(QVTReportAsker) override { return sourceAccounts(); }
    QVTCurrency *currencyForForecastReport(QVTReportAsker) override { return reportCurrency(); }
    QDateTime startDateForForecastReport(QVTReportAsker) override { return startDate(); }
    QDateTime endDateForForecastReport(QVTReportAsker) override { return endDate(); }
    bool includeUncategorizedLineItemsForForecastReport(QVTReportAsker) override { return includeUncategorizedLineItems(); }

private:
    bool flag(const char *key) const { return boolValue(QString::fromLatin1(key)).value_or(false); }
    void setFlag(const char *key, bool value) { setBoolValue(QString::fromLatin1(key), value); }
    qint32 int32Value(const char *key, qint32 fallback) const
    {
        return qint32(integerValue(QString::fromLatin1(key)).value_or(fallback));
    }
    void setDateAttribute(const char *key, qint32 value);
    static qint32 clampedCount(qint64 count)
    {
        return qint32(std::clamp<qint64>(count, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    }
    mirvo::Predicate predicateFor(const char *key) const;
    void setPredicateFor(const char *key, const mirvo::Predicate &predicate);

    // The currency asked by the data classes: the report's, else the
    // package's default, made when the package has none.
    QVTCurrency *reportCurrency();
    // The report's calendar, or the Gregorian calendar when it has none.
    mirvo::Calendar effectiveCalendar();
    // The Gregorian calendar this object makes "gregorian" into.
    mirvo::Calendar gregorianCalendar() const;
    const QVTReportDateRule::Period &period();
    void announcePendingChanges();
    void dropDates();
    void dropAccounts();
    void observeContext();
    void databaseChanged(const mirvo::Notification &notification);

    Clock m_clock;
    std::optional<mirvo::Calendar> m_calendarSetup;
    mirvo::ObserverToken m_contextChanges;

    std::optional<QList<QVTPrimaryAccount *>> m_sourceAccounts;
    std::optional<QList<QVTAccount *>> m_destinationAccounts;
    std::optional<QVTCurrency *> m_currency;
    std::optional<std::optional<mirvo::Calendar>> m_calendar;
    std::optional<QVTReportDateRule::Period> m_period;
};
