#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariant>

class QVTScriptingModel;

// A script's get command: reads a declared property and hands it back in
// the requested type (see QVTScriptResultConversion).
class QVTGetCommand
{
public:
    QVTGetCommand(QString object, QString property, QString requestedType)
        : m_object(std::move(object)), m_property(std::move(property)), m_requestedType(std::move(requestedType))
    {
    }

    // The converted value, or an invalid QVariant with the error.
    QVariant performDefaultImplementation(const QVTScriptingModel &model, mirvo::Error *error) const;

private:
    QString m_object;
    QString m_property;
    QString m_requestedType;
};
