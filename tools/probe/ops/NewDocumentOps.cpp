// A whole QIF file into a new document.
//   {"op":"doc.newFromQIF","path":…,"qif":"file","dateFormat":"M/d/y","currency":"USD",
//    "maxAccountNameLength":null|31}
// makes the document at "path" when there is none (an existing one must be
// the new, empty document) as the new-document assistant does: the shell in
// the chosen currency (absent: the one the assistant proposes), the import
// on a queue, then the starter reports its end adds. "dateFormat" is the
// date sheet's answer, needed only when the file's dates settle on no
// format; one that cannot read them is refused in the sheet's sentence.
// "maxAccountNameLength" 31 is the road of a transfer-format file, which
// cuts account names so. Answers {"accounts":[{"name":…,"type":0,
// "transactions":812}]} in the order the accounts were made ("transactions":
// the account's line items), or the import's error.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "CVLDocumentController.h"
#include "QVTNewDocumentBuilder.h"
#include "QVTNewDocumentCurrencyChoice.h"

#include "newdocument/QVTQIFImportOperation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "readers/QVTQIFDateFormatParser.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace MIRVO_PROBE_FILE_ID {

mirvo::Error refused(const QString &sentence)
{
    return mirvo::Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, sentence);
}

ProbeResult docNewFromQIF(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    const auto qif = path ? probeRequiredString(request, "qif", &error) : std::nullopt;
    const auto chosenFormat = probeOptionalString(request, "dateFormat", &error);
    const auto code = probeOptionalString(request, "currency", &error);
    const auto maxLength = probeOptionalInt(request, "maxAccountNameLength", &error);
    if (!path || !qif || error)
        return ProbeResult::fail(error);
    if (maxLength && *maxLength != QVTNewDocumentBuilder::kEssentialsMaxAccountNameLength)
        return ProbeResult::fail(refused(QStringLiteral("\"maxAccountNameLength\" is null or %1")
                                             .arg(QVTNewDocumentBuilder::kEssentialsMaxAccountNameLength)));

    QVTNewDocumentSetupInfo info;
    info.sourceFilePath = *qif;
    info.savePath = *path;
    info.sourceFileOption = maxLength ? QVTNewDocumentEssentials : QVTNewDocumentOtherQIF;
    info.currencyInfo = code ? QVTNewDocumentCurrencyChoice::offered(code->trimmed().toUpper())
                             : QVTNewDocumentCurrencyChoice::build(QLocale(), std::nullopt).preselected;

    // The progress step's road: the format the dates settle on, else the
    // date sheet's answer, which must read the file's dates.
    QString format;
    if (QFileInfo::exists(*qif)) {
        format = QVTNewDocumentBuilder::dateFormatForQIFFile(*qif);
        if (format.isEmpty()) {
            if (!chosenFormat || chosenFormat->trimmed().isEmpty())
                return ProbeResult::fail(refused(QStringLiteral("the file's dates settle on no format: "
                                                                "\"dateFormat\" answers the date sheet")));
            format = *chosenFormat;
            const QString unread = QVTQIFDateFormatParser::fromFileAtPath(*qif).firstDateNotReadIn(format);
            if (!unread.isNull())
                return ProbeResult::fail(refused(QVTQIFDateFormatParser::unreadableDateSentence(unread)));
        }
    } else {
        format = chosenFormat.value_or(QString::fromLatin1(QVTNewDocumentBuilder::kDateSheetPresetFormat));
    }

    ProbeDocument document;
    QVTAccountsPackage *package = document.package();
    if (QFileInfo::exists(*path)) {
        if (!document.open(request, &error))
            return ProbeResult::fail(error);
    } else if (!package->writeToURL(*path, &error)) {
        return ProbeResult::fail(error);
    }
    const auto saveInPlace = [package](const QString &, mirvo::Error *saveError) { return package->save(saveError); };
    if (!QVTNewDocumentBuilder::prepareQIFShell(*package, info, saveInPlace, &error))
        return ProbeResult::fail(error);

    auto operation = QVTNewDocumentBuilder::makeQIFImportOperation(package->shared_from_this(), info, format);
    {
        mirvo::OperationQueue queue;
        queue.setMaxConcurrentOperationCount(3);
        queue.addOperation(operation);
        operation->waitUntilFinished();
    }
    // The saved changes reach the document's own context through the main thread.
    QCoreApplication::processEvents();
    if (operation->error())
        return ProbeResult::fail(operation->error());

    QJsonArray accounts;
    for (QVTPrimaryAccount *account : operation->createdAccounts())
        accounts.append(QJsonObject{{QStringLiteral("name"), account->name()},
                                    {QStringLiteral("type"), account->accountType()},
                                    {QStringLiteral("transactions"), qint64(account->orderedLineItems().size())}});
    operation.reset();
    QCoreApplication::processEvents();
    // The assistant's end: the reports a new document starts with.
    CVLDocumentController::addStarterReports(*package);
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("accounts"), accounts}});
}

} // namespace

MIRVO_PROBE_OP("doc.newFromQIF", docNewFromQIF);
