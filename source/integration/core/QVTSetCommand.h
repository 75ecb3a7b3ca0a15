#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariant>

class QVTScriptingModel;

// A script's set command: sets a settable property through the model's
// validation, as one undo step, and hands back the property's new value in
// the requested type, as the get command would.
class QVTSetCommand
{
public:
    QVTSetCommand(QString object, QString property, QVariant value, QString requestedType)
        : m_object(std::move(object)), m_property(std::move(property)), m_value(std::move(value)),
          m_requestedType(std::move(requestedType))
    {
    }

    // The converted new value, or an invalid QVariant with the error (and
    // nothing changed).
    QVariant performDefaultImplementation(QVTScriptingModel &model, mirvo::Error *error) const;

private:
    QString m_object;
    QString m_property;
    QVariant m_value;
    QString m_requestedType;
};
