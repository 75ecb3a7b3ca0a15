#pragma once

// A saved document with a split transaction in "Checking", and its copy in a
// scratch pad as the editor edits it.
#include "LedgerTestSupport.h"

#include "QVTTransactionEditorDefaults.h"
#include "QVTTransactionEditorSplitLines.h"

#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "defaults/UserDefaults.h"

#include <memory>
#include <optional>

// One split line: its account (null for none), memo and transaction amount.
struct SplitLine {
    const char *account;
    const char *memo;
    const char *amount;
};

class SplitLinesTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_TRUE(m_defaultsDir.isValid());
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
        checking = account(QStringLiteral("Checking"));
        for (const char *name : {"Food", "Fuel", "Rent"})
            categories.insert(QString::fromLatin1(name), category(QString::fromLatin1(name)));
    }

    void TearDown() override
    {
        splitLines.reset();
        pad.reset();
    }

    QVTAccount *accountNamed(const char *name) const
    {
        return name ? categories.value(QString::fromLatin1(name)) : nullptr;
    }

    // The register line of a new transaction in Checking with these split
    // lines; the register line takes the negated sum.
    QVTLineItem *bookSplits(const QList<SplitLine> &lines, QVTPrimaryAccount *in = nullptr)
    {
        QVTLineItem *line = (in ? in : checking)->insertNewTransaction(dayAt(2026, 3, 1));
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->setTitle(QStringLiteral("Market"));
        mirvo::Decimal sum(0);
        QList<QVTLineItem *> free = line->orderedSiblingLineItems();
        for (const SplitLine &spec : lines) {
            QVTLineItem *split = free.isEmpty() ? t->insertNewLineItem() : free.takeFirst();
            split->setAccount(accountNamed(spec.account));
            split->setMemo(QString::fromUtf8(spec.memo));
            split->setTransactionAmount(D(spec.amount));
            sum = sum + D(spec.amount);
        }
        line->setTransactionAmount(sum.negated());
        t->endEditing();
        return line;
    }

    // Saves the document and copies the transaction of `original` into a
    // fresh scratch pad; the split lines follow the copy (or the original
    // while `editing` is false).
    QVTLineItem *edit(QVTLineItem *original, bool editing = true)
    {
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        splitLines = std::make_unique<QVTTransactionEditorSplitLines>(*defaults);
        if (!editing) {
            splitLines->setLineItem(original, false);
            return original;
        }
        pad = package->makeScratchPadAccountsPackage();
        auto *copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
        EXPECT_TRUE(copy);
        if (!copy)
            return nullptr;
        EXPECT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, &error))
            << error.localizedDescription().toStdString();
        splitLines->setLineItem(copy, true);
        return copy;
    }

    // "account memo amount" of each split line shown, "-" for no account.
    QStringList shownLines() const
    {
        QStringList shown;
        for (const QVTLineItem *l : splitLines->splitLines())
            shown.append(describe(l));
        return shown;
    }

    static QString describe(const QVTLineItem *l)
    {
        if (!l)
            return QStringLiteral("(none)");
        return describe(l->account() ? l->account()->name() : QString(), l->memo(), l->transactionAmount());
    }

    // The same form for expected lines.
    static QStringList describe(const QList<SplitLine> &lines)
    {
        QStringList described;
        for (const SplitLine &l : lines)
            described.append(describe(QString::fromLatin1(l.account), QString::fromUtf8(l.memo), D(l.amount)));
        return described;
    }

    static QString describe(const QString &account, const QString &memo, const mirvo::Decimal &amount)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(account.isEmpty() ? QStringLiteral("-") : account, memo, plain(amount))
            .simplified();
    }

    // Without trailing fraction zeros, so 20.00 and 20 read alike.
    static QString plain(const mirvo::Decimal &amount)
    {
        QString text = amount.toString();
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    }

    static mirvo::Decimal sumOf(const QVTTransaction *t)
    {
        mirvo::Decimal sum(0);
        for (const QVTLineItem *l : t->orderedLineItems())
            sum = sum + l->transactionAmount();
        return sum;
    }

    std::unique_ptr<mirvo::UserDefaults> defaults;
    QVTPrimaryAccount *checking = nullptr;
    QHash<QString, QVTAccount *> categories;
    std::shared_ptr<QVTAccountsPackage> pad;
    std::unique_ptr<QVTTransactionEditorSplitLines> splitLines;

private:
    QTemporaryDir m_defaultsDir;
};
