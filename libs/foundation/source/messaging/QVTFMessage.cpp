/*
 * Stores a message's error as an ordinary entry of its parameter map, so it travels and compares
 * like the other parameters.
 */
#include "messaging/QVTFMessage.h"

QVTFMessage QVTFMessage::messageWithError(const mirvo::Error &error)
{
    QVTFMessage message(kErrorMessageType);
    message.setError(error);
    return message;
}

void QVTFMessage::setParameter(const QVariant &value, const QString &key)
{
    if (value.isValid())
        m_parameters.insert(key, value);
    else
        m_parameters.remove(key);
}

mirvo::Error QVTFMessage::error() const
{
    const QVariant value = m_parameters.value(QString::fromLatin1(kQVTFMessageErrorParamterKey));
    // The type must match exactly: a string or number under this key counts as no error instead of
    // being converted.
    if (value.metaType() != QMetaType::fromType<mirvo::Error>())
        return {};
    return value.value<mirvo::Error>();
}

void QVTFMessage::setError(const mirvo::Error &error)
{
    setParameter(error.isNull() ? QVariant() : QVariant::fromValue(error),
                 QString::fromLatin1(kQVTFMessageErrorParamterKey));
}
