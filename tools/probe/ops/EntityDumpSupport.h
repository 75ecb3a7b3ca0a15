#pragma once
// doc.dump's "entities": every object of the named entities with its stored
// attributes and its to-ones as the destination's uniqueID (a transaction type
// by its name), and the files of the package's groups.

#include <QJsonObject>
#include <QStringList>

namespace mirvo {
class ManagedObjectContext;
}

QJsonObject probeDumpEntities(mirvo::ManagedObjectContext *context, const QStringList &entities, const QString &packagePath);
