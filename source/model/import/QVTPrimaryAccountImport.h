#pragma once

// Turning import dictionaries into transactions of a source account, and an
// account's two optional settings records (import and online banking).

#include "QVTImportCachedAccounts.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QVariant>

#include <optional>

class QVTCategory;
class QVTLineItem;
class QVTPrimaryAccount;

namespace mirvo {
class ManagedObject;
}

namespace QVTPrimaryAccountImport {

// Inserts one new transaction into the account's context from the
// dictionary and answers the line item booked to the account. Every name
// (category, transfer account, type, security) is resolved here; a missing
// category is made as an income or expense category as the cache's kinds
// say (expense when nothing is known). Never fails: what cannot be
// resolved is logged and left out. Every line item is cleared. Null only
// for an account outside any context.
QVTLineItem *insertNewTransactionFromImportDictionary(QVTPrimaryAccount &account, const QVariantMap &dictionary,
                                                      QVTImportCachedAccounts &cachedAccounts);

// The line items of the splits, in split order. The first of several
// splits takes the other side made with the transaction; a single split
// gets a line item of its own, leaving the other side empty.
QList<QVTLineItem *> lineItemsForImportSplits(QVTPrimaryAccount &account, const QVariantList &splits,
                                              QVTLineItem *rootLineItem, QVTImportCachedAccounts &cachedAccounts);

// Security, shares, price, commission and income of the root line item, for
// accounts that hold securities. Securities are looked up, never made.
void processSecurityInfoForImportDict(QVTPrimaryAccount &account, const QVariantMap &dictionary,
                                      QVTLineItem *lineItem);

// The category of that full name ("Travel:Hotel"), each missing level made
// income or expense as the cache's kinds say (without a cache, expense); a
// level whose name is refused (taken by a source account, say) is made as
// "Name 1", "Name 2"... The error holds the last
// refusal of the last level made.
// A trade's price per share (a buy or a sell) becomes its security's price
// on the transaction's day, unless the document holds one for that day
// already. Shares moved in or out record nothing: their price is their cost.
void recordSecurityPrice(QVTLineItem *lineItem);

QVTCategory *categoryForBaseName(QVTPrimaryAccount &account, const QString &fullName, mirvo::Error *error,
                                 QVTImportCachedAccounts *cachedAccounts = nullptr);

// The account's record of entity "AccountImportAttributes" or
// "OFXSettings" (found by its `accountID`), or null.
mirvo::ManagedObject *importAttributes(const QVTPrimaryAccount &account);
mirvo::ManagedObject *ofxSettings(const QVTPrimaryAccount &account);
// Deletes the present record, then binds the given one (null only deletes).
void setImportAttributes(QVTPrimaryAccount &account, mirvo::ManagedObject *record);
void setOfxSettings(QVTPrimaryAccount &account, mirvo::ManagedObject *record);
mirvo::ManagedObject *ofxSettingsByCreatingItIfNecessary(QVTPrimaryAccount &account);

} // namespace QVTPrimaryAccountImport

namespace QVTImportValues {

// An amount as the dictionaries carry it: a decimal, or a text read with a
// point as separator whatever the locale; any other value by its text.
// Missing, not-a-number and unreadable values give nullopt.
std::optional<mirvo::Decimal> decimalValue(const QVariant &value);
// The same with zero for what does not read.
mirvo::Decimal amountValue(const QVariant &value);

} // namespace QVTImportValues
