#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace mirvo {

// A named conversion that interface bindings apply to a value on its way to
// a view (and back, when reversible).
class ValueTransformer
{
public:
    virtual ~ValueTransformer() = default;

    // The type of the values transformedValue() gives.
    virtual QMetaType transformedValueType() const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant transformedValue(const QVariant &value) const = 0;
    // The value itself when the transformer is not reversible.
    virtual QVariant reverseTransformedValue(const QVariant &value) const;

    // The process-wide registry. Registering under a taken name replaces the
    // earlier transformer; a null transformer removes the name. Thread-safe.
    static void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString &name);
    // The foundation's own transformers are registered on first lookup.
    static std::shared_ptr<const ValueTransformer> valueTransformerForName(const QString &name);
    static QStringList valueTransformerNames();
};

} // namespace mirvo
