// Documents: totals over dates and currencies, and the transport form of
// transactions (copy from one document, paste into an account).
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTMissingExchangeRates.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "calendar/Calendar.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

// An unknown name is reported as a malformed request. The argument completes the sentence, as in:
// No account "Checking" in the document.
mirvo::Error notFound(const QString &what)
{
    return probeMalformed(QStringLiteral("No %1 in the document").arg(what));
}

// A source account by name, else a category by full name, else either by unique id.
QVTAccount *accountNamed(const ProbeDocument &document, const QString &name)
{
    if (QVTPrimaryAccount *account = document->primaryAccountForName(name))
        return account;
    if (QVTCategory *category = document->categoryForFullName(name))
        return category;
    // Ids come after both kinds of name, so a text that is one account's name and another's id
    // selects the one with that name.
    if (QVTPrimaryAccount *account = document->primaryAccountForId(name))
        return account;
    // Null here means that nothing matched at all; callers test for it.
    return document->categoryForId(name);
}

// An ISO 8601 instant; a date alone is the start of that day in the
// document's calendar, a time without offset is wall-clock time there.
std::optional<QDateTime> dateField(const ProbeDocument &document, const QJsonObject &request, const char *key,
                                   mirvo::Error *error)
{
    // Has three outcomes: a valid instant, an invalid QDateTime for an absent field, and nullopt
    // for text that is no date. A field that could not be read as a string also ends in the second
    // outcome, so callers must test the error as well as the optional.
    const auto text = probeOptionalString(request, key, error);
    if (!text)
        return QDateTime();
    const QTimeZone zone = document->packageCalendar().timeZone();
    // startOfDay gives the first moment of the day in that zone, which also works on days when the
    // clocks skip midnight.
    if (const QDate day = probeDateAlone(*text); day.isValid())
        return day.startOfDay(zone);
    QDateTime instant = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!instant.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an ISO 8601 date").arg(QLatin1String(key)));
        return std::nullopt;
    }
    // Text without an offset is parsed as the machine's local time. Rebuilding it from the same
    // date and time moves it to the document's zone: "2024-05-01T09:30:00" stays 09:30 there,
    // while a text ending in Z or an offset keeps its instant.
    if (instant.timeSpec() == Qt::LocalTime)
        instant = QDateTime(instant.date(), instant.time(), zone);
    return instant;
}

