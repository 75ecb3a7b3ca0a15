/*
 * Builds a store on disk from a JSON description. It settles the model and the paths, then passes
 * over the described objects twice, first to insert them with their attributes and then to join
 * them, so an object may refer to one that comes later. The password and the metadata go in before
 * the save, and the loose files are written once the store is closed. plistValue and
 * attributeValue turn JSON into stored values. A refusal comes back as std::nullopt, with the
 * reason in the caller's Error.
 */
#include "QVTLegacyStoreWriter.h"

#include "migration/legacy/QVTLegacyModels.h"
#include "migration/legacy/QVTLegacyPassword.h"
#include "archive/ClassicArchiver.h"
#include "archive/KeyedArchiver.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSaveFile>

using namespace mirvo;

namespace {

// Every fault in the description gets the same domain and code 1, so only the text tells one from
// another. Errors from the store itself are passed on as they come.
Error malformed(const QString &why)
{
    return Error(QStringLiteral("MirvoProbeErrorDomain"), 1, why);
}

// Calls itself for lists and maps. The base64 test must come before the general object case, or
// the bytes would end up as a map with a "base64" key.
QVariant plistValue(const QJsonValue &json)
{
    if (json.isObject() && json.toObject().contains(QLatin1String("base64")))
        return QByteArray::fromBase64(json.toObject().value(QLatin1String("base64")).toString().toLatin1());
    if (json.isArray()) {
        QVariantList list;
        for (const QJsonValue &v : json.toArray())
            list.append(plistValue(v));
        return list;
    }
    if (json.isObject()) {
        QVariantMap map;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), plistValue(it.value()));
        return map;
    }
    // JSON knows only one kind of number, so whole ones are turned into integers here: 3 becomes
    // qint64 3, while 2.5 differs from its truncated 2 and stays a double.
    if (json.isDouble() && json.toDouble() == double(qint64(json.toDouble())))
        return qint64(json.toDouble());
    return json.toVariant();
}

// Three outcomes: std::nullopt refuses the value, an empty QVariant stands for JSON null, and
// anything else is the value to set. An object is read by the key it holds, whatever the
// attribute's type; the type only decides how plain JSON is read.
std::optional<QVariant> attributeValue(const PropertyDescription *property, const QJsonValue &json, Error *error)
{
    if (json.isNull() || json.isUndefined())
        return QVariant();
    if (json.isObject()) {
        const QJsonObject object = json.toObject();
        if (object.contains(QLatin1String("base64")))
            return QVariant(QByteArray::fromBase64(object.value(QLatin1String("base64")).toString().toLatin1()));
        if (object.contains(QLatin1String("archivedURL")))
            return QVariant(ClassicArchiver::archivedDataWithRootObject(object.value(QLatin1String("archivedURL")).toString(), error));
        if (object.contains(QLatin1String("keyedArchive")))
            return QVariant(KeyedArchiver::archivedDataWithRootObject(plistValue(object.value(QLatin1String("keyedArchive"))), error));
        if (object.contains(QLatin1String("predicate"))) {
            // Parsed before it is archived, so that a format that cannot be read stops the whole
            // write, with the parser's own error.
            const Predicate predicate = Predicate::parse(object.value(QLatin1String("predicate")).toString(), {}, error);
            if (predicate.isNull())
                return std::nullopt;
            return QVariant(KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate), error));
        }
        *error = malformed(QStringLiteral("\"%1\": an object value must be base64, archivedURL, keyedArchive or predicate").arg(property->name()));
        return std::nullopt;
    }
    switch (property->attributeType()) {
    case AttributeType::String:
        return QVariant(json.toVariant().toString());
    case AttributeType::Boolean:
        return QVariant(json.toVariant().toBool());
    case AttributeType::Decimal: {
        // Text keeps a decimal exact. A JSON number has already been a double, and 17 digits show
        // that: 0.1 arrives here as 0.10000000000000001, while "0.1" stays 0.1.
        const QString text = json.isString() ? json.toString() : QString::number(json.toDouble(), 'g', 17);
        return QVariant::fromValue(Decimal::fromString(text));
    }
    case AttributeType::Date: {
        // A time without an offset is read as local time before the change to UTC, so a
        // description that must give the same date everywhere needs a "Z" or an offset. Anything
        // but text reads as empty and is refused.
        const QDateTime date = QDateTime::fromString(json.toString(), Qt::ISODateWithMs);
        if (!date.isValid()) {
            *error = malformed(QStringLiteral("\"%1\": not an ISO date").arg(property->name()));
            return std::nullopt;
        }
        return QVariant(date.toUTC());
    }
    case AttributeType::Double:
        return QVariant(json.toDouble());
    case AttributeType::Binary:
        return QVariant(json.toString().toUtf8());
    default:
        return QVariant(qint64(json.toDouble()));
    }
}

} // namespace

