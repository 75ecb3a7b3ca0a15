// The new-document assistant, headless, from its first step to its end.
//   {"op":"newdoc.run","option":5,"sources":[…],"savePath":…,"currency":"USD","home":true,
//    "business":false,"dateFormat":null,"password":null,"accountTypes":{"Wallet":9},"opened":false}
// walks the steps the choices lead through ("opened": the run began by
// opening the source file, at the save location) and answers
//   {"steps":[class names],"returnCode":1|0|null,"instructions":…,"dateSheetShown":false,
//    "accounts":[{"name","type"}],"hideAccountSetupButton":true,"warnings":[…],
//    "alert":null|{"message","informative"}}
// returnCode null: the run stays on its last step (an alert, or a choice missing).
// "dateFormat" is the date sheet's answer (null: the sheet was cancelled); a
// format that cannot read the file's dates is refused with the sheet's
// sentence as "alert", the run staying at the sheet. The finished run has
// the starter reports the document controller adds at the assistant's end.
//   {"op":"newdoc.combine","files":[…]} → {"path","text"} (the folder goes with the answer)
//   {"op":"newdoc.currencies","locale":"de_DE","chosen":null} → {"currencies":[{"code","name","symbol"}],"selected":"EUR"|null}
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTNewDocumentBuilder.h"
#include "QVTNewDocumentConversion.h"
#include "QVTNewDocumentCurrencyChoice.h"
#include "QVTNewDocumentOptions.h"
#include "QVTNewDocumentQIFCombiner.h"
#include "QVTNewDocumentSetupInfo.h"

#include "CVLDocumentController.h"
#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"
#include "readers/QVTQIFDateFormatParser.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

// Puts a reason of the probe's own under the probe's error domain, for a run that cannot start at
// all, as when there is no temporary folder. It reaches the caller as a failed result, while the
// assistant's own failures go into the answer as "alert".
Error probeRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

QJsonObject alertJson(const QString &message, const QString &informative)
{
    return {{QStringLiteral("message"), message}, {QStringLiteral("informative"), informative}};
}

// The description becomes the alert's message and the recovery suggestion its informative text.
// Callers put this in a run that still answers ok.
QJsonObject errorAlert(const Error &error)
{
    return alertJson(error.localizedDescription(), error.localizedRecoverySuggestion());
}

// The feature packages go in right after the model, so UntitledDocument::make() writes a package
// that already has them.
std::shared_ptr<QVTAccountsPackage> makeDocumentPackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// Gathers the answer while the roads run. The defaults describe a run that got nowhere, so a
// return at any step gives a complete object, and returnCode stays null unless a road sets it.
struct Run
{
    QJsonArray steps;
    QJsonValue returnCode = QJsonValue::Null;
    QJsonValue instructions = QJsonValue::Null;
    bool dateSheetShown = false;
    QJsonArray accounts;
    bool hideAccountSetupButton = false;
    QJsonArray warnings;
    QJsonValue alert = QJsonValue::Null;

    void step(const QString &name) { steps.append(name); }
    // An ok result even with an alert or a returnCode of 0: a refused or failed assistant run is a
    // valid answer to the probe.
    ProbeResult answer() const
    {
        return ProbeResult::ok(QJsonObject{{QStringLiteral("steps"), steps},
                                           {QStringLiteral("returnCode"), returnCode},
                                           {QStringLiteral("instructions"), instructions},
                                           {QStringLiteral("dateSheetShown"), dateSheetShown},
                                           {QStringLiteral("accounts"), accounts},
                                           {QStringLiteral("hideAccountSetupButton"), hideAccountSetupButton},
                                           {QStringLiteral("warnings"), warnings},
                                           {QStringLiteral("alert"), alert}});
    }
};

