#pragma once

#include "QVTBudgetItemPopUps.h"

#include "core/Error.h"

#include <QList>
#include <QString>

#include <memory>

class QVTAccount;
class QVTAccountsPackage;
class QVTBudgetController;
class QVTBudgetItem;
class QVTBudgetItemController;

// The new envelope sheet without its window: what may get an envelope, the
// envelope prepared on a scratch-pad copy of the document, and Save, which
// makes it in the document's budget.
class QVTNewBudgetItemSession
{
public:
    struct MenuEntry
    {
        enum class Kind { NoCategory, Separator, Account, UncategorizedIncome, UncategorizedExpense };
        Kind kind = Kind::Separator;
        QString title;
        // The document's account, for Kind::Account.
        QVTAccount *account = nullptr;
    };

    // The budget view's period controller; it must outlive the session.
    explicit QVTNewBudgetItemSession(QVTBudgetController &controller);
    ~QVTNewBudgetItemSession();
    QVTNewBudgetItemSession(const QVTNewBudgetItemSession &) = delete;
    QVTNewBudgetItemSession &operator=(const QVTNewBudgetItemSession &) = delete;

    // "No Category", then every saved active category and source account
    // without an envelope that is not a source of the budget, then the
    // uncategorized envelopes the budget lacks.
    const QList<MenuEntry> &categoryMenu() const { return m_menu; }
    void buildCategoryMenu();
    // Prepares the entry's envelope; separators choose nothing.
    void choose(qsizetype entry);

    bool canChangeExpense() const { return m_canChangeExpense; }
    QVTBudgetItemController *scratchPadBudgetItemController();
    // The prepared envelope, to set its amount, period and frequency.
    QVTBudgetItem *preparedBudgetItem() const { return m_prepared; }
    // Refills after the prepared envelope's settings changed.
    QVTBudgetItemPopUps popUps();

    // Without a prepared envelope nothing is stored and the answer is YES.
    bool save(mirvo::Error *error);
    // The document's envelope made or found by Save.
    QVTBudgetItem *itemSaved() const { return m_itemSaved; }

private:
    QVTBudgetController &m_controller;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
    std::unique_ptr<QVTBudgetController> m_scratchController;
    QList<MenuEntry> m_menu;
    QVTBudgetItem *m_prepared = nullptr;
    QVTBudgetItem *m_itemSaved = nullptr;
    bool m_canChangeExpense = false;
};
