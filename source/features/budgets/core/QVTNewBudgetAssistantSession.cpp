/*
 * Takes a new budget from a named plan on a scratch pad to a real budget in the document. next()
 * and goBack() move one step at a time and do the work of the step being left, such as making the
 * plan or carrying income over to expenses. The text and amount methods read that plan through
 * m_setup, and those tied to certain steps answer empty elsewhere. budgetInfos() writes starting
 * cash on the plan's rows, and createBudget(), run on leaving the starting cash, reads it back
 * while it rebuilds the envelopes against the document's own accounts.
 */
#include "QVTNewBudgetAssistantSession.h"

#include "QVTBudgetAmountText.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

using mirvo::Decimal;
using mirvo::Error;

QVTNewBudgetAssistantSession::QVTNewBudgetAssistantSession(QVTAccountsPackage &package, Clock clock)
    : m_package(package)
    , m_clock(std::move(clock))
{
    m_setup.setAccountsPackage(&package);
    // The document's own currency, never the interface language's.
    const QVTCurrency *own = package.documentCurrency();
    // The lookup is by code, so a document currency missing from the common list falls through to
    // the locale's currency and then to USD, just as having no document currency does.
    const QVTCurrencyInfo *proposed = own ? QVTCurrencyInfo::commonCurrencyInfoForCode(own->code()) : nullptr;
    if (!proposed)
        proposed = QVTCurrencyInfo::commonCurrencyInfoForCode(mirvo::Locale::current().currencyCode());
    if (!proposed)
        proposed = QVTCurrencyInfo::commonCurrencyInfoForCode(QStringLiteral("USD"));
    // The details are copied into m_currency, so the session keeps no pointer into the list. If
    // all three lookups found nothing, m_currency keeps its default value.
    if (proposed)
        m_currency = *proposed;
}

QDateTime QVTNewBudgetAssistantSession::startDate() const
{
    const mirvo::Calendar &calendar = m_package.packageCalendar();
    const QDateTime today = now();
    // A period with no count in a year has no start to round down to, so today itself is used. For
    // a monthly period, 17 May gives the start of May.
    return intervalCountInYear(calendar, m_period) > 0 ? dateByRoundingDownDate(calendar, today, m_period) : today;
}

bool QVTNewBudgetAssistantSession::nextEnabled() const
{
    return m_step != Step::Name || !m_name.isEmpty();
}

bool QVTNewBudgetAssistantSession::next(Error *error)
{
    switch (m_step) {
    case Step::Name:
        // The name is checked before the plan is made, so an empty name creates no scratch budget.
        // When making the plan fails, m_step is still Name and the user can try again.
        if (!nextEnabled() || !m_setup.makeScratchPadBudgetWithName(m_name, m_currency, m_period, startDate(), error))
            return false;
        m_step = Step::SourceAccounts;
        return true;
    case Step::SourceAccounts:
        m_setup.removeBudgetAccounts();
        m_step = Step::Income;
        return true;
    case Step::Income:
        // Runs before the expense page is shown, so that its rows follow what was changed on the
        // income page. goBack() makes the opposite refresh.
        m_setup.refreshExpenseFromIncome();
        m_step = Step::Expense;
        return true;
    case Step::Expense:
        // A new visit of the starting cash shares out afresh.
        m_budgetInfos.reset();
        m_step = Step::StartingCash;
        return true;
    case Step::StartingCash:
        // The step moves on before the budget is created, so a failure also ends in Finished, with
        // its error kept in m_finishError for that page. A further next() then answers false and
        // cannot create a second budget.
        m_step = Step::Finished;
        if (!createBudget(&m_finishError)) {
            mirvo::setError(error, m_finishError);
            return false;
        }
        return true;
    case Step::Finished:
        return false;
    }
    return false;
}

void QVTNewBudgetAssistantSession::goBack()
{
    // Name has no step before it, and Finished is final because creation has already been tried.
    // Neither changes the plan or m_step.
    switch (m_step) {
    case Step::Name:
    case Step::Finished:
        return;
    case Step::Income:
    case Step::Expense:
        m_setup.refreshIncomeFromExpense();
        break;
    case Step::SourceAccounts:
    case Step::StartingCash:
        break;
    }
    // Relies on the enumerators being consecutive and in page order: Expense is 4, so going back
    // gives 3, Income. A step inserted in the enum must stand where its page does.
    m_step = Step(int(m_step) - 1);
}

QString QVTNewBudgetAssistantSession::title() const
{
    switch (m_step) {
    case Step::Income:
        return QVTBudgetText::localized("Plan Your Income");
    case Step::Expense:
        return QVTBudgetText::localized("Plan Your Expenses");
    case Step::StartingCash:
        return QVTBudgetText::localized("Starting Cash In Envelopes");
    default:
        return QString();
    }
}