// The path, the model and an existing store are checked before the first folder is made. A failure
// after that leaves in place what has been written so far.
std::optional<QVTLegacyStoreWritten> qvtWriteLegacyStore(const QJsonObject &description, Error *error)
{
    const QString path = description.value(QLatin1String("path")).toString();
    // The default serves only when the key is absent or not text. An unknown name matches no
    // branch below, leaves the model null and is refused.
    const QString modelName = description.value(QLatin1String("model")).toString(QStringLiteral("Mirvo20"));
    const bool single = description.value(QLatin1String("single")).toBool(false);
    if (path.isEmpty()) {
        *error = malformed(QStringLiteral("\"path\" is missing"));
        return std::nullopt;
    }
    std::shared_ptr<const ObjectModel> model;
    if (modelName == QLatin1String("Mirvo20"))
        model = qvtLegacyModel(QVTLegacyModelKind::Versioned).model;
    else if (modelName == QLatin1String("Mirvo20-unversioned"))
        model = qvtLegacyModel(QVTLegacyModelKind::Unversioned).model;
    else if (modelName == QLatin1String("current"))
        model = qvtAccountsObjectModel();
    if (!model) {
        *error = malformed(QStringLiteral("\"model\" must be Mirvo20, Mirvo20-unversioned or current"));
        return std::nullopt;
    }
    // With "/tmp/Old.mirvo", a single store has the folder "/tmp" and is that file itself; a
    // package has the folder "/tmp/Old.mirvo" with the store inside it. The loose files are placed
    // from this folder too.
    const QString folder = single ? QFileInfo(path).absolutePath() : QFileInfo(path).absoluteFilePath();
    const QString store = single ? QFileInfo(path).absoluteFilePath()
                                 : QDir(folder).filePath(QString::fromLatin1(kQVTAccountsDataFileName));
    if (QFileInfo::exists(store)) {
        *error = malformed(QStringLiteral("a store is already at %1").arg(store));
        return std::nullopt;
    }
    if (!QDir().mkpath(folder)) {
        *error = malformed(QStringLiteral("the folder %1 cannot be made").arg(folder));
        return std::nullopt;
    }

    // Lives outside the block because the result needs it after the context and the coordinator
    // are gone.
    int count = 0;
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        if (!coordinator->addPersistentStore(store, error))
            return std::nullopt;
        ManagedObjectContext context(coordinator);
        context.setValidatesOnSave(false); // written as described, broken or not
        QHash<QString, ManagedObject *> refs;
        const QJsonArray objects = description.value(QLatin1String("objects")).toArray();
        // Keeps each object with its JSON for the second pass, in the order described.
        std::vector<std::pair<ManagedObject *, QJsonObject>> made;
        for (const QJsonValue &entry : objects) {
            const QJsonObject object = entry.toObject();
            const QString entity = object.value(QLatin1String("entity")).toString();
            // Hides the JSON parameter of the same name until the end of the loop body; the
            // password and metadata steps further down read the parameter again.
            const EntityDescription *description = model->entityNamed(entity);
            if (!description || description->isAbstract()) {
                *error = malformed(QStringLiteral("no entity %1 in the model").arg(entity));
                return std::nullopt;
            }
            ManagedObject *made1 = context.insertNewObject(description);
            const QJsonObject values = object.value(QLatin1String("values")).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                const PropertyDescription *property = description->propertyNamed(it.key());
                // Relationships are refused here, since their targets may not exist yet; they
                // belong under "to" and "many".
                if (!property || !property->isAttribute()) {
                    *error = malformed(QStringLiteral("%1 has no attribute %2").arg(entity, it.key()));
                    return std::nullopt;
                }
                const std::optional<QVariant> value = attributeValue(property, it.value(), error);
                if (!value)
                    return std::nullopt;
                made1->setValue(property, *value);
            }
            const QString ref = object.value(QLatin1String("ref")).toString();
            // When two objects share a ref, the later one replaces the earlier, and references
            // lead to the later.
            if (!ref.isEmpty())
                refs.insert(ref, made1);
            made.push_back({made1, object});
            ++count;
        }
        // Starts only when all objects are inserted and every ref is known, so two objects can
        // point at each other.
        for (const auto &[object, json] : made) {
            const QJsonObject to = json.value(QLatin1String("to")).toObject();
            for (auto it = to.begin(); it != to.end(); ++it) {
                const PropertyDescription *property = object->entity()->propertyNamed(it.key());
                // Null and an unknown ref both find no target, but only null is let through, and
                // it sets the relationship to nothing.
                ManagedObject *target = refs.value(it.value().toString());
                if (!property || !property->isToOne() || (!target && !it.value().isNull())) {
                    *error = malformed(QStringLiteral("%1.%2 cannot point to \"%3\"").arg(object->entity()->name(), it.key(), it.value().toString()));
                    return std::nullopt;
                }
                object->setToOne(property, target);
            }
            const QJsonObject many = json.value(QLatin1String("many")).toObject();
            for (auto it = many.begin(); it != many.end(); ++it) {
                const PropertyDescription *property = object->entity()->propertyNamed(it.key());
                if (!property || !property->isToMany()) {
                    *error = malformed(QStringLiteral("%1 has no to-many %2").arg(object->entity()->name(), it.key()));
                    return std::nullopt;
                }
                // A ref that finds no object is passed over here, while the to-one loop above
                // refuses it.
                for (const QJsonValue &ref : it.value().toArray())
                    if (ManagedObject *target = refs.value(ref.toString()))
                        object->addToMany(property, target);
            }
        }
        const QJsonValue password = description.value(QLatin1String("password"));
        // Null or a missing key leaves the attributes as described. An empty text is still a
        // password and is enciphered.
        if (password.isString()) {
            if (!model->entityNamed(QStringLiteral("DocumentAttributes"))->propertyNamed(QStringLiteral("password"))) {
                *error = malformed(QStringLiteral("the current model keeps its password in the settings"));
                return std::nullopt;
            }
            ManagedObject *attributes = nullptr;
            // Uses the last DocumentAttributes object described. If there is none, one is added
            // and counted, so three described objects and a password give a count of four.
            for (const auto &[object, json] : made)
                if (object->entity()->name() == QLatin1String("DocumentAttributes"))
                    attributes = object;
            if (!attributes) {
                attributes = context.insertNewObject(QStringLiteral("DocumentAttributes"));
                ++count;
            }
            attributes->setDataValue(QStringLiteral("password"), QVTLegacyPassword::encipher(password.toString(), error));
        }
        const QJsonObject metadata = description.value(QLatin1String("metadata")).toObject();
        if (!metadata.isEmpty()) {
            // Starts from what the coordinator already holds, because setMetadata is handed the
            // whole map; keys the description does not name are kept.
            QVariantMap stored = coordinator->metadata();
            for (auto it = metadata.begin(); it != metadata.end(); ++it)
                stored.insert(it.key(), plistValue(it.value()));
            coordinator->setMetadata(stored);
        }
        if (!context.save(error))
            return std::nullopt;
        // Asked after the save, so that metadata still waiting by then is written in a step of its
        // own.
        if (coordinator->hasPendingMetadata() && !coordinator->saveMetadata(error))
            return std::nullopt;
        if (!coordinator->checkpoint(error))
            return std::nullopt;
    }

    const QJsonObject files = description.value(QLatin1String("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Cleaning comes before the test, so "images/../../x" turns into "../x" and is refused,
        // while "images/../a.png" is simply "a.png". Any name that begins with two dots is refused
        // as well.
        const QString relative = QDir::cleanPath(it.key());
        if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) {
            *error = malformed(QStringLiteral("file %1 is outside the document").arg(it.key()));
            return std::nullopt;
        }
        const QString target = QDir(folder).filePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Writes to a temporary file that takes the target's place at commit, so a failed write
        // leaves no half file under the final name. A folder that could not be made shows up as a
        // failed open.
        QSaveFile file(target);
        // An entry without "base64" decodes to no bytes and makes an empty file.
        const QByteArray content = QByteArray::fromBase64(it.value().toObject().value(QLatin1String("base64")).toString().toLatin1());
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            *error = malformed(QStringLiteral("file %1 cannot be written").arg(target));
            return std::nullopt;
        }
    }
    return QVTLegacyStoreWritten{store, count};
}
