/*
 * Drives the new-report assistant as a stack of steps over one shared setup object. The
 * constructor pushes the type step, next() applies what the current step decides and pushes the
 * following one, and goBack() pops. Entering a step through push() also prepares its defaults,
 * such as the category filter or the currency. The setters write straight into the setup object,
 * so choices survive going back unless a later next() resets them. Leaving the name step calls
 * commitReport(), and the session stays there when that fails.
 */
#include "QVTNewReportAssistantSession.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"
#include "locale/Locale.h"

#include <QLocale>

#include <algorithm>

namespace {

QString L(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Each item is localized on its own and joined by a blank line; trailing adds one more blank line
// after the last item.
QString parts(std::initializer_list<const char *> items, bool trailing = false)
{
    QStringList lines;
    for (const char *item : items)
        lines.append(L(item));
    QString text = lines.join(QStringLiteral("\n\n"));
    if (trailing)
        text += QStringLiteral("\n\n");
    return text;
}

// commitReport() picks between the same two lists by the same setting and compares the number of
// covered accounts with the result, so both places must change together.
QList<QVTPrimaryAccount *> sourcesOf(QVTAccountsPackage *package)
{
    return package->useHiddenAccountsInCalculations() ? package->orderedAllSourceAccounts()
                                                      : package->orderedActiveSourceAccounts();
}

} // namespace

QVTNewReportAssistantSession::QVTNewReportAssistantSession(std::shared_ptr<QVTNewReportSetupInfo> setupInfo)
    : m_setupInfo(std::move(setupInfo))
{
    // currentStep() reads the back of m_steps, so the stack must hold a step from the start;
    // goBack() refuses to pop the last one.
    push(Step::Type);
}

const std::vector<QVTReportDescription> &QVTNewReportAssistantSession::reportDescriptions()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference, while the localized texts stay as they were at that moment.
    static const std::vector<QVTReportDescription> descriptions = [] {
        const auto name = [](qint32 type) { return QVTReport::displayNameForReportType(type); };
        return std::vector<QVTReportDescription>{
            {1, L("Income & Expense"),
             L("This report shows a summary of your income and expenses by category for a given period of time.  A bar chart shows fluctuations of your income and expenses, while a pie chart and table give representations over the entire period."),
             parts({"•Income/expense pie chart", "•Cash flow bar chart", "•Expense table"}), QStringLiteral("income_expense_thumb.png"), QStringLiteral("report_piegraph")},
            {3, name(3),
             L("A net worth report shows you how much money you have.  In more financial speak it is your total assets minus total liabilities.  This Mirvo report will show you your networth through time and balance sheet -- a snapshot of your finances at one moment in time."),
             parts({"•Assets/liabities bar graph", "•Pie chart by account type", "•Balance sheet table"}), QStringLiteral("net_worth_thumb.png"), QStringLiteral("report_bargraph")},
            {13, name(13),
             L("A break down of your income and expenses by time, all in a nice, easy to read table. Totals are calculated across columns and down rows."),
             parts({"•Expense table"}), QStringLiteral("expense_timeline_thumb.png"), QStringLiteral("report_table")},
            {14, name(14), L("Your transactions, grouped and totaled by category."),
             parts({"•Transactions grouped by category table"}), QStringLiteral("category_detail_thumb.png"), QStringLiteral("report_table")},
            {12, name(12),
             L("Portfolio summary shows you how your securities are performing; it gives values for cost basis, current value, gains and a few other calculations. This is a great report to get a quick overview of your investments."),
             parts({"•Security performance table"}), QStringLiteral("portfolio_thumb.png"), QStringLiteral("report_investment")},
            {5, name(5),
             L("Investment summary gives an overview of all of your investments.  Specifically, it includes reports on capital gains, investment allocation and return on investment."),
             parts({"•Capital gains table", "•Securities by type/risk pie chart", "•Cash flow bar chart", "•Return on investment table"}),
             QStringLiteral("investment_summary_thumb.png"), QStringLiteral("report_investment")},
            {6, name(6), L("A breakdown of your spending by payee."), parts({"•Payee table"}), QStringLiteral("payee_thumb.png"),
             QStringLiteral("report_table")},
            {9, name(9), L("Summarize your finances in order to help you pay your taxes."),
             parts({"•Taxable categories table", "•Capital gains table"}), QStringLiteral("us_tax_thumb.png"), QStringLiteral("report_table")},
            {8, name(8), L("Report on your credit cards, loans and other liabilities."),
             parts({"•Loan payoff table", "•Liabilities pie chart", "•Liabilities balance sheet table", "•Liabilities bar graph"}, true),
             QStringLiteral("debt_liability_thumb.png"), QStringLiteral("report_table")},
            {15, name(15), L("See how your accounts will look in the future."),
             parts({"•Account balance line graph", "•Account balance summary table"}), QStringLiteral("forecast_thumb.png"),
             QStringLiteral("report_linegraph")},
        };
    }();
    return descriptions;
}