namespace {

QString mediumDate(const mirvo::Calendar &calendar, const QDateTime &date)
{
    mirvo::DateFormatter formatter(mirvo::Locale::current());
    formatter.setDateStyle(mirvo::DateFormatter::Style::Medium);
    formatter.setTimeStyle(mirvo::DateFormatter::Style::None);
    // The dates are worked out in the package's calendar, so they must be written in its time
    // zone. A midnight there, written in a zone further west, would show the day before.
    formatter.setTimeZone(calendar.timeZone());
    return formatter.format(date);
}

} // namespace

QString QVTNewBudgetAssistantSession::startDescription() const
{
    const mirvo::Calendar &calendar = m_package.packageCalendar();
    return QVTBudgetText::format(QVTBudgetText::localized("The budget starts on %@, the start of the %@ that holds today."),
                                 {mediumDate(calendar, startDate()), calendarUnitNameForIntervalType(calendar, m_period, false, 1)});
}

QString QVTNewBudgetAssistantSession::estimateDescription() const
{
    if (m_step != Step::Income && m_step != Step::Expense)
        return QString();
    const QVTBudget *budget = m_setup.scratchPadBudget();
    const QVTBudgetSnapshot *snapshot = budget ? budget->currentSnapShot() : nullptr;
    const QDateTime start = snapshot ? snapshot->snapshotStartDate() : QDateTime();
    if (!start.isValid())
        return QString();
    // The estimate's own range: the year before the start, its last day included.
    const mirvo::Calendar &calendar = m_package.packageCalendar();
    // Both ends are counted back from the plan's start. A budget starting 1 January 2025 gives 1
    // January 2024 to 31 December 2024, so the start day itself is not in the range.
    const QDateTime from = dateByAddingInterval(calendar, QVTFCalendarIntervalYear, -1, start);
    const QDateTime last = dateByAddingInterval(calendar, QVTFCalendarIntervalDay, -1, start);
    return QVTBudgetText::format(
        QVTBudgetText::localized("The amounts proposed are what each category took per %@ on average from %@ to %@, "
                                 "the year before the budget starts."),
        {periodUnitName(), mediumDate(calendar, from), mediumDate(calendar, last)});
}

QString QVTNewBudgetAssistantSession::periodUnitName() const
{
    return calendarUnitNameForIntervalType(m_package.packageCalendar(), m_setup.budgetPeriod(), false, 1);
}

