#pragma once

#include "core/Error.h"

#include <QVariantMap>

#include <optional>

class QVTAddressBook;
class QVTCheckPrintingSetup;
class QVTPrimaryAccount;

// An account's stored check layout, as the document keeps and reads it.
namespace QVTCheckLayoutStore {

// The layout the account's record holds; none without a record or data,
// and none (with the error) for damaged data.
std::optional<QVariantMap> storedLayout(const QVTPrimaryAccount *account, mirvo::Error *error = nullptr);
bool hasStoredLayout(const QVTPrimaryAccount *account);

// The window finished: the account's record (made when it has none) takes
// the style, the print settings and the whole layout.
bool storeLayout(QVTPrimaryAccount *account, const QVariantMap &layout, mirvo::Error *error);

// Opening the window for the account: the stored style, frame and fields,
// in that order, when the stored layout has a style.
void applyStoredLayout(QVTCheckPrintingSetup &setup, const QVTPrimaryAccount *account);

// The whole of opening the set-up window for the account: the checks show
// the user's own name and address from `book` as they will print, the
// standard check views are made, then the account's stored layout applies.
void prepareSetupForAccount(QVTCheckPrintingSetup &setup, const QVTPrimaryAccount *account, const QVTAddressBook &book);

// "Check Printing Setup for %@" with the account's name.
QString windowTitle(const QVTPrimaryAccount *account);

} // namespace QVTCheckLayoutStore
