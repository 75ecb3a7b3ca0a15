/*
 * Finds one managed object by its uniqueID with a single fetch, and gives null for a null context,
 * an empty ID, a failed fetch or no match.
 */
#include "primary/QVTUniqueBankID.h"

#include "base/QVTFLogging.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

ManagedObject *qvtManagedObjectWithID(ManagedObjectContext *context, const QString &uniqueID, const QString &entityName)
{
    if (!context || uniqueID.isEmpty())
        return nullptr;
    FetchRequest request(entityName, Predicate::parse(QStringLiteral("uniqueID==%@"), {uniqueID}));
    // With duplicate IDs one match comes back; the request sets no order between them.
    request.fetchLimit = 1;
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error) {
        qCWarning(qvtfLogCategory) << "fetch error, error was" << error.localizedDescription();
        return nullptr;
    }
    return found.isEmpty() ? nullptr : found.last();
}
