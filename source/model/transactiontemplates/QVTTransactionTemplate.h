#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>

#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

class QVTCurrency;
class QVTImportMatchTemplate;
class QVTLineItemTemplate;
class QVTPayeeMatchTemplate;
class QVTPrimaryAccount;
class QVTMatchTemplate;
class QVTScheduleMatchTemplate;
class QVTTransactionType;

// A memorized transaction: the payee (`title`), a note, a type, the amount
// of the line in the account it is posted into and the split lines on the
// other side. It names no account; its schedules do.
class QVTTransactionTemplate : public QVTModelObject
{
public:
    QString title() const { return stringValue(QStringLiteral("title")); }
    void setTitle(const QString &title) { setStringValue(QStringLiteral("title"), title); }
    QString note() const { return stringValue(QStringLiteral("note")); }
    void setNote(const QString &note) { setStringValue(QStringLiteral("note"), note); }
    // Greater than zero is money in; none or zero lets the account line
    // take whatever balances the split lines.
    std::optional<mirvo::Decimal> amount() const { return decimalValue(QStringLiteral("amount")); }
    void setAmount(const std::optional<mirvo::Decimal> &amount) { setDecimalValue(QStringLiteral("amount"), amount); }
    QString transactionTypeID() const { return stringValue(QStringLiteral("transactionTypeID")); }
    void setTransactionTypeID(const QString &identifier) { setStringValue(QStringLiteral("transactionTypeID"), identifier); }
    // The package's type for the stored identifier; setting stores the type's identifier.
    QVTTransactionType *transactionType() const;
    void setTransactionType(const QVTTransactionType *type);

    // Oldest first.
    QList<QVTLineItemTemplate *> orderedLineItems() const;
    // A new line, linked both ways, created after every line the template has.
    QVTLineItemTemplate *insertNewLineItem();
    // Unlinks and deletes the line; always succeeds.
    bool deleteLineItemTemplate(QVTLineItemTemplate *lineItem, mirvo::Error *error = nullptr);

    QList<QVTMatchTemplate *> matchTemplates() const;
    // The schedules that post the template, in no defined order; empty for
    // a memorized payee.
    QList<QVTScheduleMatchTemplate *> orderedScheduleMatchTemplates() const;
    // The import rules that apply the template, by payee.
    QList<QVTImportMatchTemplate *> orderedImportMatchTemplates() const;
    // The memorized payees of converted documents, by payee.
    QList<QVTPayeeMatchTemplate *> orderedPayeeMatchTemplates() const;

    // The schedule with the earliest next date (the first met among equal
    // dates); null without schedules.
    QVTScheduleMatchTemplate *nextDateMatch() const;
    QDateTime nextDate() const;
    // The source account of the earliest schedule: where every posting of
    // the template goes. Null when that schedule names none or it is gone.
    QVTPrimaryAccount *defaultAccount() const;
    // The currency of the first schedule's account; without schedules the
    // only active currency of the document, else none.
    QVTCurrency *defaultAccountCurrency() const;
    // The account-less line with the most negative amount (any account-less
    // line when none is negative); null, reported as a failed assertion,
    // when every line has an account.
    QVTLineItemTemplate *mainLineItem() const;

    // A unique id when the template has none.
    void markAsCreated();

    // The template's counterpart in another package of the document: the
    // same stored row, else the template with its unique id, else the last
    // with its title; with `create`, a deep copy made there when none is
    // found. Itself in its own package.
    QVTTransactionTemplate *equivalentObjectInForeignPackage(QVTAccountsPackage *package, bool create, mirvo::Error *error);

    // Every template of the context by title (case-sensitive, no title first).
    static QList<QVTTransactionTemplate *> orderedTransactionTemplatesInContext(mirvo::ManagedObjectContext *context);
    // A template with a unique id, the type "Withdrawal" and one empty line,
    // linked to the match template when one is given. The error place is never set.
    static QVTTransactionTemplate *insertNewTemplateForMatch(QVTMatchTemplate *match,
                                                             mirvo::ManagedObjectContext *context,
                                                             mirvo::Error *error = nullptr);
    // The same with the title and no match template.
    static QVTTransactionTemplate *insertNewTransactionTemplateWithTitle(const QString &title,
                                                                         mirvo::ManagedObjectContext *context,
                                                                         mirvo::Error *error = nullptr);
    // The last template whose title equals the text exactly (case counts); null when none.
    static QVTTransactionTemplate *transactionTemplateWithTitle(const QString &title, mirvo::ManagedObjectContext *context);
    static QVTTransactionTemplate *transactionTemplateForIdentifier(const QString &uniqueID,
                                                                    mirvo::ManagedObjectContext *context);
};
