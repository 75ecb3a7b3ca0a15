// A file through the Import… command's road into a real document, as the
// window takes it (QVTImportFileSteps::importFile): read in a workable
// encoding, refused when it is not what its extension says or holds nothing
// to import, its dates read in the account's saved format or the guessed one
// (else the date sheet's answer, "dateFormat"), one review per register of a
// file of several named accounts (else one for the whole file, for the
// selected source account, or without one for the document's account the
// file names), every review opened before any finishes, then each finished
// in tab order: "import" presses a tab's Import button where the window
// enables it (QVTImportReviewController::canImport), and closes the rest as
// Cancel does.
//   {"op":"import.file","path":"…","file":"….qif","finish":"import"|"cancel",
//    "account":"Checking","dateFormat":"d/M/yy","columns":[1,2,5],
//    "locale":"en_US","timeZone":"UTC","password":null}
//     → {"reviews":[{"label","account","pending","ticked","imported","refusal"}],"saves":n,
//        "alert":null|"…","dateSheet":null|{"exampleDate":"…"},
//        "leftOut":[{"line","code","text"}]}
// "account" (optional) is the account selected when the command runs: a
// category selected imports for no account, as in the window.
// "label" is the tab's label (the account's name, or the file's account the
// tab holds), "account" the full name of the review's account or null,
// "pending" the pending items, "ticked" the ticked ones before the finish,
// "imported" the items the finish copied in, "refusal" why the tab takes none
// of its items into its account (or null); "saves" counts the document's
// saves. A review without an account waits for the person's choice and is
// closed without importing. "alert" is the one sentence the window shows
// instead of a review; "dateSheet" the date sheet shown when the dates do not
// tell their format and no "dateFormat" answers it. QIF, one-line bank text
// (.tcf), QFX or OFX statement files (a statement of one account as its
// download is, with the bank's balance; one of several accounts a tab per
// account, labelled by its account type) and CSV files are reviewed. A CSV
// file needs "columns", its column sheet's answer (a code per column: 0
// not imported, 1 date, 2 payee, 3 category, 4 memo, 5 amount, 6
// withdrawal, 7 deposit, 8 number); when its date column tells no format,
// "dateFormat" is the date chooser's answer, and without one "dateSheet"
// holds the chooser's sample. "leftOut" lists the records the reader left
// out (a CSV file's header or footer rows, amounts that are no number); a
// CSV file of nothing else answers the nothing-to-import "alert".
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "QVTImportFileSteps.h"
#include "QVTImportReviewController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "calendar/Calendar.h"
#include "defaults/UserDefaults.h"
#include "locale/Locale.h"
#include "notifications/NotificationCenter.h"

#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

QJsonObject answerOf(const QJsonArray &reviews, int saves, const QVTImportFileSteps::Outcome &outcome)
{
    return QJsonObject{
        {QStringLiteral("reviews"), reviews},
        {QStringLiteral("saves"), saves},
        {QStringLiteral("alert"), outcome.alert ? QJsonValue(*outcome.alert) : QJsonValue()},
        {QStringLiteral("leftOut"), probeJsonFromProblems(outcome.problems)},
        {QStringLiteral("dateSheet"), outcome.dateSheetExample
                                          ? QJsonValue(QJsonObject{{QStringLiteral("exampleDate"), *outcome.dateSheetExample}})
                                          : QJsonValue()}};
}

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
    QVTImportFileSteps::SheetAnswers sheetAnswers;
    sheetAnswers.dateFormat = chosenFormat;
    if (request.contains(QStringLiteral("columns"))) {
        const QJsonValue columns = request.value(QStringLiteral("columns"));
        if (!columns.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"columns\" must be a list of column codes")));
        QList<int> codes;
        for (const QJsonValue &code : columns.toArray()) {
            if (!code.isDouble() || code.toDouble() != double(code.toInt()))
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"columns\" must be a list of column codes")));
            codes.append(code.toInt());
        }
        sheetAnswers.columns = codes;
    }
    if (reader == QVTImportFileRoute::Reader::CSV && !sheetAnswers.columns)
        return ProbeResult::fail(
            probeMalformed(QStringLiteral("a CSV file needs \"columns\", the column sheet's answer")));

    QTemporaryDir defaultsDir;
    mirvo::UserDefaults defaults(defaultsDir.filePath(QStringLiteral("defaults.ini")));
    mirvo::Locale::setCurrent(locale);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *selected = nullptr;
    if (accountName) {
        selected = document->primaryAccountForName(*accountName);
        if (!selected)
            return ProbeResult::fail(probeMalformed(QStringLiteral("no account named \"%1\"").arg(*accountName)));
    }
    QVTImportFileSteps::Outcome outcome;
    if (!QVTImportFileSteps::importFile(*file, selected, document.package(), sheetAnswers, zone, &outcome, &error))
        return ProbeResult::fail(error);

    int saves = 0;
    const mirvo::ObserverToken saveToken = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), document.package(),
        [&saves](const mirvo::Notification &) { ++saves; });

    QJsonArray answers;
    {
        // Every tab is open before the first one finishes.
        std::vector<std::unique_ptr<QVTImportReviewController>> reviews;
        QStringList labels;
        const auto makeReview = [&] {
            auto review = std::make_unique<QVTImportReviewController>(document.package(), &defaults);
            review->setDisplayLocale(locale);
            review->setDisplayTimeZone(zone);
            review->setMatchingCalendar(mirvo::Calendar(zone));
            return review;
        };
        for (const QVTQIFRegisterReview &route : std::as_const(outcome.reviews)) {
            reviews.push_back(makeReview());
            QVTImportFileSteps::openReview(*reviews.back(), route);
            labels.append(QString());
        }
        for (const QVTImportFileSteps::StatementReview &route : std::as_const(outcome.statementReviews)) {
            reviews.push_back(makeReview());
            QVTImportFileSteps::openStatementReview(*reviews.back(), route);
            labels.append(QVTImportFileSteps::statementTabLabel(*reviews.back(), route.label));
        }
        for (size_t i = 0; i < reviews.size(); ++i) {
            QVTImportReviewController *review = reviews.at(i).get();
            const QVTPrimaryAccount *account = review->selectedAccount();
            const qsizetype pending = review->pendingLineItems().size();
            const qint64 ticked = review->objectCount();
            const std::optional<QString> refusal = review->refusal();
            // Import where the tab's Import button is enabled; any other tab
            // is closed as its Cancel button does.
            const bool importing = finishing == QLatin1String("import") && review->canImport();
            const bool finished = importing ? review->import(&error) : review->cancel(&error);
            if (!finished)
                return ProbeResult::fail(error);
            answers.append(QJsonObject{
                {QStringLiteral("label"), labels.at(qsizetype(i)).isEmpty() ? review->tabLabel() : labels.at(qsizetype(i))},
                {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                {QStringLiteral("pending"), qint64(pending)},
                {QStringLiteral("ticked"), ticked},
                {QStringLiteral("imported"), qint64(importing ? review->lastImportCount() : 0)},
                {QStringLiteral("refusal"), refusal ? QJsonValue(*refusal) : QJsonValue()}});
        }
    }
    document.close();
    return ProbeResult::ok(answerOf(answers, saves, outcome));
}

MIRVO_PROBE_OP("import.file", importFile);

} // namespace
