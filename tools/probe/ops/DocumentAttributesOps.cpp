// The document's attributes record, whose unique id is its client id at
// the banks.
//   {"op":"doc.attributes","path","password"}
//     → {"records":[{"uniqueID","syncID"}]}: every record the saved document
//       holds, read as it is (none is made).
//   {"op":"doc.clientID","path","password"}
//     → {"clientID","undoSteps"}: the id the online-banking commands send,
//       looked up as they look it up (a record made when there is none,
//       saved at once), and the Undo steps the look-up left.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "CVLOFXDocumentActions.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

ProbeResult docAttributes(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QJsonArray records;
    for (const mirvo::ManagedObject *record : qvtAllDocumentAttributes(document.package()))
        records.append(QJsonObject{{QStringLiteral("uniqueID"), record->stringValue(QStringLiteral("uniqueID"))},
                                   {QStringLiteral("syncID"), record->stringValue(QStringLiteral("syncID"))}});
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("records"), records}});
}

ProbeResult docClientID(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const QString id = CVLOFXDocumentActions::clientUIDForPackage(document.package());
    mirvo::UndoManager *undo = document.context()->undoManager();
    const int steps = undo ? undo->undoCount() + (undo->groupingLevel() > 0 ? 1 : 0) : 0;
    // Nothing else is saved: what the look-up wrote is on disk already.
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("clientID"), id}, {QStringLiteral("undoSteps"), steps}});
}

} // namespace

MIRVO_PROBE_OP("doc.attributes", docAttributes);
MIRVO_PROBE_OP("doc.clientID", docClientID);
