#pragma once

#include "budgets/QVTBudgetController.h"
#include "notifications/ObserverToken.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

class QVTAccountsPackage;
class QVTBudget;
class QVTBudgetItemController;

// What the budget view does without its widgets: the visible period and its
// label, the two envelope selections (one grid at a time), removing
// envelopes and resetting cash moves (both asked first), the controls each
// tab shows, the view option kept in the document's settings, and one
// refresh after a burst of saves.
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
    QList<qsizetype> selectionIndexes(Grid grid) const { return grid == Grid::Income ? m_incomeSelection : m_expenseSelection; }
    // A selection in one grid clears the other's; an empty one clears nothing.
    void setSelectionIndexes(Grid grid, const QList<qsizetype> &indexes);
    // The expense selection first, then the income one.
    QList<QVTBudgetItemController *> selectedBudgetItems();
    bool canRemoveBudgetItem() const { return !m_incomeSelection.isEmpty() || !m_expenseSelection.isEmpty(); }

    Answer removeBudgetItem();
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
    QList<qsizetype> m_incomeSelection, m_expenseSelection;
    Tab m_tab = Tab::Lists;
    int m_refreshes = 0;
    QTimer m_refreshTimer;
    mirvo::ObserverToken m_didSave;
};
