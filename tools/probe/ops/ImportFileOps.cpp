// A file through the Import… command's road into a real document, as the
// window takes it: read in a workable encoding, refused when it is not what
// its extension says or holds nothing to import, its dates read in the
// account's saved format or the guessed one (else the date sheet's answer,
// "dateFormat"), one review per register of a file of several named
// accounts (else one for the whole file, for the selected account, or
// without one for the document's account the file names), every review
// opened before any finishes, then each finished in tab order.
//   {"op":"import.file","path":"…","file":"….qif","finish":"import"|"cancel",
//    "account":"Checking","dateFormat":"d/M/yy",
//    "locale":"en_US","timeZone":"UTC","password":null}
//     → {"reviews":[{"label","account","pending","ticked","imported","refusal"}],"saves":n,
//        "alert":null|"…","dateSheet":null|{"exampleDate":"…"}}
// "account" (optional) is the account selected when the command runs.
// "label" is the tab's label (the account's name, or the file's account the
// tab holds), "account" the full name of the review's account or null,
// "pending" the pending items, "ticked" the ticked ones before the finish,
// "imported" the items the finish copied in, "refusal" why the tab takes none
// of its items into its account (or null); "saves" counts the document's
// saves. A review without an account waits for the person's choice and is
// closed without importing. "alert" is the one sentence the window shows
// instead of a review; "dateSheet" the date sheet shown when the dates do not
// tell their format and no "dateFormat" answers it. Only QIF files are
// reviewed here.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTImportReviewController.h"

#include "readers/QIFUtilities.h"
#include "readers/QVTQIFReadOperation.h"
#include "routing/QVTImportFileRoute.h"
#include "routing/QVTQIFRegisterRouting.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "calendar/Calendar.h"
#include "defaults/UserDefaults.h"
#include "locale/Locale.h"
#include "notifications/NotificationCenter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace {

using mirvo::Error;

