#pragma once

// A document with a tree of categories for the categories view's tests,
// saved in a temporary package and read back where a change must last.

#include "LedgerTestSupport.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

class CategoryTreeTest : public LedgerTest
{
protected:
    // Makes the missing levels of the path too.
    QVTCategory *cat(const char *fullName, bool debit = true)
    {
        mirvo::Error error;
        QVTCategory *made = package->insertNewCategoryWithFullName(QString::fromUtf8(fullName), debit, true, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // An envelope of a budget "Household" (made on first use) tracking the
    // account or category.
    void budget(const QVTAccount *account)
    {
        QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*package);
        ASSERT_TRUE(budgets);
        if (budgets->orderedBudgets().isEmpty()) {
            mirvo::Error error;
            ASSERT_TRUE(budgets->insertNewBudgetWithName(QStringLiteral("Household"), nullptr, QVTFCalendarIntervalMonth,
                                                         QDateTime(QDate(2024, 1, 1), QTime(0, 0)), &error))
                << error.localizedDescription().toStdString();
        }
        QVTBudgetItem *item = budgets->orderedBudgets().first()->currentSnapShot()->insertNewBudgetItem();
        item->setAccount(account);
    }

    qsizetype budgetItemCount(QVTAccountsPackage &in)
    {
        mirvo::Error error;
        return in.managedObjectContext()->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("BudgetItem")), &error);
    }

    void saveDocument()
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // The document as the next opening reads it.
    std::shared_ptr<QVTAccountsPackage> reopen()
    {
        auto reopened = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error))
            << error.localizedDescription().toStdString();
        return reopened;
    }

    static QStringList fullNames(const QList<QVTCategory *> &categories)
    {
        QStringList names;
        for (const QVTCategory *category : categories)
            names.append(category->fullName());
        return names;
    }

    static QStringList allFullNames(QVTAccountsPackage &in)
    {
        QStringList names;
        for (QVTAccount *account : in.orderedActiveDestinationAccounts())
            if (account->accountRole() == 2)
                names.append(account->fullName());
        return names;
    }
};