bool QVTNewReportAssistantSession::reportTypeAllowsCategorySelection(qint32 type)
{
    return type == 0 || type == 1 || type == 9 || type == 13 || type == 14;
}

QString QVTNewReportAssistantSession::imageNameForReportType(qint32 type)
{
    // The list has no entry for type 0, so it borrows the image of type 1, "report_piegraph".
    if (type == 0)
        type = 1;
    for (const QVTReportDescription &description : reportDescriptions())
        if (description.reportType == type)
            return description.imageName;
    return {};
}

QString QVTNewReportAssistantSession::stepName(Step step)
{
    switch (step) {
    case Step::Type: return QStringLiteral("type");
    case Step::Sources: return QStringLiteral("sources");
    case Step::Categories: return QStringLiteral("categories");
    case Step::DateRange: return QStringLiteral("dateRange");
    case Step::Name: return QStringLiteral("name");
    case Step::Finished: return QStringLiteral("finished");
    }
    return {};
}

void QVTNewReportAssistantSession::push(Step step)
{
    m_steps.push_back(step);
    m_visited.append(step);
    // Entry work runs only on a push. Going back from the date range to the categories leaves the
    // chosen filter alone, but going forward through the sources step sets it anew.
    if (step == Step::Categories)
        showCategoriesStep();
    if (step == Step::DateRange)
        m_dateOptionShown = m_setupInfo->dateOption;
    if (step == Step::Name)
        currencies(); // the pop-up shows its choice as the step appears
}

void QVTNewReportAssistantSession::goBack()
{
    if (!canGoBack())
        return;
    m_steps.pop_back();
    m_visited.append(m_steps.back());
}

bool QVTNewReportAssistantSession::next(mirvo::Error *error)
{
    QVTNewReportSetupInfo &info = *m_setupInfo;
    switch (currentStep()) {
    case Step::Type:
        // First pass: every account covered; back again: none checked.
        if (!info.excludedAccounts)
            info.excludedAccounts = sourcesOf(info.accountsPackage());
        else
            info.excludedAccounts = QList<QVTPrimaryAccount *>();
        push(Step::Sources);
        return true;
    case Step::Sources:
        if (reportTypeAllowsCategorySelection(info.reportType)) {
            push(Step::Categories);
        } else {
            // Types without a categories step get their date option here each time the sources
            // step is left, so an option picked before going back is replaced: 15 for type 15, 12
            // for the others.
            info.dateOption = info.reportType == 15 ? 15 : 12;
            push(Step::DateRange);
        }
        return true;
    case Step::Categories:
        push(Step::DateRange);
        return true;
    case Step::DateRange:
        if (info.reportType == 15)
            info.includeScheduledTransactions = true;
        push(Step::Name);
        return true;
    case Step::Name:
        // Only a null name is replaced; an empty string that is not null is passed on as it is.
        if (info.reportName.isNull())
            info.reportName = L("Untitled");
        // A failed commit pushes nothing, so the name step remains current and next() can be tried
        // again with the same choices.
        if (!info.commitReport(error))
            return false;
        push(Step::Finished);
        return true;
    case Step::Finished:
        return false;
    }
    return false;
}

