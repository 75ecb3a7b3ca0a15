#pragma once

#include "transformers/QVTValueTransformer.h"

#include <QColor>

// Colours an account's balance: red when negative (paler when the
// account stays out of the total), gray for accounts outside the total or
// not regular editable ones, else black. Reads `balance`, `includeInTotal`
// and `regularEditableAccount` of the bound account.
class AccountBalanceColorTransformer final : public QVTValueTransformer
{
public:
    AccountBalanceColorTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;
};