// The untitled document the assistant fills: a package of its own, saved
// as the chosen one by the roads.
class UntitledDocument
{
public:
    // Gives the package its first place on disk. Call it before handing the package to the
    // builder; a false return leaves the reason in error.
    bool make(Error *error)
    {
        if (!m_folder.isValid()) {
            setError(error, probeRefused(QStringLiteral("no temporary folder")));
            return false;
        }
        return m_package->writeToURL(m_folder.filePath(QStringLiteral("Untitled.mirvo")), error);
    }
    std::shared_ptr<QVTAccountsPackage> package() const { return m_package; }
    // The callback holds its own share of the package, so it does not depend on this object's
    // member. The save runs only once the write to the new path has worked; otherwise the error is
    // the write's.
    QVTNewDocumentBuilder::SaveAs saveAs() const
    {
        return [package = m_package](const QString &path, Error *error) {
            return package->writeToURL(path, error) && package->save(error);
        };
    }
    // The package is let go first, then waiting events are handled. Both happen while m_folder
    // still exists, because members are destroyed only after this body.
    ~UntitledDocument()
    {
        m_package.reset();
        QCoreApplication::processEvents();
    }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<QVTAccountsPackage> m_package = makeDocumentPackage();
};

// The finished step, and the assistant's end as the document controller
// completes it: the starter reports, saved (a failure is presented).
void finish(Run &run, QVTAccountsPackage &package)
{
    run.step(QStringLiteral("QVTNewDocumentFinishedViewController"));
    // One active source account is enough to hide the button; a document without any keeps it.
    run.hideAccountSetupButton = !package.orderedActiveSourceAccounts().isEmpty();
    // Set before the saves: a save that fails below adds an alert, but the run still counts as
    // finished with 1.
    run.returnCode = 1;
    Error error;
    // The order rests on short-circuiting: a failed first save adds no reports, and the second
    // save happens only when addStarterReports returns true.
    if (!package.save(&error) || (CVLDocumentController::addStarterReports(package) && !package.save(&error)))
        run.alert = errorAlert(error);
}

