// A file through the Import… road into a real document, as the tabbed review
// window takes it: read, its date format guessed, parsed, one review per
// register of a file of several named accounts (else one for the whole
// file, with no account, as when none is selected), every review opened
// before any finishes, then each finished in tab order.
//   {"op":"import.file","path":"…","file":"….qif","finish":"import"|"cancel",
//    "locale":"en_US","timeZone":"UTC","password":null}
//     → {"reviews":[{"label","account","pending","ticked","imported"}],"saves":n}
// "label" is the tab's label, "account" the full name of the review's
// account or null, "pending" the pending items, "ticked" the ticked ones
// before the finish, "imported" the items the finish copied in; "saves"
// counts the document's saves. A review without an account (its register
// names none of the document's accounts) waits for the person's choice and
// is closed without importing.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTImportReviewController.h"

#include "readers/QIFUtilities.h"
#include "readers/QVTQIFDateFormatParser.h"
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
    if (QVTImportFileRoute::readerForImportCommand(*file) != QVTImportFileRoute::Reader::QIF)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"file\" must be a QIF file")));

    QVTImportFileRoute::ReadText read;
    if (!QVTImportFileRoute::readFile(*file, QVTImportFileRoute::Road::ImportCommand, &read, &error))
        return ProbeResult::fail(error);
    // No account is selected: the guess decides, and without one the
    // reader's sheet would ask.
    const QString dateFormat = QVTQIFDateFormatParser(read.text).formatByParsing();
    if (dateFormat.isEmpty())
        return ProbeResult::fail(probeMalformed(QStringLiteral("the file's dates do not tell their format")));
    QIFUtilities parser(read.text, dateFormat);
    parser.setTimeZone(zone);
    parser.beginParsing();
    const QVariantList registers = parser.registers();

    QTemporaryDir defaultsDir;
    mirvo::UserDefaults defaults(defaultsDir.filePath(QStringLiteral("defaults.ini")));
    mirvo::Locale::setCurrent(locale);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    int saves = 0;
    const mirvo::ObserverToken saveToken = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), document.package(),
        [&saves](const mirvo::Notification &) { ++saves; });

    QJsonArray answers;
    {
        // Every tab is open before the first one imports.
        const QList<QVTQIFRegisterReview> routes =
            QVTQIFRegisterRouting::reviewsForRegisters(registers, nullptr, document.package());
        std::vector<std::unique_ptr<QVTImportReviewController>> reviews;
        for (const QVTQIFRegisterReview &route : routes) {
            auto review = std::make_unique<QVTImportReviewController>(document.package(), &defaults);
            review->setDisplayLocale(locale);
            review->setDisplayTimeZone(zone);
            review->setMatchingCalendar(mirvo::Calendar(zone));
            review->setSelectedAccount(route.account);
            review->setRegistrars(route.registers);
            reviews.push_back(std::move(review));
        }
        for (qsizetype i = 0; i < routes.size(); ++i) {
            QVTImportReviewController &review = *reviews.at(size_t(i));
            const QVTPrimaryAccount *account = review.selectedAccount();
            const qsizetype pending = review.pendingLineItems().size();
            const qint64 ticked = review.objectCount();
            // A tab still waiting for its account cannot import: it stays as it is.
            const bool importing = finishing == QLatin1String("import") && account;
            const bool finished = importing ? review.import(&error) : review.cancel(&error);
            if (!finished)
                return ProbeResult::fail(error);
            answers.append(QJsonObject{
                {QStringLiteral("label"), account ? review.tabLabel() : routes.at(i).fileAccountName},
                {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                {QStringLiteral("pending"), qint64(pending)},
                {QStringLiteral("ticked"), ticked},
                {QStringLiteral("imported"), qint64(importing ? review.lastImportCount() : 0)}});
        }
    }
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("reviews"), answers}, {QStringLiteral("saves"), saves}});
}

MIRVO_PROBE_OP("import.file", importFile);

} // namespace
