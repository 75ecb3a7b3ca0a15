/*
 * Fills a test's document with templates, schedules, import rules and categories through the
 * document's own template feature. A test usually starts with memorize and hands the result to
 * schedule, rule or giveLines, which tie further objects to it. The base fixture's package must
 * exist by then, as templates() dereferences it. No helper calls save, so a test that needs a
 * saved document does that itself.
 */
#pragma once

// Documents with templates for the template list and editor tests.
#include "LedgerTestSupport.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "predicate/Predicate.h"

class TemplateCoreTest : public LedgerTest
{
protected:
    QVTTransactionTemplateFeaturePackage &templates()
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }

    // A memorized payee with the amount and, when given, one schedule of the
    // account at that date.
    QVTTransactionTemplate *memorize(const QString &title, const char *amount = nullptr)
    {
        QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(nullptr);
        t->setTitle(title);
        // Without an amount the setter is not called, and the template keeps what it was inserted
        // with.
        if (amount)
            t->setAmount(D(amount));
        return t;
    }

    QVTScheduleMatchTemplate *schedule(QVTTransactionTemplate *t, QVTPrimaryAccount *account, const QDateTime &date)
    {
        QVTScheduleMatchTemplate *s = templates().insertNewScheduleMatchTemplate(account);
        s->setTransactionTemplate(t);
        s->setNextDate(date);
        return s;
    }

    QVTImportMatchTemplate *rule(QVTTransactionTemplate *t, const QString &payee)
    {
        // The payee goes in as the argument for %@, not as part of the format, so quotes in a name
        // cannot upset the parsing.
        QVTImportMatchTemplate *r = templates().insertNewImportMatchTemplate(
            mirvo::Predicate::parse(QStringLiteral("transaction.title BEGINSWITH[c] %@"), {payee}));
        r->setTransactionTemplate(t);
        return r;
    }

    // Lines (account, amount) in place of the template's lines.
    static void giveLines(QVTTransactionTemplate *t, const QList<std::pair<QVTAccount *, const char *>> &lines)
    {
        // Lines already there go first, or the given ones would be added to them.
        for (QVTLineItemTemplate *line : t->orderedLineItems())
            t->deleteLineItemTemplate(line);
        for (const auto &[account, amount] : lines) {
            QVTLineItemTemplate *line = t->insertNewLineItem();
            // A null amount leaves the line without one, which is not the same as zero.
            line->setAccount(account);
            if (amount)
                line->setTransactionAmount(D(amount));
        }
    }

    QVTCategory *subcategory(const QString &fullName)
    {
        mirvo::Error error;
        return package->insertNewCategoryWithFullName(fullName, true, false, &error);
    }

    static QStringList titlesOf(const QList<QVTTransactionTemplate *> &list)
    {
        QStringList titles;
        for (const QVTTransactionTemplate *t : list)
            titles.append(t->title());
        return titles;
    }
};