void QVTNewReportAssistantSession::showCategoriesStep()
{
    QVTNewReportSetupInfo &info = *m_setupInfo;
    // Either branch replaces the initial filter option 3, which stands for no category step taken.
    if (info.reportType == QVTReport::kUSTaxReportType) {
        info.accountsFilterOption = 2;
        info.destinationAccountsPredicate = QVTReport::taxCategoryPredicate();
    } else {
        info.accountsFilterOption = 1;
    }
}

QList<QVTPrimaryAccount *> QVTNewReportAssistantSession::offeredSourceAccounts() const
{
    return sourcesOf(m_setupInfo->accountsPackage());
}

bool QVTNewReportAssistantSession::isSourceAccountChecked(QVTPrimaryAccount *account) const
{
    // Despite its name, excludedAccounts holds the covered accounts, so being in the list means
    // checked. Before the list exists, no account counts as checked.
    return m_setupInfo->excludedAccounts && m_setupInfo->excludedAccounts->contains(account);
}

void QVTNewReportAssistantSession::setSourceAccountChecked(QVTPrimaryAccount *account, bool checked)
{
    auto &list = m_setupInfo->excludedAccounts;
    if (!list)
        list = QList<QVTPrimaryAccount *>();
    // Removing first keeps an account in the list at most once, which the count comparison in
    // commitReport() relies on.
    list->removeAll(account);
    if (checked)
        list->append(account);
}

QList<QVTAccount *> QVTNewReportAssistantSession::categoryTreeTopLevel() const
{
    QVTAccountsPackage *package = m_setupInfo->accountsPackage();
    QList<QVTAccount *> entries;
    if (package->useHiddenAccountsInCalculations()) {
        for (QVTAccount *account : package->orderedAllDestinationAccounts())
            if (auto *category = dynamic_cast<QVTCategory *>(account); category && !category->parentCategory())
                entries.append(category);
        for (QVTPrimaryAccount *account : package->orderedAllSourceAccounts())
            entries.append(account);
    } else {
        for (QVTCategory *category : package->orderedActiveTopLevelCategories())
            entries.append(category);
        for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts())
            entries.append(account);
    }
    return entries;
}

bool QVTNewReportAssistantSession::isCategoryChecked(QVTAccount *entry) const
{
    return m_setupInfo->destinationAccounts.contains(entry);
}

void QVTNewReportAssistantSession::setCategoryChecked(QVTAccount *entry, bool checked)
{
    // With A over B and C, checking A puts all three in the list, and unchecking A removes all
    // three, even a B that was checked on its own before.
    QList<QVTAccount *> affected{entry};
    if (auto *category = dynamic_cast<QVTCategory *>(entry))
        for (QVTCategory *descendant : category->allDescendentCategories())
            affected.append(descendant);
    QList<QVTAccount *> &list = m_setupInfo->destinationAccounts;
    for (QVTAccount *account : affected) {
        list.removeAll(account);
        if (checked)
            list.append(account);
    }
}

bool QVTNewReportAssistantSession::isCategoryEnabled(QVTAccount *entry) const
{
    // Only the direct parent is consulted. With A over B over C, setCategoryChecked() on A puts B
    // in the list too, and that locks C. Source accounts and top-level categories have no parent
    // here and stay enabled.
    auto *category = dynamic_cast<QVTCategory *>(entry);
    QVTCategory *parent = category ? category->parentCategory() : nullptr;
    return !parent || !isCategoryChecked(parent);
}

