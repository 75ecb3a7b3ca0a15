#pragma once

#include "transformers/QVTValueTransformer.h"

#include "notifications/ObserverToken.h"

#include <QColor>

#include <mutex>
#include <optional>

namespace mirvo {
class UserDefaults;
}

// Amounts in the user's colours: zero black, above 0.0001 the user default
// `positiveTransactionColor` (green when absent), the rest
// `negativeTransactionColor` (black when absent). The defaults hold colours
// in keyed-archive form; they are read once and kept until the defaults
// announce a change, so a change shows at the next redisplay.
class AmountColorTransformer final : public QVTValueTransformer
{
public:
    static constexpr auto kPositiveTransactionColorKey = "positiveTransactionColor";
    static constexpr auto kNegativeTransactionColorKey = "negativeTransactionColor";

    // Reads the process's standard defaults.
    AmountColorTransformer();
    explicit AmountColorTransformer(mirvo::UserDefaults &defaults);
    ~AmountColorTransformer() override;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;

    QColor positiveColor() const;
    QColor negativeColor() const;

private:
    struct Colors
    {
        QColor positive;
        QColor negative;
    };
    Colors colors() const;

    mirvo::UserDefaults &m_defaults;
    mirvo::ObserverToken m_defaultsChanged;
    mutable std::mutex m_mutex;
    mutable std::optional<Colors> m_cached;
};
