/*
 * Reads the property through the model. An invalid value ends the command before the conversion,
 * which would make a valid result of it.
 */
#include "QVTGetCommand.h"

#include "QVTScriptResultConversion.h"
#include "QVTScriptingModel.h"

QVariant QVTGetCommand::performDefaultImplementation(const QVTScriptingModel &model, mirvo::Error *error) const
{
    const QVariant value = model.valueForProperty(m_object, m_property, error);
    if (!value.isValid())
        return {};
    return QVTScriptResultConversion::convertedResult(value, m_requestedType);
}
