#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>

#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

class QVTImportMatchTemplate;
class QVTLineItemTemplate;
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

    // A unique id when the template has none.
    void markAsCreated();

    // Every template of the context by title (case-sensitive, no title first).
    static QList<QVTTransactionTemplate *> orderedTransactionTemplatesInContext(mirvo::ManagedObjectContext *context);
    // A template with a unique id, the type "Withdrawal" and one empty line,
    // linked to the match template when one is given. The error place is never set.
    static QVTTransactionTemplate *insertNewTemplateForMatch(QVTMatchTemplate *match,
                                                             mirvo::ManagedObjectContext *context,
                                                             mirvo::Error *error = nullptr);
};