QString QVTNewBudgetAssistantSession::currencyText(const Decimal &amount) const
{
    const QVTBudget *budget = m_setup.scratchPadBudget();
    const QVTCurrency *currency = budget ? budget->currency() : nullptr;
    // Without a plan or a currency the bare number is returned, so a caller still gets text to
    // show.
    return currency ? currency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

bool QVTNewBudgetAssistantSession::amountFromText(const QString &text, std::optional<Decimal> *amount) const
{
    const QVTBudget *budget = m_setup.scratchPadBudget();
    return qvtBudgetAmountFromText(text, budget ? budget->currency() : nullptr, amount);
}

QString QVTNewBudgetAssistantSession::totalDescription()
{
    if (m_step == Step::Income)
        return QVTBudgetText::format(QVTBudgetText::localized("Total income every %@ %@"),
                                     {periodUnitName(), currencyText(m_setup.totalIncome())});
    if (m_step == Step::Expense)
        return QVTBudgetText::format(QVTBudgetText::localized("Total expenses every %@ %@"),
                                     {periodUnitName(), currencyText(m_setup.totalExpense())});
    return QString();
}

QString QVTNewBudgetAssistantSession::avalibleDescription()
{
    if (m_step != Step::Expense)
        return QString();
    return QVTBudgetText::format(QVTBudgetText::localized("Total income available every %@ %@"),
                                 {periodUnitName(), currencyText(m_setup.totalIncome())});
}

QString QVTNewBudgetAssistantSession::checkBoxTitle() const
{
    if (m_step != Step::StartingCash)
        return QString();
    const mirvo::Calendar &calendar = m_package.packageCalendar();
    const QDateTime start = intervalCountInYear(calendar, m_setup.budgetPeriod()) > 0
                                ? dateByRoundingDownDate(calendar, now(), m_setup.budgetPeriod())
                                : now();
    mirvo::DateFormatter formatter(mirvo::Locale::current());
    formatter.setDateStyle(mirvo::DateFormatter::Style::Short);
    formatter.setTimeStyle(mirvo::DateFormatter::Style::None);
    formatter.setTimeZone(calendar.timeZone());
    return QVTBudgetText::format(QVTBudgetText::localized("Adjust amounts using transactions since %@"),
                                 {formatter.format(start)});
}

QList<QVTBudgetSetupInfo::Row> QVTNewBudgetAssistantSession::categories()
{
    if (m_step == Step::Income)
        return m_setup.income();
    if (m_step == Step::Expense)
        return m_setup.expense();
    return {};
}

// Not a pure query: it also writes the chosen source accounts to the plan's snapshot. Without a
// plan there is nothing to share out and the answer is zero.
Decimal QVTNewBudgetAssistantSession::cashToDistribute()
{
    QVTBudget *budget = m_setup.scratchPadBudget();
    QVTBudgetSnapshot *snapshot = budget ? budget->currentSnapShot() : nullptr;
    if (!snapshot)
        return Decimal(0);
    snapshot->setSourceAccounts(m_setup.budgetAccounts());
    Decimal cash(0);
    // Balances are taken at the plan's start date and in the budget's currency, so accounts held
    // in different currencies can be added up.
    for (QVTPrimaryAccount *account : m_setup.budgetAccounts())
        if (!account->debit())
            cash = cash.add(account->balanceForDate(snapshot->startDate(), budget->currency()), QVTCurrency::decimalBehavior());
    const Decimal planned = m_setup.totalExpense();
    // With 500 in the accounts and 350 planned, 350 is shared out; with 200 in the accounts, 200
    // is. A negative cash total is returned as it is, and budgetInfos() deals with it.
    return planned < cash ? planned : cash;
}

// The result is kept in m_budgetInfos until next() leaves the expense step again, so repeated
// calls during one visit do not share the cash out twice. The returned reference is valid until
// that reset.
const QList<QVTBudgetSetupInfo::Row> &QVTNewBudgetAssistantSession::budgetInfos()
{
    if (!m_budgetInfos) {
        Decimal left = cashToDistribute();
        QList<QVTBudgetSetupInfo::Row> rows;
        for (const QVTBudgetSetupInfo::Row &row : m_setup.expense()) {
            // A row without an account or an amount has no envelope to fill, so it is left out of
            // the page and takes no cash.
            if (!row->account() || !row->amount())
                continue;
            rows.append(row);
            if (row->startingAvailableCash())
                continue;
            // Rows are served in list order. With 300 to share and amounts of 200, 150 and 50,
            // they take 200, 100 and 0.
            Decimal take = *row->amount() < left ? *row->amount() : left;
            // Overdrawn accounts can make the amount left negative, and a row's amount can be
            // negative too. Taking zero keeps such a row from starting below nothing and leaves
            // the remainder unchanged.
            if (take.isNegative())
                take = Decimal(0);
            // Stored on the row itself, which is where createBudget() looks for it.
            row->setStartingAvailableCash(take);
            left = left - take;
        }
        m_budgetInfos = rows;
    }
    return *m_budgetInfos;
}

namespace {

Error accountGone(const QVTAccount *account)
{
    return Error(QString::fromLatin1(kQVTNewBudgetAssistantErrorDomain), QVTNewBudgetAssistantErrorAccountGone,
                 QVTBudgetText::format(QVTBudgetText::localized("The budget could not be created: the account \"%@\" is "
                                                                "no longer in the document."),
                                       {account ? account->name() : QString()}));
}

// Finds the document's object for one from the scratch pad. A null object, no match, a match of
// another type and a deleted match all give null, so callers have one case to test.
template<typename T>
T *counterpart(QVTAccountsPackage &package, mirvo::ManagedObject *object)
{
    auto *found = dynamic_cast<T *>(object ? package.objectForForeignObject(object, false, nullptr) : nullptr);
    return found && !found->isDeleted() ? found : nullptr;
}

void setUpEnvelope(QVTBudgetItem &envelope, const QVTBudgetSetupCategoryInfo &row, bool expense)
{
    envelope.setExpense(expense);
    if (row.amount())
        envelope.setPaymentAmount(*row.amount());
    // Two-week budgets pay weekly envelopes every second week.
    if (row.period() == QVTFCalendarIntervalTwoWeeks) {
        envelope.setItemPeriod(QVTFCalendarIntervalWeek);
        envelope.setItemFrequency(2);
    } else {
        envelope.setItemPeriod(QVTFCalendarIntervalType(row.period()));
        envelope.setItemFrequency(1);
    }
}

} // namespace

bool QVTNewBudgetAssistantSession::createBudget(Error *error)
{
    QVTBudget *plan = m_setup.scratchPadBudget();
    QVTBudgetSnapshot *planSnapshot = plan ? plan->currentSnapShot() : nullptr;
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(m_package);
    mirvo::ManagedObjectContext *context = m_package.managedObjectContext();
    // Tested before the undo group is opened, so this return has no group to close.
    if (!planSnapshot || !budgets || !context)
        return false;
    // Everything made below is one undo group, taken back whole on failure.
    mirvo::UndoManager *undo = context->undoManager();
    undo->beginUndoGrouping();
    // The way out for failures after the group is opened. Pending changes are processed while the
    // group is still open, and then the group is reverted. It returns false so that callers can
    // write return fail(...).
    const auto fail = [&](Error failure) {
        context->processPendingChanges();
        undo->revertOpenGroup();
        // The budget may already have been recorded as finished. It goes with the reverted group,
        // so the pointer to it must go too.
        m_setup.setFinishedBudget(nullptr);
        mirvo::setError(error, std::move(failure));
        return false;
    };

    Error failure;
    // The plan's currency belongs to the scratch pad, so the new budget needs the document's
    // counterpart. The error from that lookup is preferred, and the general one below is used when
    // it gave none.
    auto *currency = plan->currency()
                         ? dynamic_cast<QVTCurrency *>(m_package.objectForForeignObject(plan->currency(), true, &failure))
                         : nullptr;
    if (!currency)
        return fail(failure ? failure
                            : Error(QString::fromLatin1(kQVTNewBudgetAssistantErrorDomain), QVTNewBudgetAssistantErrorCurrency,
                                    QVTBudgetText::localized("The budget's currency could not be added to the document.")));
    QVTBudget *budget = budgets->insertNewBudgetWithName(plan->name(), currency, planSnapshot->budgetPeriod(),
                                                         planSnapshot->startDate(), &failure);
    if (!budget)
        return fail(failure);
    m_setup.setFinishedBudget(budget);
    QVTBudgetSnapshot *snapshot = budget->currentSnapShot();

    QList<QVTPrimaryAccount *> sources;
    // One missing source account stops the whole creation, since a budget over fewer accounts
    // would not be the one planned.
    for (QVTPrimaryAccount *account : m_setup.budgetAccounts()) {
        auto *found = counterpart<QVTPrimaryAccount>(m_package, account);
        if (!found)
            return fail(accountGone(account));
        sources.append(found);
    }
    snapshot->setSourceAccounts(sources);

    QVTBudgetController periodController;
    periodController.setBudget(budget);
    // The figures below use the session's clock, so they agree with the dates shown in the earlier
    // steps.
    periodController.setClock(m_clock);
    // Works out an envelope's ending balance through a temporary item controller. It reads the
    // envelope's account and expense flag, so setUpEnvelope() must have run first.
    const auto endingBalance = [&periodController](QVTBudgetItem *envelope) {
        QVTBudgetItemController figures;
        figures.setController(&periodController);
        figures.setBudgetItem(envelope);
        figures.setAccount(envelope->account());
        figures.setIsExpense(envelope->isExpense());
        return figures.endingCashFlowBalance();
    };

    for (const bool expense : {false, true}) {
        for (const QVTBudgetSetupInfo::Row &row : expense ? m_setup.expense() : m_setup.income()) {
            // Rows with a negative period get no envelope. They are skipped before the account
            // lookup, so a missing account on such a row does not stop the creation.
            if (row->period() < 0)
                continue;
            auto *account = counterpart<QVTAccount>(m_package, row->account());
            if (!account)
                return fail(accountGone(row->account()));
            QVTBudgetItem *envelope = snapshot->budgetItemForAccount(account, true);
            setUpEnvelope(*envelope, *row, expense);
            if (!expense) {
                // The balance is read before the opening balance is set, so it does not contain
                // the value being worked out. Income keeps its sign, unlike expenses below.
                envelope->setOpeningBalance(endingBalance(envelope));
                continue;
            }
            std::optional<Decimal> cash = row->startingAvailableCash();
            // Corrects the cash for what has already moved in the period, so the amount entered
            // holds as of today. With 100 entered and an ending balance of -30, the envelope must
            // start with 130.
            if (cash && m_setup.openBalancesBasedOnToday())
                cash = *cash - endingBalance(envelope);
            // Expense envelopes hold available cash as a negative opening balance, so 130 is
            // stored as -130. A row without starting cash leaves the opening balance untouched.
            if (cash)
                envelope->setOpeningBalance(-*cash);
        }
    }
    periodController.setBudget(nullptr);
    // Saved while the undo group is still open, so that a refused save can be reverted like any
    // earlier failure.
    if (!m_package.save(&failure))
        return fail(failure);
    undo->setActionName(qvtLocalizedString(QStringLiteral("New Budget")));
    undo->endUndoGrouping();
    return true;
}
