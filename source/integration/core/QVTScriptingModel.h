#pragma once

#include "QVTInterAppDocument.h"

#include "core/Error.h"

#include <QList>
#include <QString>
#include <QVariant>

// One property of the scripting definition: the class it belongs to, its
// name, the kind of value it holds ("text", "integer", "boolean",
// "decimal") and whether scripts may set it.
struct QVTScriptingProperty
{
    QString objectClass;
    QString name;
    QString valueType;
    bool settable = false;
};

// The objects and properties scripts reach, resolved against the open
// documents. Only declared properties are served, and only of documents
// whose store is loaded. A set goes through the model's validation and is
// one undo step of the document, named after the change.
class QVTScriptingModel
{
public:
    QVTScriptingModel(QVTInterAppDocumentProvider documents, QString applicationVersion);

    // The scripting definition, class by class.
    static const QList<QVTScriptingProperty> &definition();
    static const QVTScriptingProperty *propertyDefinition(const QString &objectClass, const QString &name);

    // The property's value as the model has it (decimals as Decimal, a
    // missing value null), or an invalid QVariant with the error.
    QVariant valueForProperty(const QString &object, const QString &property, mirvo::Error *error) const;
    // Text takes text of at most 1,000 characters, booleans booleans,
    // decimals any finite number or numeric text.
    bool setValueForProperty(const QString &object, const QString &property, const QVariant &value,
                             mirvo::Error *error);

private:
    QVTInterAppDocumentProvider m_documents;
    QString m_applicationVersion;
};
