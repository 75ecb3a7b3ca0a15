/*
 * Works out what a report covers (currency, calendar, period, source accounts and categories) from
 * its stored attributes, and keeps the answers in optional caches. The setters here write an
 * attribute and drop the caches that depend on it; the getters refill them at the next read. A
 * watch on the context clears them after edits made elsewhere. The account getters announce
 * pending changes first, which may run databaseChanged() before they look at their cache. Waking
 * from insert or fetch starts the watch, and turning into a fault ends it.
 */
#include "reports/QVTReport.h"

#include "reports/QVTReportAccountItem.h"
#include "reports/QVTReportCategoryItem.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTModelImages.h"
#include "primary/QVTPrimaryAccount.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "store/ManagedObjectContext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

using namespace mirvo;

namespace {

// The sort is stable, so equal names keep their incoming order. The comparison is case-sensitive
// and ignores the locale: "Zoo" comes before "apple".
template <typename A>
void sortByFullName(QList<A *> &accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const A *a, const A *b) { return QString::compare(a->fullName(), b->fullName()) < 0; });
}

template <typename A>
void sortByName(QList<A *> &accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const A *a, const A *b) { return QString::compare(a->name(), b->name()) < 0; });
}

template <typename Item>
QList<Item *> itemsOf(const ManagedObject &report, const char *key)
{
    // The result is a separate list, so callers can unlink and delete items while looping over it.
    QList<Item *> items;
    for (ManagedObject *object : report.toMany(QString::fromLatin1(key)))
        if (auto *item = dynamic_cast<Item *>(object))
            items.append(item);
    return items;
}

template <typename A>
QList<A *> matching(const QList<A *> &all, const Predicate &predicate)
{
    QList<A *> found;
    for (A *account : all)
        if (predicate.evaluate(*account))
            found.append(account);
    return found;
}

} // namespace

QVTReport::~QVTReport() = default;

QString QVTReport::displayNameForReportType(qint32 type)
{
    // The report type is the index, so the order is bound to the stored numbers: type 3 gives "Net
    // Worth", while -1 or 16 falls back to the first entry. Types 0 and 1 share one name.
    static constexpr std::array<const char *, 16> names{
        "Income & Expense", "Income & Expense", "Capital Gains",     "Net Worth",
        "Return on Investment", "Investment Summary", "Payee Summary", "Budget Summary",
        "Debt/Liability",   "U.S. Tax",         "Business",          "Summary",
        "Portfolio Summary", "Expense Timeline", "Category Detail",   "Forecast"};
    const char *english = type >= 0 && type < qint32(names.size()) ? names[size_t(type)] : names[0];
    return qvtLocalizedString(QString::fromUtf8(english));
}

QString QVTReport::imageNameForReportType(qint32 type)
{
    // Indexed by the same numbers as the display names, so a new type needs an entry in both
    // tables. Here types 0 and 1 differ.
    static constexpr std::array<const char *, 16> names{
        "report_income_expense", "report_income_expense_over_time", "report_capital_gains", "report_net_worth",
        "report_return_on_investment", "report_investment_summary", "report_payee_summary", "report_budget_summary",
        "report_debt_liability", "report_tax", "report_business", "report_summary",
        "report_portfolio_summary", "report_expense_timeline", "report_category_detail", "report_forecast"};
    return QString::fromLatin1(type >= 0 && type < qint32(names.size()) ? names[size_t(type)] : names[0]);
}

QImage QVTReport::imageForReportType(qint32 type)
{
    return QVTModelImages::image(imageNameForReportType(type));
}

QImage QVTReport::thumbnailForReportType(qint32 type)
{
    // Type 3 asks for "report_net_worth_thumbnail"; an unknown type gets the first entry's
    // thumbnail.
    return QVTModelImages::image(imageNameForReportType(type) + QStringLiteral("_thumbnail"));
}