// Imports a QIF file into a fresh document: settles the date format, prepares the shell at the
// save path, runs the import, then applies the account types. Expects info to hold the source
// path, save path and currency already. A failure to make the untitled document fails the probe;
// later errors become alerts.
ProbeResult runQIFRoad(Run &run, QVTNewDocumentSetupInfo &info, const QJsonObject &request)
{
    UntitledDocument document;
    Error error;
    if (!document.make(&error))
        return ProbeResult::fail(error);
    // A format found here is used as it is, and the request's "dateFormat" is then ignored. Only
    // an empty one brings up the sheet.
    QString format = QVTNewDocumentBuilder::dateFormatForQIFFile(info.sourceFilePath);
    if (format.isEmpty()) {
        run.dateSheetShown = true;
        const QJsonValue answer = request.value(QStringLiteral("dateFormat"));
        // A missing, null, non-text or empty "dateFormat" all count as Cancel.
        if (!answer.isString() || answer.toString().isEmpty()) {
            // The sheet was cancelled: the road ends as a failed import does.
            run.returnCode = 0;
            return run.answer();
        }
        format = answer.toString();
        // The sheet refuses a format that cannot read the file's dates, and stays.
        const QString unread = QVTQIFDateFormatParser::fromFileAtPath(info.sourceFilePath).firstDateNotReadIn(format);
        // Null means that no date was left unread. Otherwise the text is the date named in the
        // alert, and returnCode stays null, unlike the 0 of a cancel.
        if (!unread.isNull()) {
            run.alert = alertJson(QVTQIFDateFormatParser::unreadableDateSentence(unread), QString());
            return run.answer();
        }
    }
    // Must come before the import, which works on this same package.
    if (!QVTNewDocumentBuilder::prepareQIFShell(*document.package(), info, document.saveAs(), &error)) {
        run.alert = errorAlert(error);
        run.returnCode = 0;
        return run.answer();
    }
    auto operation = QVTNewDocumentBuilder::makeQIFImportOperation(document.package(), info, format);
    {
        // The queue lives only in this block, and the wait ends before the operation's error or
        // accounts are read.
        mirvo::OperationQueue queue;
        queue.setMaxConcurrentOperationCount(3);
        queue.addOperation(operation);
        operation->waitUntilFinished();
    }
    // Handles events waiting on this thread before the outcome is judged and the accounts are
    // looked up in the document.
    QCoreApplication::processEvents();
    // Done ahead of the error check, so a failed import lets go of the folder too.
    info.combinedFolder.reset(); // the combined file is not needed past the import
    if (operation->error()) {
        run.alert = errorAlert(operation->error());
        run.returnCode = 0;
        return run.answer();
    }

    run.step(QStringLiteral("QVTNewDocumentAccountTypeSelectionViewController"));
    const QJsonObject types = request.value(QStringLiteral("accountTypes")).toObject();
    QList<QVTPrimaryAccount *> made;
    // The operation's accounts serve only for their names. Types must be set on the document's own
    // accounts, since those are what gets saved, so each is looked up by name and one not found is
    // left out.
    for (QVTPrimaryAccount *background : operation->createdAccounts())
        if (auto *account = document.package()->primaryAccountForName(background->name()))
            made.append(account);
    for (QVTPrimaryAccount *account : made) {
        // With {"Wallet":9} the account Wallet gets type 9, while an account the request does not
        // name, or names with a non-number, keeps the type it has.
        const QJsonValue type = types.value(account->name());
        if (type.isDouble())
            account->setAccountType(type.toInt());
    }
    // From here on only the pointers in made may be used; they come from the document's package,
    // not from the operation.
    operation.reset();
    // A failure here leaves returnCode null and "accounts" empty, so the run stays on the type
    // step.
    if (!document.package()->save(&error)) {
        run.alert = errorAlert(error);
        return run.answer();
    }
    // Types are read back from the accounts, so the answer shows the imported type where none was
    // requested.
    for (QVTPrimaryAccount *account : made)
        run.accounts.append(QJsonObject{{QStringLiteral("name"), account->name()},
                                        {QStringLiteral("type"), account->accountType()}});
    finish(run, *document.package());
    return run.answer();
}