QJsonValue decimalText(const std::optional<mirvo::Decimal> &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

// Only a null string becomes JSON null; an empty one that was set stays "".
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// Describes a pasted transaction from its live objects, so it has to run before the document is
// closed. "type" carries the type's identifier here, whereas the answer of doc.addTransaction
// carries its name.
QJsonObject transactionJson(const QVTTransaction &transaction)
{
    QJsonArray lines;
    for (const QVTLineItem *lineItem : transaction.orderedLineItems()) {
        const QVTAccount *account = lineItem->account();
        lines.append(QJsonObject{{QStringLiteral("uniqueID"), lineItem->uniqueID()},
                                 {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                 {QStringLiteral("transactionAmount"), lineItem->transactionAmount().toString()},
                                 {QStringLiteral("exchangeRate"), decimalText(lineItem->exchangeRate())},
                                 {QStringLiteral("accountAmount"), lineItem->accountAmount().toString()},
                                 {QStringLiteral("runningBalance"), decimalText(lineItem->runningBalance())},
                                 {QStringLiteral("memo"), textOrNull(lineItem->memo())},
                                 {QStringLiteral("reconciledState"), lineItem->reconciledState()}});
    }
    const QVTCurrency *currency = transaction.currency();
    const QVTTransactionType *type = transaction.transactionType();
    return QJsonObject{{QStringLiteral("uniqueID"), transaction.uniqueID()},
                       {QStringLiteral("date"), transaction.date().toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("currency"), currency ? QJsonValue(currency->code()) : QJsonValue()},
                       {QStringLiteral("type"), type ? QJsonValue(type->identifier()) : QJsonValue()},
                       {QStringLiteral("lines"), lines}};
}

// Sums the line items between two dates and reports the currency pairs that had no exchange rate,
// so a caller can tell whether the total is complete. The document is opened first because
// dateField needs its calendar.
ProbeResult docTotal(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const auto accountName = probeOptionalString(request, "account", &error);
    const auto sumType = probeOptionalInt(request, "sumType", &error);
    const auto currencyCode = probeOptionalString(request, "currency", &error);
    const auto from = dateField(document, request, "from", &error);
    const auto to = dateField(document, request, "to", &error);
    // Both optionals must be engaged before they are dereferenced below. An absent bound passes
    // this test, as it is an engaged but invalid date.
    if (!error.isNull() || !from || !to)
        return ProbeResult::fail(error);

    QVTAccount *account = nullptr;
    // The assignment happens only when a name was given. An absent account stays null and is
    // passed on as such, while a name that finds nothing is refused; the currency follows the same
    // pattern.
    if (accountName && !(account = accountNamed(document, *accountName)))
        return ProbeResult::fail(notFound(QStringLiteral("account \"%1\"").arg(*accountName)));
    QVTCurrency *currency = nullptr;
    if (currencyCode && !(currency = document->currencyForCurrencyCode(*currencyCode)))
        return ProbeResult::fail(notFound(QStringLiteral("currency \"%1\"").arg(*currencyCode)));

    QVTMissingExchangeRates missing;
    const QList<QVTLineItem *> lineItems = document->lineItemsFromAccount(account, *from, *to);
    // Without "sumType" the sum type is 0. The call collects the missing rates in the object
    // passed by pointer, so they can be read only afterwards.
    const mirvo::Decimal total = document->totalLineItems(lineItems, sumType.value_or(0), currency, &missing);
    QJsonArray missingRates;
    for (const auto &pair : missing.pairs())
        missingRates.append(QJsonArray{pair.first, pair.second});
    // Total and missing rates are held by value by now, so the answer can be built after the
    // document is closed.
    if (!document.saveAndClose(&error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("total"), total.toString()},
                                       {QStringLiteral("missingRates"), missingRates}});
}

// Turns the transaction behind one line into pasteboard data and answers it as base64 text, the
// form that doc.hydrate takes as "data".
ProbeResult docTransport(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const auto transactionID = probeRequiredString(request, "transaction", &error);
    const auto line = probeOptionalInt(request, "line", &error);
    // Must come before the id is dereferenced, since a missing "transaction" leaves it empty.
    if (!error.isNull())
        return ProbeResult::fail(error);
    QVTTransaction *transaction = document->transactionForId(*transactionID);
    if (!transaction)
        return ProbeResult::fail(notFound(QStringLiteral("transaction \"%1\"").arg(*transactionID)));
    const QList<QVTLineItem *> lineItems = transaction->orderedLineItems();
    // Without "line" the first one is used. The range test also covers a transaction that has no
    // lines.
    const int index = line.value_or(0);
    if (index < 0 || index >= lineItems.size())
        return ProbeResult::fail(notFound(QStringLiteral("line %1").arg(index)));

    // The call takes a list of line items; only the chosen one is handed over.
    const QByteArray data =
        QVTDehydratedTransaction::pasteboardData(document->dehyratedTransactionsFromLineItems({lineItems[index]}), &error);
    // The save runs only if the data was produced, because the condition stops at the first error.
    if (!error.isNull() || !document.saveAndClose(&error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(QString::fromLatin1(data.toBase64()));
}

// Pastes transported transactions into a source account and answers those that remain. The data is
// decoded and parsed in full before the account is touched, and every failure returns ahead of the
// save.
ProbeResult docHydrate(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const auto accountName = probeRequiredString(request, "account", &error);
    const auto base64 = probeRequiredString(request, "data", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // accountNamed can also return a category; the cast turns that into null, so it is refused
    // along with unknown names and accounts whose role is not 1.
    auto *account = dynamic_cast<QVTPrimaryAccount *>(accountNamed(document, *accountName));
    if (!account || account->accountRole() != 1)
        return ProbeResult::fail(notFound(QStringLiteral("source account \"%1\"").arg(*accountName)));
    // By default the decoder skips characters that are not base64. This option makes it fail on
    // them, so damaged text is refused instead of being decoded to other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"data\" must be base64")));
    const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(*decoded, &error);
    if (!forms)
        return ProbeResult::fail(error);
    const QList<QVTLineItem *> inserted = account->hydrateTransactionsFromDehyratedTransactions(*forms, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Read the results before the save: a transaction that balancing removed has none.
    QJsonArray transactions;
    // Makes one entry for each inserted line item that still has a live transaction, so the answer
    // can be shorter than the list of inserted items.
    for (const QVTLineItem *lineItem : inserted)
        if (const QVTTransaction *transaction = lineItem->transaction(); transaction && !transaction->isDeleted())
            transactions.append(transactionJson(*transaction));
    if (!document.saveAndClose(&error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("transactions"), transactions}});
}

// The registered names are what requests give as "op"; doc.transport and doc.hydrate are the two
// halves of one copy and paste.
MIRVO_PROBE_OP("doc.total", docTotal);
MIRVO_PROBE_OP("doc.transport", docTransport);
MIRVO_PROBE_OP("doc.hydrate", docHydrate);

} // namespace