QVTReport *QVTReport::insertNewReport(const QString &name, qint32 type, QVTCurrency *currency, ManagedObjectContext *context,
                                      Error *)
{
    // A null context or a failed insertion gives null, so callers must test the result.
    auto *report = context ? context->insertNewObject<QVTReport>(QStringLiteral("Report")) : nullptr;
    if (!report)
        return nullptr;
    report->setName(name);
    report->setReportType(type);
    // A null currency, or one that setCurrency() refuses for lack of an ID, leaves the ID empty,
    // and currency() then gives the package's default.
    report->setCurrency(currency);
    report->setCalendarID(QString::fromLatin1(kQVTReportGregorianCalendarIdentifier));
    report->setIncludeUncategorizedLineItems(true);
    report->setDateRoundDirection(1);
    // Option 1 means all categories except the stored ones; a new report has none stored, so it
    // starts with all of them.
    report->setCategoryFilterOption(1);
    // A tax report that listed every category would call them all taxable.
    if (type == kUSTaxReportType) {
        report->setCategoryFilterOption(2);
        report->setCategoryPredicate(taxCategoryPredicate());
    }
    report->setUniqueID(qvtfGenerateUniqueId());
    return report;
}

Predicate QVTReport::taxCategoryPredicate()
{
    return Predicate::andPredicate({Predicate::parse(QStringLiteral("taxable==1"))});
}

// --- currency and calendar ---------------------------------------------------

QVTCurrency *QVTReport::currency()
{
    // The cache is an optional holding a pointer: an empty optional means not looked up yet, while
    // a held null is a remembered "none" that is not looked up again until the cache is dropped.
    // An empty stored ID stands for the package's default currency.
    if (!m_currency) {
        QVTAccountsPackage *package = accountsPackage();
        const QString id = stringValue(QStringLiteral("currencyID"));
        if (!package)
            m_currency = nullptr;
        else
            m_currency = id.isEmpty() ? package->defaultCurrencyCreate(true) : package->currencyForId(id);
    }
    return *m_currency;
}

void QVTReport::setCurrency(QVTCurrency *currency)
{
    // Only the ID is stored, so a currency without one could not be found again; it is refused and
    // the former choice stays. Null is accepted and returns the report to the default currency.
    if (currency && currency->uniqueID().isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("currency %1 didn't have permanent id to set on Report").arg(currency->name());
        return;
    }
    setStringValue(QStringLiteral("currencyID"), currency ? currency->uniqueID() : QString());
    m_currency.reset();
}

QVTCurrency *QVTReport::reportCurrency()
{
    // A stored currency that is missing or has been deleted is replaced by the default for this
    // answer only; the stored ID is left as it is.
    if (QVTCurrency *stored = currency(); stored && !stored->isDeleted())
        return stored;
    QVTAccountsPackage *package = accountsPackage();
    return package ? package->defaultCurrencyCreate(true) : nullptr;
}

Calendar QVTReport::gregorianCalendar() const
{
    // The calendar set up on this report wins, then the package's, then the system's current one.
    if (m_calendarSetup)
        return *m_calendarSetup;
    if (QVTAccountsPackage *package = accountsPackage())
        return package->packageCalendar();
    return Calendar::current();
}

std::optional<Calendar> QVTReport::calendar()
{
    // Two optionals are nested: the outer says whether the answer is known, the inner whether
    // there is a calendar. An ID other than empty or Gregorian is remembered as "no calendar". The
    // type is spelled out in the assignments because a bare nullopt would empty the outer one and
    // break the dereference at the end.
    if (!m_calendar) {
        const QString id = calendarID();
        if (id.isEmpty())
            m_calendar = std::optional<Calendar>(m_calendarSetup ? *m_calendarSetup : Calendar::current());
        else if (id == QLatin1String(kQVTReportGregorianCalendarIdentifier))
            m_calendar = std::optional<Calendar>(gregorianCalendar());
        else
            m_calendar = std::optional<Calendar>();
    }
    return *m_calendar;
}

Calendar QVTReport::effectiveCalendar()
{
    // Date arithmetic needs some calendar, so a report whose ID gives none uses the Gregorian one.
    if (const std::optional<Calendar> own = calendar())
        return *own;
    return gregorianCalendar();
}

void QVTReport::setCalendar(const Calendar &calendar)
{
    // The set-up changes first, as setCalendarID() then drops the calendar and period that were
    // built from the old one.
    m_calendarSetup = calendar;
    setCalendarID(QString::fromLatin1(kQVTReportGregorianCalendarIdentifier));
}

