#pragma once

#include "predicate/Predicate.h"

#include <QList>
#include <QString>

class QVTLineItem;
class QVTRegisterAmountTexts;

// What the register's search field finds: line items by their transaction's
// payee, note and check number, by their security, and by what the other
// line items of the transaction say (their accounts and categories, memos
// and amounts). The line item's own memo and the dates are not searched;
// its own amount only in a split transaction.
namespace QVTLineItemSearch {

// The search predicate with the text bound as a constant: quotes,
// backslashes, "$", "%@" or predicate words in it are matched as they stand.
// Evaluating it needs the keys of registerSearchKeys(), which it adds.
mirvo::Predicate lineItemPredicateForSearchString(const QString &searchString);

// Texts built from the other line items of the transaction, the last one's
// first, each part after a blank. Account names are full names; amounts
// appear twice, in the searched line item's currency format without and
// with grouping, so "1234" and "1,234.00" both find 1,234.00.
QString siblingAccountNamesString(const QVTLineItem &lineItem);
QString siblingMemosString(const QVTLineItem &lineItem);
QString siblingAccountAmountsString(const QVTLineItem &lineItem);
QString siblingTransactionAmountsString(const QVTLineItem &lineItem);

// Adds the four texts above as keys of line items (QVTDerivedKeys), so
// that predicates read them through valueForKey. Safe to call from any
// thread and any number of times.
void registerSearchKeys();

// The line items the predicate for the text accepts, in the given order;
// all of them for an empty text. Reads the predicate's terms straight from
// each line item and keeps the texts of amounts per number format from one
// search to the next (on the calling thread), so typing on stays quick.
QList<QVTLineItem *> lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems,
                                                   const QString &searchString);

// Writes the two amount texts that a search compares of each line item
// into the texts, a row per line item in order, after what they hold.
void writeAmountTexts(const QList<QVTLineItem *> &lineItems, QVTRegisterAmountTexts &texts);

// The same search, reading the amounts from the texts written for these
// line items (a row each, in order) rather than writing them again. Texts
// with another number of rows are not for these: the amounts are then
// written as usual.
QList<QVTLineItem *> lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems,
                                                   const QString &searchString,
                                                   const QVTRegisterAmountTexts &amountTexts);

} // namespace QVTLineItemSearch
