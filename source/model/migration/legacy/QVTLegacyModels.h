#pragma once

#include "store/ObjectModel.h"

#include <QString>

#include <memory>

// The models of the older documents that are converted: version 2.0, in
// its two kinds. The versioned kind keeps pictures as file URLs beside the
// store; the unversioned one keeps them as data, and its smart-fill rules
// as an archived list of rule dictionaries.
enum class QVTLegacyModelKind { Versioned, Unversioned };

struct QVTLegacyModel
{
    QVTLegacyModelKind kind;
    std::shared_ptr<const mirvo::ObjectModel> model;
    // Whether the model carries version identifiers: the policies read
    // pictures, rules and budgets differently without them.
    bool hasVersionIdentifiers() const { return kind == QVTLegacyModelKind::Versioned; }
};

// Both models' version name.
inline constexpr auto kQVTLegacyModelName = "Mirvo20";

const QVTLegacyModel &qvtLegacyModel(QVTLegacyModelKind kind);
// The older model a store was written with, by its metadata; null when none.
const QVTLegacyModel *qvtLegacyModelForStoreMetadata(const QVariantMap &metadata);