void QVTNewReportAssistantSession::toggleSelected()
{
    QList<QVTAccount *> &list = m_setupInfo->destinationAccounts;
    // Descendants are left as they are. With A checked and B not, one call leaves only B checked,
    // and a second call brings A back.
    for (QVTAccount *entry : categoryTreeTopLevel()) {
        if (list.contains(entry))
            list.removeAll(entry);
        else
            list.append(entry);
    }
}

void QVTNewReportAssistantSession::setDateOption(qint32 option)
{
    m_setupInfo->dateOption = option;
    // A custom range needs at least one interval: 0 becomes 1, while 4 is kept. commitReport()
    // turns a range forward only for a count above 0.
    if (option == 13 && m_setupInfo->customDateIntervalCount < 1)
        m_setupInfo->customDateIntervalCount = 1;
}

void QVTNewReportAssistantSession::untilDateChanged(int tag)
{
    // commitReport() takes an invalid date as a range up to today. A nonzero tag fixes the date
    // instead, at the present moment until setReportDate() replaces it.
    m_setupInfo->durationOccursBeforeDate = tag != 0;
    m_setupInfo->reportDate = tag != 0 ? QDateTime::currentDateTimeUtc() : QDateTime();
}

void QVTNewReportAssistantSession::setReportDate(const QDateTime &date)
{
    // An invalid date would read as "up to today" in commitReport(), so it is ignored and the
    // earlier date stays.
    if (!date.isValid())
        return;
    m_setupInfo->durationOccursBeforeDate = true;
    m_setupInfo->reportDate = date;
}

const QList<QVTCurrencyInfo> &QVTNewReportAssistantSession::currencies()
{
    // The list is built once per session. Later calls return it untouched and so leave alone a
    // currency chosen in the meantime.
    if (m_currencies)
        return *m_currencies;
    // The document's own currency, never the interface's: a household in
    // dollars keeps its reports in dollars whatever language it is read in.
    QString proposed = m_setupInfo->currencyInfo ? m_setupInfo->currencyInfo->code : QString();
    if (proposed.isEmpty())
        proposed = documentCurrencyCode();
    QList<QVTCurrencyInfo> infos;
    std::optional<QVTCurrencyInfo> chosen;
    for (const QVTCurrencyInfo &info : QVTCurrencyInfo::commonCurrencyInfos()) {
        // commitReport() passes code, name and symbol on when it has to insert the currency, so an
        // entry lacking one is not offered.
        if (info.code.isEmpty() || info.name.isEmpty() || info.symbol.isEmpty())
            continue;
        infos.append(info);
        if (!chosen && info.code == proposed)
            chosen = info;
    }
    std::stable_sort(infos.begin(), infos.end(), [](const auto &a, const auto &b) { return a.nameLessThan(b); });
    // An earlier choice that is not among the offered currencies is kept rather than cleared. With
    // no earlier choice and no match, the currency stays unset.
    if (!m_setupInfo->currencyInfo || chosen)
        m_setupInfo->currencyInfo = chosen;
    m_currencies = std::move(infos);
    return *m_currencies;
}

QString QVTNewReportAssistantSession::documentCurrencyCode() const
{
    QVTAccountsPackage *package = m_setupInfo->accountsPackage();
    QVTCurrency *own = package ? package->documentCurrency() : nullptr;
    return own ? own->code() : mirvo::Locale::current().currencyCode();
}

QString QVTNewReportAssistantSession::preselectedCurrencyCode()
{
    // This call comes first because it may fill in currencyInfo, which the next line reads.
    const QList<QVTCurrencyInfo> &offered = currencies();
    const QString code = m_setupInfo->currencyInfo ? m_setupInfo->currencyInfo->code : documentCurrencyCode();
    const bool isOffered =
        std::any_of(offered.cbegin(), offered.cend(), [&code](const QVTCurrencyInfo &info) { return info.code == code; });
    return isOffered ? code : QString();
}