void QVTReport::setCalendarSetup(const Calendar &calendar)
{
    // Changes the calendar in memory only; the stored ID is not written, so the two caches must be
    // dropped here.
    m_calendarSetup = calendar;
    m_calendar.reset();
    dropDates();
}

void QVTReport::setCalendarID(const QString &identifier)
{
    setStringValue(QStringLiteral("calendarID"), identifier);
    m_calendar.reset();
    dropDates();
}

// --- criteria ------------------------------------------------------------------

Predicate QVTReport::predicateFor(const char *key) const
{
    // The criteria are unarchived at each call. Empty or unreadable data gives a null predicate,
    // which sourceAccounts() with smart criteria takes as all accounts, but destinationAccounts()
    // with option 2 takes as no categories.
    const QByteArray data = dataValue(QString::fromLatin1(key));
    if (data.isEmpty())
        return Predicate();
    Error error;
    const QVariant value = KeyedUnarchiver::unarchive(data, {QStringLiteral("NSPredicate")}, &error);
    if (error) {
        qCWarning(qvtfLogCategory) << "report criteria cannot be read:" << error.localizedDescription();
        return Predicate();
    }
    return value.value<Predicate>();
}

void QVTReport::setPredicateFor(const char *key, const Predicate &predicate)
{
    // A null predicate leaves the data empty and so clears the stored criteria. A failed archive
    // returns before the write, so the former criteria and the caches stay.
    QByteArray data;
    if (!predicate.isNull()) {
        Error error;
        data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate), &error);
        if (data.isEmpty()) {
            qCWarning(qvtfLogCategory) << "report criteria cannot be archived:" << error.localizedDescription();
            return;
        }
    }
    setDataValue(QString::fromLatin1(key), data);
    dropAccounts();
}

Predicate QVTReport::accountPredicate() const
{
    return predicateFor("accountsPredicateData");
}

void QVTReport::setAccountPredicate(const Predicate &predicate)
{
    setPredicateFor("accountsPredicateData", predicate);
}

Predicate QVTReport::categoryPredicate() const
{
    return predicateFor("categoriesPredicateData");
}

void QVTReport::setCategoryPredicate(const Predicate &predicate)
{
    setPredicateFor("categoriesPredicateData", predicate);
}

void QVTReport::setUseAccountSmartCriteria(bool use)
{
    setFlag("useAccountSmartCriteria", use);
    dropAccounts();
}

// 0 takes the stored categories with their descendants, 1 all but the stored ones, 2 those
// matching the category predicate; destinationAccounts() treats other values as 1.
void QVTReport::setCategoryFilterOption(qint32 option)
{
    setIntegerValue(QStringLiteral("categoryFilterOption"), option);
    dropAccounts();
}

// --- the period ----------------------------------------------------------------

void QVTReport::setDate(const QDateTime &date)
{
    setDateValue(QStringLiteral("date"), date);
    dropDates();
}

void QVTReport::setDateAttribute(const char *key, qint32 value)
{
    setIntegerValue(QString::fromLatin1(key), value);
    dropDates();
}

void QVTReport::setDurationOccursBeforeDate(bool before)
{
    setFlag("durationOccursBeforeDate", before);
    dropDates();
}

QVTReportDateRule QVTReport::dateRule() const
{
    // The rule is a detached value: changing it does nothing to the report until it goes through
    // setDateRule().
    QVTReportDateRule rule;
    rule.date = date();
    rule.dateIntervalType = dateIntervalType();
    rule.dateIntervalCount = dateIntervalCount();
    rule.dateRoundDirection = dateRoundDirection();
    rule.durationIntervalType = durationIntervalType();
    rule.durationIntervalCount = durationIntervalCount();
    rule.durationOccursBeforeDate = durationOccursBeforeDate();
    return rule;
}

