#pragma once

#include "store/ObjectModel.h"

#include <memory>

// The document's entities, declared once per process and shared by every
// package: accounts, categories, transactions, line items, currencies,
// transaction types, statements, attachments, securities and the records
// that the feature packages keep beside them.
std::shared_ptr<const mirvo::ObjectModel> qvtAccountsObjectModel();

// The identifier of this model version, kept in the store's metadata.
inline constexpr auto kQVTAccountsModelVersion = "MirvoAccounts-1";
