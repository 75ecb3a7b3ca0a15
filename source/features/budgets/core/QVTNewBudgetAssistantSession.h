#pragma once

#include "budgets/QVTBudgetSetupInfo.h"

#include "base/QVTFCalendarInterval.h"
#include "core/Error.h"
#include "decimal/Decimal.h"
#include "securities/QVTCurrencyInfo.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QVTAccountsPackage;
class QVTBudget;

inline constexpr auto kQVTNewBudgetAssistantErrorDomain = "QVTNewBudgetAssistantErrorDomain";
enum QVTNewBudgetAssistantErrorCode {
    QVTNewBudgetAssistantErrorAccountGone = 1,
    QVTNewBudgetAssistantErrorCurrency = 2,
};

// The new-budget assistant without its windows: six steps over a plan on a
// scratch pad (name and period, source accounts, income, expenses, starting
// cash), the last of which creates the budget in the document. A creation
// that fails part way is taken back whole and selects nothing.
class QVTNewBudgetAssistantSession
{
public:
    enum class Step { Name = 1, SourceAccounts, Income, Expense, StartingCash, Finished };
    using Clock = std::function<QDateTime()>;

    // The document's package; it must outlive the session.
    QVTNewBudgetAssistantSession(QVTAccountsPackage &package, Clock clock);

    QVTBudgetSetupInfo &budgetSetupInfo() { return m_setup; }
    Step step() const { return m_step; }
    QDateTime now() const { return m_clock(); }

    // Step 1.
    const QString &budgetName() const { return m_name; }
    void setBudgetName(const QString &name) { m_name = name; }
    const QVTCurrencyInfo &currencyInfo() const { return m_currency; }
    void setCurrencyInfo(const QVTCurrencyInfo &currency) { m_currency = currency; }
    QVTFCalendarIntervalType budgetPeriod() const { return m_period; }
    void setBudgetPeriod(QVTFCalendarIntervalType period) { m_period = period; }
    // The start of the period holding today: never edited.
    QDateTime startDate() const;
    // Says when the budget starts, and that it is not chosen.
    QString startDescription() const;

    // Next is on in step 1 only with a name of some text.
    bool nextEnabled() const;
    // Moves on; false with the error (the step stays) when the step refuses.
    // Entering the last step creates the budget.
    bool next(mirvo::Error *error);
    void goBack();
    bool canCancel() const { return m_step != Step::Finished; }

    // Steps 3 to 5.
    QString title() const;
    QString totalDescription();
    QString avalibleDescription();
    QString checkBoxTitle() const;
    // Steps 3 and 4: where the amounts proposed come from.
    QString estimateDescription() const;
    QList<QVTBudgetSetupInfo::Row> categories();
    // What the expense envelopes may start with: the cash of the budget's
    // non-debit accounts at the start, at most the planned expenses.
    mirvo::Decimal cashToDistribute();
    // Step 5's rows, shared out once per visit: each row without starting
    // cash takes the smaller of what is left and its amount.
    const QList<QVTBudgetSetupInfo::Row> &budgetInfos();

    // Step 6: the budget made, or null when its creation failed (and then
    // the error it failed with).
    QVTBudget *finishedBudget() const { return m_setup.finishedBudget(); }
    const mirvo::Error &finishError() const { return m_finishError; }

    // Amounts of steps 3 to 5 as the budget's currency writes them, and
    // typed ones read back (grouped, with the symbol, or plain); none for
    // text that holds no amount.
    QString currencyText(const mirvo::Decimal &amount) const;
    QString currencyText(const std::optional<mirvo::Decimal> &amount) const
    {
        return amount ? currencyText(*amount) : QString();
    }
    bool amountFromText(const QString &text, std::optional<mirvo::Decimal> *amount) const;
    // "month" for a monthly budget.
    QString periodUnitName() const;

private:
    bool createBudget(mirvo::Error *error);

    QVTAccountsPackage &m_package;
    Clock m_clock;
    QVTBudgetSetupInfo m_setup;
    Step m_step = Step::Name;
    QString m_name;
    QVTCurrencyInfo m_currency;
    QVTFCalendarIntervalType m_period = QVTFCalendarIntervalMonth;
    std::optional<QList<QVTBudgetSetupInfo::Row>> m_budgetInfos;
    mirvo::Error m_finishError;
};