void QVTReport::setDateRule(const QVTReportDateRule &rule)
{
    // Only what differs is written, so an unchanged option marks nothing changed.
    const QVTReportDateRule old = dateRule();
    // Each setter called here drops the cached period, so a rule equal to the stored one also
    // leaves that cache in place.
    if (old.date != rule.date)
        setDate(rule.date);
    if (old.dateIntervalType != rule.dateIntervalType)
        setDateIntervalType(rule.dateIntervalType);
    if (old.dateIntervalCount != rule.dateIntervalCount)
        setDateIntervalCount(rule.dateIntervalCount);
    if (old.dateRoundDirection != rule.dateRoundDirection)
        setDateRoundDirection(rule.dateRoundDirection);
    if (old.durationIntervalType != rule.durationIntervalType)
        setDurationIntervalType(rule.durationIntervalType);
    if (old.durationIntervalCount != rule.durationIntervalCount)
        setDurationIntervalCount(rule.durationIntervalCount);
    if (old.durationOccursBeforeDate != rule.durationOccursBeforeDate)
        setDurationOccursBeforeDate(rule.durationOccursBeforeDate);
}

void QVTReport::setSemanticDateOption(qint32 option)
{
    // The calendar is missing only when the stored ID is neither empty nor Gregorian. The option
    // itself is not stored; only the rule fields it changes are written.
    QVTFAssert(calendar().has_value(), QStringLiteral("A report must have a calendar"));
    QVTReportDateRule rule = dateRule();
    rule.applySemanticDateOption(option);
    setDateRule(rule);
}

void QVTReport::setClock(Clock clock)
{
    // The period depends on today(), so a new clock makes the cached one out of date.
    m_clock = std::move(clock);
    dropDates();
}

