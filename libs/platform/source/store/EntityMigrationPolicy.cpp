/*
 * Makes one destination object for one source object: it finds the mapped entity, inserts an
 * object of it in the destination context, copies the paired attributes and registers the two as
 * associated. Relationships are not copied here.
 */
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
    // Each pair names the destination's property first and the source's second: `from` is read
    // from the source object, `property` is written to the new one.
    for (const auto &[property, from] : manager.attributePairs(mapping)) {
        const QVariant value = source->value(from);
        // A missing value keeps the destination's default.
        if (value.isValid() && !value.isNull())
            destination->setValue(property, value);
    }
    manager.associateSourceInstance(source, destination, mapping);
    return true;
}

} // namespace mirvo
