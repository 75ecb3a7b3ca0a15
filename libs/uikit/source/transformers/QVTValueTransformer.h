#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// A value transformer as bindings use it: one value in, one value out.
// Transformers are stateless and shared: bindings find one by its class
// name through valueTransformerForName, which makes it on first use and
// keeps it for the life of the process.
class QVTValueTransformer
{
public:
    virtual ~QVTValueTransformer();

    virtual QMetaType transformedValueClass() const = 0;
    virtual bool allowsReverseTransformation() const = 0;
    virtual QVariant transformedValue(const QVariant &value) const = 0;
    // Where reversal is allowed, the value coming back from a control runs
    // through transformedValue again; otherwise there is no reverse value.
    QVariant reverseTransformedValue(const QVariant &value) const;

    // The shared transformer of that class name, or null for a name that is
    // not one of the kit's transformers. Safe from any thread.
    static const QVTValueTransformer *valueTransformerForName(const QString &name);
    static QStringList valueTransformerNames();

protected:
    QVTValueTransformer() = default;
    QVTValueTransformer(const QVTValueTransformer &) = delete;
    QVTValueTransformer &operator=(const QVTValueTransformer &) = delete;
};
