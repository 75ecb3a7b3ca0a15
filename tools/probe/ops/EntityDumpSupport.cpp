/*
 * Turns the stored state of a document into JSON that can be compared between runs. For each
 * requested entity the objects are fetched, each becomes a row of attributes and to-one
 * references, and the rows are sorted by their own text so that fetch order does not show.
 * Attribute values go through attributeJson, which passes binary ones on to dataJson to be decoded
 * where possible. The file names of two package folders are added at the end under "files".
 */
#include "EntityDumpSupport.h"

#include "ProbeValues.h"

#include "archive/ClassicUnarchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Archives as what they hold: a predicate as its format, anything else as
// its value; bytes that are no archive as base64.
QJsonValue dataJson(const QByteArray &data)
{
    // Empty data answers null, so an attribute without a value and one holding zero bytes look the
    // same in the dump.
    if (data.isEmpty())
        return QJsonValue();
    mirvo::Error error;
    QStringList classes = mirvo::KeyedUnarchiver::propertyListClasses();
    classes.append(QStringLiteral("NSPredicate"));
    const QVariant keyed = mirvo::KeyedUnarchiver::unarchive(data, classes, &error);
    if (error.isNull() && keyed.isValid()) {
        // Tested before the general conversion, so that a predicate appears as readable format
        // text.
        if (keyed.canConvert<mirvo::Predicate>())
            return keyed.value<mirvo::Predicate>().predicateFormat();
        return probeJsonFromValue(keyed);
    }
    // Cleared so that the failed keyed attempt does not make a successful classic decode look like
    // a failure in the next check.
    error = {};
    const QVariant classic = mirvo::ClassicUnarchiver::unarchiveObjectWithData(data, &error);
    if (error.isNull() && classic.isValid())
        return probeJsonFromValue(classic);
    return QString::fromLatin1(data.toBase64());
}

QJsonValue attributeJson(const mirvo::ManagedObject *object, const mirvo::PropertyDescription *property)
{
    switch (property->attributeType()) {
    case mirvo::AttributeType::Decimal: {
        const std::optional<mirvo::Decimal> value = object->decimalValue(property);
        // Written as text because a JSON number in Qt may pass through a double and lose decimal
        // digits. No value and NaN both become null.
        return value && !value->isNaN() ? QJsonValue(value->toString()) : QJsonValue();
    }
    case mirvo::AttributeType::Date: {
        const QDateTime date = object->dateValue(property);
        // Converted to UTC so the text does not depend on the zone the date carries: 01:00 at
        // +01:00 on 2025-01-01 becomes "2025-01-01T00:00:00.000Z".
        return date.isValid() ? QJsonValue(date.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
    }
    case mirvo::AttributeType::Binary:
        return dataJson(object->dataValue(property));
    default: {
        const QVariant value = object->value(property);
        return value.isValid() && !value.isNull() ? QJsonValue::fromVariant(value) : QJsonValue();
    }
    }
}

} // namespace

QJsonObject probeDumpEntities(mirvo::ManagedObjectContext *context, const QStringList &entities, const QString &packagePath)
{
    QJsonObject dump;
    for (const QString &entity : entities) {
        mirvo::Error error;
        mirvo::FetchRequest request(entity);
        // Keeps an object under its own entity; otherwise it would also be listed under a
        // requested parent entity.
        request.includesSubentities = false;
        const QList<mirvo::ManagedObject *> objects = context->executeFetchRequest(request, &error);
        QList<QJsonObject> rows;
        for (const mirvo::ManagedObject *object : objects) {
            QJsonObject row;
            for (const mirvo::PropertyDescription *property : object->entity()->properties()) {
                // Properties that are neither stored attributes nor to-ones, such as to-many
                // relationships, get no key in the row.
                if (property->isAttribute() && !property->isTransient()) {
                    row.insert(property->name(), attributeJson(object, property));
                } else if (property->isToOne()) {
                    const mirvo::ManagedObject *target = object->toOne(property);
                    // Records without a unique id (transaction types) by their name.
                    const QString id = !target ? QString()
                        : target->entity()->propertyNamed(QStringLiteral("uniqueID")) ? target->stringValue(QStringLiteral("uniqueID"))
                        : target->entity()->propertyNamed(QStringLiteral("name"))     ? target->stringValue(QStringLiteral("name"))
                                                                                      : QString();
                    // Null means there is no destination. An empty string means there is one, but
                    // its entity has neither a uniqueID nor a name, or that value is empty.
                    row.insert(property->name(), target ? QJsonValue(id) : QJsonValue());
                }
            }
            rows.append(row);
        }
        // The fetch asks for no order, so rows are ordered by the bytes of their compact JSON.
        // QJsonObject keeps its keys sorted, so equal content gives equal text whatever the
        // insertion order.
        std::sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return QJsonDocument(a).toJson(QJsonDocument::Compact) < QJsonDocument(b).toJson(QJsonDocument::Compact);
        });
        QJsonArray list;
        for (const QJsonObject &row : rows)
            list.append(row);
        dump.insert(entity, list);
    }
    QJsonObject files;
    // Takes the plain files directly inside each folder, sorted by name. A folder that does not
    // exist gives an empty list.
    for (const char *group : {"CategoryImages", "TransactionAttachments"}) {
        QStringList names = QDir(QDir(packagePath).filePath(QString::fromLatin1(group))).entryList(QDir::Files, QDir::Name);
        files.insert(QString::fromLatin1(group), QJsonArray::fromStringList(names));
    }
    dump.insert(QStringLiteral("files"), files);
    return dump;
}
