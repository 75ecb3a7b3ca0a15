#pragma once

#include "core/Error.h"

namespace mirvo {

class ManagedObject;
class MigrationManager;
struct EntityMapping;

// What a conversion does with one source object of an entity mapping. The
// default makes the destination object, copies the mapped attributes and
// associates the two; a policy calls it first and then adds what the
// mapping cannot say. Answering false (with an error) ends the conversion.
class EntityMigrationPolicy
{
public:
    virtual ~EntityMigrationPolicy() = default;
    virtual bool createDestinationInstances(ManagedObject *source, const EntityMapping &mapping,
                                            MigrationManager &manager, Error *error);
};

} // namespace mirvo
