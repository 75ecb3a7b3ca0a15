#include "store/EntityMigrationPolicy.h"

#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/MigrationManager.h"

namespace mirvo {

bool EntityMigrationPolicy::createDestinationInstances(ManagedObject *source, const EntityMapping &mapping,
                                                       MigrationManager &manager, Error *error)
{
    const EntityDescription *entity = manager.destinationModel().entityNamed(mapping.destinationEntity);
    if (!entity) {
        if (error)
            *error = Error(QString::fromLatin1(kMigrationErrorDomain), MigrationInvalidArgument,
                           QStringLiteral("No destination entity %1 for mapping %2.").arg(mapping.destinationEntity, mapping.name));
        return false;
    }
    ManagedObject *destination = manager.destinationContext()->insertNewObject(entity);
    const EntityDescription *sourceEntity = source->entity();
    for (const PropertyDescription *property : entity->properties()) {
        if (!property->isAttribute() || property->isTransient() || mapping.excludedAttributes.contains(property->name()))
            continue;
        const QString sourceName = mapping.attributeSources.value(property->name(), property->name());
        const PropertyDescription *from = sourceEntity->propertyNamed(sourceName);
        if (!from || !from->isAttribute() || from->isTransient() || from->attributeType() != property->attributeType())
            continue;
        const QVariant value = source->value(from);
        // A missing value keeps the destination's default.
        if (value.isValid() && !value.isNull())
            destination->setValue(property, value);
    }
    manager.associateSourceInstance(source, destination, mapping);
    return true;
}

} // namespace mirvo