QDateTime QVTReport::today() const
{
    // A clock that is set replaces the system time, which lets the period be worked out for a
    // chosen moment.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

const QVTReportDateRule::Period &QVTReport::period()
{
    // Worked out once with today() at that moment, so startDate() and endDate() agree with each
    // other; a later day counts only after dropDates(). The returned reference points into the
    // cache and must not be kept past the next drop.
    if (!m_period)
        m_period = dateRule().period(effectiveCalendar(), today());
    return *m_period;
}

QDateTime QVTReport::startDate()
{
    return period().start;
}

QDateTime QVTReport::endDate()
{
    return period().end;
}

QDateTime QVTReport::calculatedDurationDate()
{
    // This and the next two functions are worked out afresh at each call and do not use the cached
    // period.
    return dateRule().calculatedDurationDate(effectiveCalendar(), today());
}

QDateTime QVTReport::calculatedDate()
{
    return dateRule().calculatedDate(effectiveCalendar(), today());
}

QDateTime QVTReport::endDateBySubstractingFromStartDate()
{
    return dateRule().endDateBySubstractingFromStartDate(effectiveCalendar(), today());
}

// --- accounts and categories ---------------------------------------------------

QList<QVTPrimaryAccount *> QVTReport::storedSourceAccounts() const
{
    QList<QVTPrimaryAccount *> accounts;
    // Items that no longer lead to an account are skipped, so the list can be shorter than the
    // number of items.
    for (const QVTReportAccountItem *item : itemsOf<QVTReportAccountItem>(*this, "reportAccountItems"))
        if (QVTPrimaryAccount *account = item->primaryAccount())
            accounts.append(account);
    sortByFullName(accounts);
    return accounts;
}

void QVTReport::setStoredSourceAccounts(const QList<QVTPrimaryAccount *> &accounts)
{
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return;
    // The whole list is replaced: the old items are unlinked and deleted, then one item is made
    // for each account given. The order given is not kept, since storedSourceAccounts() sorts by
    // full name.
    for (QVTReportAccountItem *item : itemsOf<QVTReportAccountItem>(*this, "reportAccountItems")) {
        item->setReport(nullptr);
        context->deleteObject(item);
    }
    for (const QVTPrimaryAccount *account : accounts) {
        auto *item = context->insertNewObject<QVTReportAccountItem>(QStringLiteral("ReportAccountItem"));
        if (!item)
            continue;
        item->setPrimaryAccount(account);
        item->setReport(this);
    }
    // The caches are dropped at once, without waiting for the context's change notice.
    invalidateCachedData();
}

QList<QVTAccount *> QVTReport::storedDestinationAccounts() const
{
    QList<QVTAccount *> categories;
    for (const QVTReportCategoryItem *item : itemsOf<QVTReportCategoryItem>(*this, "reportCategoryItems"))
        if (QVTAccount *category = item->category())
            categories.append(category);
    sortByFullName(categories);
    return categories;
}

void QVTReport::setStoredDestinationAccounts(const QList<QVTAccount *> &accounts)
{
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return;
    // Replaces the category items in the same way as setStoredSourceAccounts() does the account
    // items.
    for (QVTReportCategoryItem *item : itemsOf<QVTReportCategoryItem>(*this, "reportCategoryItems")) {
        item->setReport(nullptr);
        context->deleteObject(item);
    }
    for (const QVTAccount *account : accounts) {
        auto *item = context->insertNewObject<QVTReportCategoryItem>(QStringLiteral("ReportCategoryItem"));
        if (!item)
            continue;
        item->setCategory(account);
        item->setReport(this);
    }
    invalidateCachedData();
}

QList<QVTPrimaryAccount *> QVTReport::sourceAccounts()
{
    // This must come before the cache test, because an announced change can reach
    // databaseChanged() and empty the cache.
    announcePendingChanges();
    if (m_sourceAccounts)
        return *m_sourceAccounts;
    QVTAccountsPackage *package = accountsPackage();
    // The empty answer is not cached, so the accounts appear once the report has a package.
    if (!package)
        return {};
    const bool hiddenCount = package->useHiddenAccountsInCalculations();
    const QList<QVTPrimaryAccount *> all = hiddenCount ? package->orderedAllSourceAccounts()
                                                       : package->orderedActiveSourceAccounts();
    QList<QVTPrimaryAccount *> accounts;
    const Predicate criteria = useAccountSmartCriteria() ? accountPredicate() : Predicate();
    if (!criteria.isNull()) {
        accounts = matching(all, criteria);
    } else {
        // With smart criteria on but no predicate, the stored list read here is replaced by all
        // accounts below.
        accounts = storedSourceAccounts();
        // An empty stored list, or criteria without a predicate, is every account.
        if (accounts.isEmpty() || useAccountSmartCriteria())
            accounts = all;
    }
    // A stored list may name accounts that are no longer active. Stored A and B with B inactive
    // gives A. If both are inactive the result is empty and not all accounts, because the fallback
    // to all has already been passed.
    if (!hiddenCount) {
        const QList<QVTPrimaryAccount *> activeList = package->orderedActiveSourceAccounts();
        const QSet<QVTPrimaryAccount *> active(activeList.cbegin(), activeList.cend());
        accounts.removeIf([&active](QVTPrimaryAccount *account) { return !active.contains(account); });
    }
    sortByName(accounts);
    m_sourceAccounts = accounts;
    return accounts;
}

QList<QVTAccount *> QVTReport::destinationAccounts()
{
    // As in sourceAccounts(), pending changes must be announced before the cache is tested.
    announcePendingChanges();
    if (m_destinationAccounts)
        return *m_destinationAccounts;
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return {};
    const bool hiddenCount = package->useHiddenAccountsInCalculations();
    const QList<QVTAccount *> all = hiddenCount ? package->orderedAllDestinationAccounts()
                                                : package->orderedActiveDestinationAccounts();
    QList<QVTAccount *> categories;
    switch (categoryFilterOption()) {
    case 2:
        // Without criteria nothing matches and the list stays empty; there is no fallback to all
        // categories here.
        if (const Predicate criteria = categoryPredicate(); !criteria.isNull())
            categories = matching(all, criteria);
        break;
    case 0: {
        // The set keeps a category from appearing twice when both it and its ancestor are stored:
        // with Food and its child Dining stored, Dining is added once.
        QSet<QVTAccount *> added;
        auto add = [&](QVTAccount *account) {
            if (!added.contains(account)) {
                added.insert(account);
                categories.append(account);
            }
        };
        for (QVTAccount *stored : storedDestinationAccounts()) {
            add(stored);
            // Descendants join only for a stored account that is a QVTCategory with role 2; other
            // stored accounts stand alone.
            if (auto *category = dynamic_cast<QVTCategory *>(stored); category && stored->accountRole() == 2)
                for (QVTCategory *descendant : category->allDescendentCategories())
                    add(descendant);
        }
        break;
    }
    case 1:
    default: {
        // The stored list excludes here: of A, B and C with B stored, A and C remain. Descendants
        // of an excluded category stay in unless they are stored themselves.
        const QList<QVTAccount *> storedList = storedDestinationAccounts();
        const QSet<QVTAccount *> stored(storedList.cbegin(), storedList.cend());
        for (QVTAccount *account : all)
            if (!stored.contains(account))
                categories.append(account);
        break;
    }
    }
    // This matters for option 0, which starts from the stored list and may bring in inactive
    // categories; the other options already chose from the active ones.
    if (!hiddenCount) {
        const QList<QVTAccount *> activeList = package->orderedActiveDestinationAccounts();
        const QSet<QVTAccount *> active(activeList.cbegin(), activeList.cend());
        categories.removeIf([&active](QVTAccount *account) { return !active.contains(account); });
    }
    sortByFullName(categories);
    m_destinationAccounts = categories;
    return categories;
}

QList<QVTPrimaryAccount *> QVTReport::liabilityAccounts()
{
    const QList<QVTPrimaryAccount *> sources = sourceAccounts();
    // The balance is taken at the end of the report's period, not today.
    const QDateTime end = endDate();
    QList<QVTPrimaryAccount *> debts;
    debts.reserve(sources.size());
    // An account counts as a debt by its kind or by its balance: a non-debit account at -50 is
    // included, one at 0 is not.
    for (QVTPrimaryAccount *account : sources)
        if (account->debit() || account->balanceByDate(end).isNegative())
            debts.append(account);
    return debts;
}

// --- caches and their lifetime ---------------------------------------------------

// The package's account lists follow the change notices; changes not yet
// announced are announced now, so neither they nor this cache are stale.
void QVTReport::announcePendingChanges()
{
    if (ManagedObjectContext *context = managedObjectContext())
        context->processPendingChanges();
}

void QVTReport::dropDates()
{
    // The calendar is kept, as the date attributes do not affect it; a calendar change resets it
    // separately.
    m_period.reset();
}

void QVTReport::dropAccounts()
{
    m_sourceAccounts.reset();
    m_destinationAccounts.reset();
}

void QVTReport::invalidateCachedData()
{
    dropAccounts();
    m_currency.reset();
    m_calendar.reset();
    dropDates();
}

void QVTReport::observeContext()
{
    ManagedObjectContext *context = managedObjectContext();
    // Without a context there is nothing to watch, so the token of an earlier watch is given up.
    if (!context) {
        m_contextChanges = ObserverToken();
        return;
    }
    // The handler captures this, so the token must not outlive the report's use of the context;
    // didTurnIntoFault() gives it up.
    m_contextChanges = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), context,
        [this](const Notification &change) { databaseChanged(change); });
    // Anything cached before the watch began may have missed a change, so the caches start empty.
    invalidateCachedData();
}

