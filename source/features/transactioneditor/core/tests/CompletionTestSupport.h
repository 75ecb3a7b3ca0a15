#pragma once
// A document on disk with categories, accounts and memorized payees, and
// the editor's scratch-pad copy of a transaction, as the editor makes it.

#include "LedgerTestSupport.h"

#include "QVTLineItemFeatureDisplay.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTTransactionType.h"

#include <utility>
#include <vector>

class EditorDocumentTest : public LedgerTest
{
protected:
    QVTTransactionTemplateFeaturePackage &templatesOf(QVTAccountsPackage &p)
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(p);
    }

    QVTCategory *categoryWithFullName(const char *fullName)
    {
        mirvo::Error error;
        QVTCategory *c = package->insertNewCategoryWithFullName(QString::fromUtf8(fullName), true, true, &error);
        EXPECT_NE(c, nullptr) << error.localizedDescription().toStdString();
        return c;
    }

    struct Line {
        QVTAccount *account;
        const char *amount;
    };

    // A memorized payee of the main package: type, register amount (null
    // for none) and its split lines in order.
    QVTTransactionTemplate *memorize(const char *title, const char *type = "Withdrawal", const char *amount = nullptr,
                                     const std::vector<Line> &lines = {})
    {
        QVTTransactionTemplate *t = templatesOf(*package).insertNewTemplateForMatch(nullptr);
        t->setTitle(QString::fromUtf8(title));
        t->setTransactionTypeID(QString::fromLatin1(type));
        if (amount)
            t->setAmount(D(amount));
        QList<QVTLineItemTemplate *> existing = t->orderedLineItems();
        for (size_t i = 0; i < lines.size(); ++i) {
            QVTLineItemTemplate *line = i < size_t(existing.size()) ? existing[qsizetype(i)] : t->insertNewLineItem();
            line->setAccount(lines[i].account);
            line->setTransactionAmount(D(lines[i].amount));
        }
        if (lines.empty())
            t->deleteLineItemTemplate(existing.first());
        return t;
    }

    // Saves the main package and copies the line item's transaction into a
    // new scratch pad; answers the copy's line item.
    QVTLineItem *editorCopyOf(QVTLineItem *original)
    {
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        pad = package->makeScratchPadAccountsPackage();
        auto *copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
        EXPECT_NE(copy, nullptr);
        if (copy) {
            EXPECT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, &error));
        }
        return copy;
    }

    std::shared_ptr<QVTAccountsPackage> pad;
};

// What the editor shows of a transaction: type, number, register amount
// and each split line's account and amount.
struct EditorSnapshot {
    QString type;
    std::optional<qint64> number;
    QString amount;
    std::vector<std::pair<QString, QString>> splits;
    friend bool operator==(const EditorSnapshot &, const EditorSnapshot &) = default;
};

inline void PrintTo(const EditorSnapshot &s, std::ostream *os)
{
    *os << s.type.toStdString() << " #" << (s.number ? std::to_string(*s.number) : "-") << " " << s.amount.toStdString()
        << " [";
    for (const auto &[account, amount] : s.splits)
        *os << account.toStdString() << " " << amount.toStdString() << "; ";
    *os << "]";
}

inline EditorSnapshot snapshotOf(const QVTLineItem &item)
{
    EditorSnapshot s;
    const QVTTransaction *t = item.transaction();
    s.type = t && t->transactionType() ? t->transactionType()->identifier() : QString();
    s.number = t ? t->checkNumber() : std::nullopt;
    s.amount = item.transactionAmount().toString();
    for (const QVTLineItem *split : item.orderedSiblingLineItems())
        s.splits.emplace_back(QVTLineItemFeatureDisplay::fullyQualifiedAccountDisplayName(*split),
                              split->transactionAmount().toString());
    return s;
}
