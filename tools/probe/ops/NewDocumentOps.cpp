// A whole QIF file into a new document.
//   {"op":"doc.newFromQIF","path":…,"qif":"file","dateFormat":"M/d/y","currency":"USD",
//    "maxAccountNameLength":null}
// makes the document at "path" when there is none (an existing one must be
// the new, empty document) and runs the import on a queue, as the
// new-document assistant does; answers {"accounts":[{"name":…,"type":0,
// "transactions":812}]} in the order the accounts were made ("transactions":
// the account's line items), or the import's error. The QIF reader is the
// import's, QIFUtilities.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "newdocument/QVTQIFImportOperation.h"

#include "locale/Locale.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <unicode/ucurr.h>

namespace {

QString newDocumentCurrencyText(const QString &code, UCurrNameStyle style)
{
    const std::u16string iso = code.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const UChar *text = ucurr_getName(reinterpret_cast<const UChar *>(iso.c_str()),
                                      mirvo::Locale::current().icuName().c_str(), style, &isChoice, &length, &status);
    return U_FAILURE(status) || !text ? code : QString(reinterpret_cast<const QChar *>(text), length);
}

ProbeResult docNewFromQIF(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    const auto qif = path ? probeRequiredString(request, "qif", &error) : std::nullopt;
    const auto dateFormat = probeOptionalString(request, "dateFormat", &error);
    const auto code = probeOptionalString(request, "currency", &error);
    const auto maxLength = probeOptionalInt(request, "maxAccountNameLength", &error);
    if (!path || !qif || error)
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (QFileInfo::exists(*path)) {
        if (!document.open(request, &error))
            return ProbeResult::fail(error);
    } else if (!document->writeToURL(*path, &error) || !document->setupDefaultTransactionTypes(&error)
               || !document->save(&error)) {
        return ProbeResult::fail(error);
    }

    const QString currency = code.value_or(QStringLiteral("USD")).toUpper();
    auto operation = std::make_shared<QVTQIFImportOperation>();
    operation->setSourceFilePath(*qif);
    operation->setAccountsPackage(document.package()->shared_from_this());
    operation->setDateFormat(dateFormat.value_or(QString()));
    operation->setDefaultCurrencyInfo({currency, newDocumentCurrencyText(currency, UCURR_LONG_NAME),
                                       newDocumentCurrencyText(currency, UCURR_SYMBOL_NAME)});
    operation->setMaxAccountNameLength(maxLength);
    {
        mirvo::OperationQueue queue;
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
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("accounts"), accounts}});
}

} // namespace

MIRVO_PROBE_OP("doc.newFromQIF", docNewFromQIF);