// Changes to anything but reports (accounts, transactions, currencies, this
// report's items) may change what the caches hold; so may a change of this
// report's own attributes that did not pass its setters, as an undo.
void QVTReport::databaseChanged(const Notification &change)
{
    for (const char *key : {kInsertedObjectsKey, kUpdatedObjectsKey, kDeletedObjectsKey}) {
        const auto found = change.userInfo.constFind(QString::fromLatin1(key));
        if (found == change.userInfo.constEnd())
            continue;
        for (const ManagedObject *object : found->value<ManagedObjectList>()) {
            // One such object is enough to drop all caches. A notice that lists only other reports
            // leaves them alone, while a null entry counts as a change, since its cast gives null.
            if (object == this || !dynamic_cast<const QVTReport *>(object)) {
                invalidateCachedData();
                return;
            }
        }
    }
}

void QVTReport::awakeFromInsert()
{
    // The base class wakes first in both hooks, then the watch starts, so new and fetched reports
    // follow changes alike.
    QVTModelObject::awakeFromInsert();
    observeContext();
}

void QVTReport::awakeFromFetch()
{
    QVTModelObject::awakeFromFetch();
    observeContext();
}

void QVTReport::didTurnIntoFault()
{
    QVTModelObject::didTurnIntoFault();
    // The watch ends before the caches go, and the caches must go because they hold plain pointers
    // to accounts and a currency that this report does not own.
    m_contextChanges = ObserverToken();
    invalidateCachedData();
}
