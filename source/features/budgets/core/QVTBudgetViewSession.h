#pragma once

#include "budgets/QVTBudgetController.h"
#include "notifications/ObserverToken.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QVTAccountsPackage;
class QVTBudget;
class QVTBudgetItemController;

// What the budget view does without its widgets: the visible period and its
// label, the two envelope selections (one grid at a time, kept by envelope
// rather than by row, so a rebuilt list still means what was chosen),
// removing envelopes and resetting cash moves (both asked first), the
// controls each tab shows, the view option kept in the document's settings,
// and one refresh after a burst of saves.
class QVTBudgetViewSession : public QObject
{
    Q_OBJECT

public:
    enum class Tab { Lists = 0, Envelopes = 1, Report = 2 };
    enum class Grid { Income, Expense };
    // What an action asks of the window.
    enum class Answer { Done, Beep, AskToRemove, AskToReset };

    // The budget is the document's; it must outlive the session.
    explicit QVTBudgetViewSession(QVTBudget &budget, QObject *parent = nullptr);
    ~QVTBudgetViewSession() override;

    QVTBudget &budget() const { return m_budget; }
    QVTBudgetController &budgetController() { return m_controller; }
    QVTAccountsPackage *accountsPackage() const;

    QString visibleBudgetPeriodString() const { return m_periodString; }
    void gotoNextBudgetPeriod() { goBy(1); }
    void gotoPreviousBudgetPeriod() { goBy(-1); }
    void goBy(qint64 periods);

    QList<QVTBudgetItemController *> arrangedObjects(Grid grid);
    // The rows of the chosen envelopes that are still in the list, in order.
    QList<qsizetype> selectionIndexes(Grid grid);
    // A selection in one grid clears the other's; an empty one clears
    // nothing. Rows past the list are dropped.
    void setSelectionIndexes(Grid grid, const QList<qsizetype> &indexes);
    void clearSelection();
    // The chosen envelopes still in the lists: the expense selection first,
    // then the income one.
    QList<QVTBudgetItemController *> selectedBudgetItems();
    bool canRemoveBudgetItem() { return !selectedBudgetItems().isEmpty(); }
    // What identifies an envelope across rebuilt lists.
    static QString identity(const QVTBudgetItemController *envelope);

    Answer removeBudgetItem();
    // The envelopes the removal would take, by name, for its question.
    QString removeDetails();
    // The confirmed removal: every selected envelope, one refresh, one save.
    void doDelete();
    // Every fill and move of the budget goes: asked first.
    Answer resetCashflow();
    // One undo step, one refresh, saved.
    void doResetCashflow();

    Tab tab() const { return m_tab; }
    void selectTab(Tab tab) { m_tab = tab; }
    // "reportNavigationControl", "reportScaleControlView",
    // "addRemoveItemsControl", "fillEnvelopesButton": shown or not.
    QMap<QString, bool> controlsShown() const;

    // Stored in the document under the budget's unique id.
    int budgetViewOption() const;
    void setBudgetViewOption(int option);

    // Envelope lists rebuilt after a change; saves refresh once per burst.
    int refreshCount() const { return m_refreshes; }
    bool refreshPending() const { return m_refreshTimer.isActive(); }
    // The figures after a confirmed sheet or editor: refreshed and saved.
    void budgetItemsChanged();

    static QString removeQuestion();
    static QString resetQuestion();

Q_SIGNALS:
    // The lists or the label changed.
    void refreshed();

private:
    void refreshBudgetPeriodString();
    void refreshBudgetItems();
    void refreshBudgetPackageDidSave();
    void save();

    QVTBudget &m_budget;
    QVTBudgetController m_controller;
    QString m_periodString;
    QStringList m_incomeSelection, m_expenseSelection;
    Tab m_tab = Tab::Lists;
    int m_refreshes = 0;
    QTimer m_refreshTimer;
    mirvo::ObserverToken m_didSave;
};
