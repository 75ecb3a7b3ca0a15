/*
 * Sets the property, then reads it back through the model, so the script receives the value the
 * account now holds rather than its own input.
 */
#include "QVTSetCommand.h"

#include "QVTScriptResultConversion.h"
#include "QVTScriptingModel.h"

QVariant QVTSetCommand::performDefaultImplementation(QVTScriptingModel &model, mirvo::Error *error) const
{
    if (!model.setValueForProperty(m_object, m_property, m_value, error))
        return {};
    const QVariant value = model.valueForProperty(m_object, m_property, error);
    if (!value.isValid())
        return {};
    return QVTScriptResultConversion::convertedResult(value, m_requestedType);
}