// Checks the request, then notes each step as it is reached. A missing choice returns the steps so
// far, with returnCode null. Opening an existing file ends inside the first step, converting ends
// after the save location, and the rest go on to the currency step.
ProbeResult newdocRun(const QJsonObject &request)
{
    Error error;
    const auto option = probeOptionalInt(request, "option", &error);
    if (error)
        return ProbeResult::fail(error);
    // A missing option sets no error above, so it is caught here together with one out of range.
    if (!option || *option < 0 || *option > 7)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"option\" must be 0 to 7")));
    QStringList sources;
    for (const QJsonValue &source : request.value(QStringLiteral("sources")).toArray())
        sources.append(source.toString());
    std::optional<QString> password;
    if (!probeReadPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    const bool opened = request.value(QStringLiteral("opened")).toBool(false);

    QVTNewDocumentSetupInfo info;
    info.sourceFileOption = *option;
    info.savePath = request.value(QStringLiteral("savePath")).toString();
    info.makeHomeCategories = request.value(QStringLiteral("home")).toBool(true);
    info.makeBusinessCategories = request.value(QStringLiteral("business")).toBool(false);
    Run run;

    // An opened file skips the selection and instruction steps, along with their file check and
    // combining; the last source is taken. Having no source is a malformed request here, whereas a
    // run from the first step merely stops.
    if (opened) {
        if (sources.isEmpty())
            return ProbeResult::fail(probeMalformed(QStringLiteral("an opened file needs \"sources\"")));
        info.sourceFilePath = sources.last();
    } else {
        run.step(QStringLiteral("QVTNewDocumentImportSelectionsViewController"));
        if (*option == QVTNewDocumentOpenExisting) {
            if (sources.isEmpty())
                return run.answer();
            QString path = QFileInfo(sources.last()).absoluteFilePath();
            // The path may name a package or a file inside one. The migration check needs the data
            // file, so a path already inside a package is used directly and a package's is looked
            // up.
            const QString dataFile = CVLDocumentController::fileAtPathInPackage(path)
                ? path : CVLDocumentController::dataFilePathForPackageAtPath(path);
            // Checked before the document is read, so a file needing migration only gives the
            // alert and is not opened.
            if (QVTNewDocumentConversion::needToMigrateFileAtURL(dataFile)) {
                run.alert = alertJson(QVTNewDocumentOptions::incompatibleFileMessage(),
                                      QVTNewDocumentOptions::incompatibleFileInformative());
                return run.answer();
            }
            // Reading wants the package itself, so the last path part is dropped: Book.mirvo/data
            // becomes Book.mirvo.
            if (CVLDocumentController::fileAtPathInPackage(path))
                path = QFileInfo(path).path();
            ProbeDocument document;
            if (!document.read(path, password, &error)) {
                run.alert = errorAlert(error);
                return run.answer();
            }
            // The same test as in finish(), which this road leaves out because it neither adds
            // starter reports nor saves.
            run.hideAccountSetupButton = !document->orderedActiveSourceAccounts().isEmpty();
            run.returnCode = 0; // the sheet closes; the document stays open
            return run.answer();
        }
        if (*option != QVTNewDocumentEmpty) {
            run.step(QStringLiteral("QVTNewDocumentImportInstructionsViewController"));
            // Set before the files are checked, so a run that stops for want of a usable file
            // still reports its instructions.
            run.instructions = QVTNewDocumentOptions::instructions(*option);
            if (sources.isEmpty() || !QVTNewDocumentOptions::canAcceptFiles(*option, sources))
                return run.answer();
            // Several files are joined only if the option allows it. Otherwise the last one
            // counts: of three sources, the third.
            if (sources.size() > 1 && QVTNewDocumentOptions::allowsMultipleFiles(*option)) {
                auto combined = QVTNewDocumentCombinedQIF::qifFilePathByCombiningQIFFiles(sources, &error);
                if (!combined)
                    return ProbeResult::fail(error);
                info.sourceFilePath = combined->path();
                // Keeps the combined file's folder past this block, until runQIFRoad has imported
                // from it.
                info.combinedFolder = combined->folder();
            } else {
                info.sourceFilePath = sources.last();
            }
        }
    }

    run.step(QStringLiteral("QVTNewDocumentSaveLocationViewController"));
    if (info.savePath.isEmpty())
        return run.answer();
    // Has to precede every road below, since they write to savePath and would otherwise write over
    // their own source.
    if (QVTNewDocumentOptions::savePathConflictsWithSource(info.sourceFilePath, info.savePath)) {
        run.alert = alertJson(QVTNewDocumentOptions::sameSourceAndDestinationMessage(),
                              QVTNewDocumentOptions::sameSourceAndDestinationInformative());
        return run.answer();
    }

    if (*option == QVTNewDocumentConvert) {
        run.step(QStringLiteral("QVTNewDocumentProgressViewController"));
        QVTNewDocumentConversion::Result result;
        if (!QVTNewDocumentConversion::convert(info.sourceFilePath, info.savePath, password, &result, &error)) {
            run.alert = errorAlert(error);
            run.returnCode = 0;
            return run.answer();
        }
        // convert() can return true and still lack the password, so this is tested apart from its
        // failure. Nothing is reopened and returnCode stays null.
        if (result.passwordNeeded)
            return run.answer(); // the password sheet stays until the right one or Cancel
        // Collected before the reopening, so the warnings are in the answer even if that read
        // fails.
        for (const auto &issue : result.issues)
            run.warnings.append(QJsonObject{{QStringLiteral("type"), issue.type}, {QStringLiteral("message"), issue.message}});
        // The result is read back from the save path with the same password, so finish() works on
        // the document as it was written.
        ProbeDocument converted;
        if (!converted.read(info.savePath, password, &error)) {
            run.alert = errorAlert(error);
            run.returnCode = 0;
            return run.answer();
        }
        finish(run, *converted.package());
        return run.answer();
    }

    run.step(QStringLiteral("QVTNewDocumentCurrencyChoiceViewController"));
    const QJsonValue code = request.value(QStringLiteral("currency"));
    // Codes are matched in upper case, so "eur" works as "EUR". Without a code, the currency
    // preselected for the default locale is taken.
    if (code.isString() && !code.toString().isEmpty())
        info.currencyInfo = QVTNewDocumentCurrencyChoice::offered(code.toString().toUpper());
    else
        info.currencyInfo = QVTNewDocumentCurrencyChoice::build(QLocale(), std::nullopt).preselected;

    // Conversion has already returned, so whatever is not the empty document is imported as QIF.
    // That road has no category step.
    if (*option != QVTNewDocumentEmpty) {
        run.step(QStringLiteral("QVTNewDocumentProgressViewController"));
        return runQIFRoad(run, info, request);
    }
    run.step(QStringLiteral("QVTNewDocumentCategoryOptionsViewController"));
    run.step(QStringLiteral("QVTNewDocumentProgressViewController"));
    UntitledDocument document;
    if (!document.make(&error))
        return ProbeResult::fail(error);
    if (!QVTNewDocumentBuilder::buildEmptyDocument(*document.package(), info, document.saveAs(), &error)) {
        run.alert = errorAlert(error); // presented; the step stays
        return run.answer();
    }
    finish(run, *document.package());
    return run.answer();
}

