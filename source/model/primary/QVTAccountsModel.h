#pragma once

#include "store/ObjectModel.h"

#include <memory>

// The document's entities, declared once per process and shared by every
// package: accounts, categories, transactions, line items, currencies,
// transaction types, statements, attachments, securities and the records
// that the feature packages keep beside them.
std::shared_ptr<const mirvo::ObjectModel> qvtAccountsObjectModel();

// The model's name; its version identifier is this name and a digest of
// what the store keeps ("MirvoAccounts-<hex digits>"), made by the model.
inline constexpr auto kQVTAccountsModelName = "MirvoAccounts";
// Before stores kept their description every one of them said this.
inline constexpr auto kQVTAccountsModelUndescribedVersion = "MirvoAccounts-1";

// Every earlier version identifier of the model, oldest first. A change of
// the stored model adds the identifier it replaces here, and commits a
// fixture document of the new one under testdata/store-versions.
QStringList qvtAccountsModelEarlierVersions();