ProbeResult importFile(const QJsonObject &request)
{
    Error error;
    const auto file = probeOptionalString(request, "file", &error);
    const auto finish = probeOptionalString(request, "finish", &error);
    const auto localeId = probeOptionalString(request, "locale", &error);
    const auto zoneId = probeOptionalString(request, "timeZone", &error);
    const auto accountName = probeOptionalString(request, "account", &error);
    const auto chosenFormat = probeOptionalString(request, "dateFormat", &error);
    if (error)
        return ProbeResult::fail(error);
    if (!file)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"file\" is required")));
    const QString finishing = finish.value_or(QStringLiteral("cancel"));
    if (finishing != QLatin1String("import") && finishing != QLatin1String("cancel"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"finish\" must be \"import\" or \"cancel\"")));
    const QTimeZone zone = zoneId ? QTimeZone(zoneId->toUtf8()) : QTimeZone::utc();
    if (!zone.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zoneId)));
    const mirvo::Locale locale = localeId ? mirvo::Locale(*localeId) : mirvo::Locale::current();
    // The open panel offers only what a reader takes.
    const QVTImportFileRoute::Reader reader = QVTImportFileRoute::readerForImportCommand(*file);
    if (reader == QVTImportFileRoute::Reader::None)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"file\" must be a file the Import… panel offers")));

    QVTImportFileRoute::ReadText read;
    if (!QVTImportFileRoute::readFile(*file, QVTImportFileRoute::Road::ImportCommand, &read, &error))
        return ProbeResult::fail(error);
    const QString fileName = QFileInfo(*file).fileName();
    const auto refused = [](const QString &alert) {
        return ProbeResult::ok(QJsonObject{{QStringLiteral("reviews"), QJsonArray()},
                                           {QStringLiteral("saves"), 0},
                                           {QStringLiteral("alert"), alert},
                                           {QStringLiteral("dateSheet"), QJsonValue()}});
    };
    if (!QVTImportFileRoute::textSuitsReader(reader, read.text))
        return refused(QVTImportFileRoute::notSuitedText(reader, fileName));
    if (reader != QVTImportFileRoute::Reader::QIF)
        return ProbeResult::fail(probeMalformed(QStringLiteral("only QIF files are reviewed by this op")));

    QTemporaryDir defaultsDir;
    mirvo::UserDefaults defaults(defaultsDir.filePath(QStringLiteral("defaults.ini")));
    mirvo::Locale::setCurrent(locale);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *selected = nullptr;
    if (accountName) {
        selected = document->primaryAccountForName(*accountName);
        if (!selected || selected->accountRole() != 1)
            return ProbeResult::fail(probeMalformed(QStringLiteral("no source account named \"%1\"").arg(*accountName)));
    }
    QVTQIFReadOperation::Result reading =
        QVTQIFReadOperation::read(read.text, QVTQIFReadOperation::savedDateFormat(selected), zone);
    const QVariantList &readRegisters = reading.waitingParser ? reading.waitingParser->registers() : reading.registers;
    if (!QVTQIFRegisterRouting::holdsTransactions(readRegisters))
        return refused(QVTImportFileRoute::nothingToImportText(fileName));
    if (reading.waitingParser) {
        // The window waits on its date sheet for the person's answer.
        if (!chosenFormat)
            return ProbeResult::ok(QJsonObject{
                {QStringLiteral("reviews"), QJsonArray()},
                {QStringLiteral("saves"), 0},
                {QStringLiteral("alert"), QJsonValue()},
                {QStringLiteral("dateSheet"),
                 QJsonObject{{QStringLiteral("exampleDate"), reading.waitingParser->QIFDateString()}}}});
        reading = QVTQIFReadOperation::readInChosenFormat(*reading.waitingParser, *chosenFormat);
    }
    const QVariantList registers = reading.registers;

    int saves = 0;
    const mirvo::ObserverToken saveToken = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), document.package(),
        [&saves](const mirvo::Notification &) { ++saves; });

    QJsonArray answers;
    {
        // Every tab is open before the first one imports.
        const QList<QVTQIFRegisterReview> routes =
            QVTQIFRegisterRouting::reviewsForRegisters(registers, selected, document.package());
        std::vector<std::unique_ptr<QVTImportReviewController>> reviews;
        for (const QVTQIFRegisterReview &route : routes) {
            auto review = std::make_unique<QVTImportReviewController>(document.package(), &defaults);
            review->setDisplayLocale(locale);
            review->setDisplayTimeZone(zone);
            review->setMatchingCalendar(mirvo::Calendar(zone));
            review->setFileAccount(route.fileAccountName, route.fileAccountType);
            review->setSelectedAccount(route.account);
            review->setRegistrars(route.registers);
            reviews.push_back(std::move(review));
        }
        for (qsizetype i = 0; i < routes.size(); ++i) {
            QVTImportReviewController &review = *reviews.at(size_t(i));
            const QVTPrimaryAccount *account = review.selectedAccount();
            const qsizetype pending = review.pendingLineItems().size();
            const qint64 ticked = review.objectCount();
            // A tab still waiting for its account cannot import, nor one
            // that refuses its items: it stays as it is.
            const std::optional<QString> refusal = review.refusal();
            const bool importing = finishing == QLatin1String("import") && account && !(refusal && ticked == 0);
            const bool finished = importing ? review.import(&error) : review.cancel(&error);
            if (!finished)
                return ProbeResult::fail(error);
            answers.append(QJsonObject{
                {QStringLiteral("label"), review.tabLabel()},
                {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                {QStringLiteral("pending"), qint64(pending)},
                {QStringLiteral("ticked"), ticked},
                {QStringLiteral("imported"), qint64(importing ? review.lastImportCount() : 0)},
                {QStringLiteral("refusal"), refusal ? QJsonValue(*refusal) : QJsonValue()}});
        }
    }
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("reviews"), answers},
                                       {QStringLiteral("saves"), saves},
                                       {QStringLiteral("alert"), QJsonValue()},
                                       {QStringLiteral("dateSheet"), QJsonValue()}});
}

MIRVO_PROBE_OP("import.file", importFile);

} // namespace