// The text is read while combined still holds its folder. Since the folder goes when this returns,
// callers should use "text" and not open "path". A missing "files" passes an empty list to the
// combiner.
ProbeResult newdocCombine(const QJsonObject &request)
{
    QStringList files;
    for (const QJsonValue &file : request.value(QStringLiteral("files")).toArray())
        files.append(file.toString());
    Error error;
    const auto combined = QVTNewDocumentCombinedQIF::qifFilePathByCombiningQIFFiles(files, &error);
    if (!combined)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("path"), combined->path()}, {QStringLiteral("text"), combined->text()}});
}

ProbeResult newdocCurrencies(const QJsonObject &request)
{
    Error error;
    // Both reads share one error, which is checked once after the second.
    const auto locale = probeOptionalString(request, "locale", &error);
    const auto chosen = probeOptionalString(request, "chosen", &error);
    if (error)
        return ProbeResult::fail(error);
    std::optional<QVTCurrencyInfo> chosenInfo;
    // Left unset when nothing was chosen, so that build() goes by the locale alone.
    if (chosen)
        chosenInfo = QVTNewDocumentCurrencyChoice::offered(chosen->toUpper());
    const QVTNewDocumentCurrencyChoice choice
        = QVTNewDocumentCurrencyChoice::build(locale ? QLocale(*locale) : QLocale(), chosenInfo);
    QJsonArray currencies;
    for (const QVTCurrencyInfo &info : choice.currencies)
        currencies.append(QJsonObject{{QStringLiteral("code"), info.code},
                                      {QStringLiteral("name"), info.name},
                                      {QStringLiteral("symbol"), info.symbol}});
    // Looked up in the built choice, not copied from the request, so "selected" is null when the
    // choice has no match.
    const auto selected = choice.currencyFor(chosenInfo);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("currencies"), currencies},
                                       {QStringLiteral("selected"), selected ? QJsonValue(selected->code) : QJsonValue()}});
}

} // namespace

MIRVO_PROBE_OP("newdoc.run", newdocRun);
MIRVO_PROBE_OP("newdoc.combine", newdocCombine);
MIRVO_PROBE_OP("newdoc.currencies", newdocCurrencies);
