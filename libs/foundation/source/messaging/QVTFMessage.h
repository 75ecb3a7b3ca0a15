#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

// The key under which an error message carries its error; the literal
// travels in the archive, so its spelling is fixed.
inline constexpr auto kQVTFMessageErrorParamterKey = "kQVTFMessageErrorParamterKey";

// One request or reply of the messaging protocol: a signed 16-bit type and
// a dictionary of archivable parameters (strings, numbers, data, dates,
// lists, maps, errors). Type -1 marks an error message. The meaning of the
// other types and of the keys belongs to the protocol's users.
class QVTFMessage
{
public:
    static constexpr std::int16_t kErrorMessageType = -1;

    explicit QVTFMessage(std::int16_t type) : m_type(type) {}
    QVTFMessage(std::int16_t type, QVariantMap parameters) : m_type(type), m_parameters(std::move(parameters)) {}

    // A message of type -1 holding `error`.
    static QVTFMessage messageWithError(const mirvo::Error &error);

    std::int16_t messageType() const { return m_type; }

    QVariantMap &parameters() { return m_parameters; }
    const QVariantMap &parameters() const { return m_parameters; }

    // A null value removes the key.
    void setParameter(const QVariant &value, const QString &key);
    // A null QVariant when the key is absent.
    QVariant parameterForKey(const QString &key) const { return m_parameters.value(key); }

    bool isErrorMessage() const { return m_type == kErrorMessageType; }
    // The error under kQVTFMessageErrorParamterKey; a null error when absent
    // or not an error.
    mirvo::Error error() const;
    void setError(const mirvo::Error &error);

    bool operator==(const QVTFMessage &other) const = default;

private:
    std::int16_t m_type = 0;
    QVariantMap m_parameters;
};
