// Receipt PDFs.
//   {"op":"receipt.read","path":"a.pdf","timeZone":"UTC"} → the import dictionary, or null for a file
//     that is not a receipt PDF; decimals as text, dates "yyyy-MM-ddTHH:mm:ss±hh:mm" in the zone.
//   {"op":"receipt.valid","paths":[…]} → whether the last PDF among them is a receipt.
//   {"op":"doc.importReceipts","path":…,"account":"Checking","files":[…]} → the transactions the files
//     dropped on the account make, saved, in file order (none when the drop is refused: the last
//     PDF among them is no receipt): [{"uniqueID":<the account's line item>,"amount":"-12.34","type":"Charge",
//     "attachment":"r.pdf"}] ("attachment": the attached file's name, null without one).
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "receipts/QVTNeatReceipts.h"

#include "decimal/Decimal.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

// The offset is the one in force in the zone at that very instant, so two dates in the same zone
// can carry different offsets across a daylight saving change. The sign is written apart and the
// parts are taken from the absolute value, because dividing a negative offset would give negative
// minutes too: -12600 seconds gives '-', 12600 / 3600 = 3 and 1800 / 60 = 30, so "-03:30".
QString receiptProbeDate(const QDateTime &instant, const QTimeZone &zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    const int offset = local.offsetFromUtc();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

// Decimals and dates are picked out by exact type before the generic conversion, which knows
// nothing of the requested zone; decimals go out as text so that no digits are lost to a double.
QJsonValue receiptProbeValue(const QVariant &value, const QTimeZone &zone)
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toString();
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return receiptProbeDate(value.toDateTime(), zone);
    return QJsonValue::fromVariant(value);
}

// An empty result means failure and comes with the error filled in; a missing zone is no failure
// and gives UTC.
std::optional<QTimeZone> receiptProbeZone(const QJsonObject &request, mirvo::Error *error)
{
    const std::optional<QString> id = probeOptionalString(request, "timeZone", error);
    // No id can mean absent or malformed, and only the error tells them apart, so the caller must
    // pass in an error that is still null.
    if (!id)
        return error->isNull() ? std::optional<QTimeZone>(QTimeZone::utc()) : std::nullopt;
    const QTimeZone zone(id->toUtf8());
    if (!zone.isValid()) {
        *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*id));
        return std::nullopt;
    }
    return zone;
}

// An empty array is well formed and gives an empty list, which callers must tell apart from the
// empty optional of a malformed request.
std::optional<QStringList> receiptProbePaths(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    QStringList paths;
    // A value that is not an array converts to an empty one, so the loop is skipped and this flag
    // alone carries the failure.
    bool wellFormed = value.isArray();
    for (const QJsonValue &path : value.toArray()) {
        // Once false the flag stays false: ["a.pdf", 3] appends an empty string for the 3, but the
        // whole list is then dropped.
        wellFormed = wellFormed && path.isString();
        paths.append(path.toString());
    }
    if (!wellFormed) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array of paths").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return paths;
}

ProbeResult receiptRead(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    // The zone is read only once the path is there, so the first error is the one reported.
    const std::optional<QTimeZone> zone = path ? receiptProbeZone(request, &error) : std::nullopt;
    if (!path || !zone)
        return ProbeResult::fail(error);
    const std::optional<QVariantMap> info = QVTNeatReceipts::transactionInfoFromFileAtPath(*path, *zone);
    // Having no receipt counts as a successful answer; failures are kept for malformed requests.
    if (!info)
        return ProbeResult::ok(QJsonValue());
    QJsonObject answer;
    for (auto it = info->cbegin(); it != info->cend(); ++it)
        answer.insert(it.key(), receiptProbeValue(it.value(), *zone));
    return ProbeResult::ok(answer);
}

ProbeResult receiptValid(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QStringList> paths = receiptProbePaths(request, "paths", &error);
    if (!paths)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QVTNeatReceipts::validNeatReceiptsFilePaths(*paths));
}

ProbeResult docImportReceipts(const QJsonObject &request)
{
    mirvo::Error error;
    const auto accountName = probeRequiredString(request, "account", &error);
    // Both fields are checked before the document is opened, so a malformed request never touches
    // it.
    const std::optional<QStringList> files = accountName ? receiptProbePaths(request, "files", &error) : std::nullopt;
    if (!accountName || !files)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = document->primaryAccountForName(*accountName);
    // An account of that name with another role gets the same error as a missing one, and the
    // document is left unsaved.
    if (!account || account->accountRole() != 1)
        return ProbeResult::fail(probeMalformed(QStringLiteral("no source account named \"%1\"").arg(*accountName)));
    // Stays empty when the drop makes nothing, and that empty array still goes through the save
    // below.
    QJsonArray made;
    // As the drop on the account takes them: refused (nothing made) unless
    // the last PDF among the files is a receipt.
    for (QVTLineItem *line : QVTNeatReceipts::insertLineItemsForDrop(*account, *files)) {
        const QVTTransaction *transaction = line->transaction();
        // The type and the attachment may each be missing, which the answer shows as null.
        const QVTTransactionType *type = transaction->transactionType();
        const QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
        made.append(QJsonObject{{QStringLiteral("uniqueID"), line->uniqueID()},
                                {QStringLiteral("amount"), line->transactionAmount().toString()},
                                {QStringLiteral("type"), type ? QJsonValue(type->identifier()) : QJsonValue()},
                                {QStringLiteral("attachment"), attachment ? QJsonValue(attachment->name()) : QJsonValue()}});
    }
    return document.answerAfterSaving(made);
}

} // namespace

MIRVO_PROBE_OP("receipt.read", receiptRead);
MIRVO_PROBE_OP("receipt.valid", receiptValid);
MIRVO_PROBE_OP("doc.importReceipts", docImportReceipts);
