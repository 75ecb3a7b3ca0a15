#pragma once

// Receipt PDFs of a receipt scanner's desktop software: its document
// keywords carry the receipt's vendor, date, amount, category and payment
// type. A receipt dropped on an account becomes a transaction at once,
// without the review, with the PDF copied into the package as the
// transaction's attachment. Main thread only: the insertion works in the
// document's main package.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>

class QVTLineItem;
class QVTPrimaryAccount;

namespace QVTNeatReceipts {

// The creator text the scanner software writes, compared ignoring case.
inline const QString kCreator = QStringLiteral("NeatWorks");
// Keys of the document attributes a PDF gives.
inline const QString kCreatorAttribute = QStringLiteral("Creator");
inline const QString kKeywordsAttribute = QStringLiteral("Keywords");

// Whether the last path with the extension "pdf" (any case) is a receipt
// PDF; false when there is no such path.
bool validNeatReceiptsFilePaths(const QStringList &paths);

// The creator and keywords of a PDF file; nothing when it cannot be read as
// a PDF (missing, damaged, locked).
std::optional<QVariantMap> pdfDocumentAttributes(const QString &path);

// The import dictionary of a receipt PDF, nothing for any other file.
// Receipt dates are days: each becomes the start of that day in `zone`.
std::optional<QVariantMap> transactionInfoFromFileAtPath(const QString &path,
                                                         const QTimeZone &zone = QTimeZone::systemTimeZone());

// The dictionary when the attributes' creator is the scanner software.
std::optional<QVariantMap> importInfoFromNeatReceiptsPDFDocAttributes(
    const QVariantMap &attributes, const QTimeZone &zone = QTimeZone::systemTimeZone());

// A PDF holds its keywords as one text: it is cut at "," or ";" only where
// a known key ("vendor=", "date=", ...) follows, so a value such as
// "amount=1,234.56" stays whole; the pieces are trimmed.
QStringList keywordsFromKeywordsText(const QString &text);

// The dictionary the keywords describe; what does not read is left out.
QVariantMap transactionInfoFromNeatReceiptsKeywords(const QStringList &keywords,
                                                   const QTimeZone &zone = QTimeZone::systemTimeZone());

// "Debit Card" → "POS", "ATM" → "ATM", the card names → "Charge" (first
// match, containment ignoring case); any other payment type as it is.
QString transactionTypeNameForNeatReceiptsName(const QString &paymentType);

// One new transaction per receipt among the paths, in path order, the PDF
// attached; the account's own line item uncleared, the others cleared.
// Dates are days of the document's calendar.
// Not saved: the caller saves.
QList<QVTLineItem *> insertLineItemsInAccount(QVTPrimaryAccount &account, const QStringList &paths);

// Files dropped on an account (its register or its source-list row): the
// drop is taken only by a source account and only when the last PDF among
// the files is a receipt; then their transactions as above. Nothing when
// refused. Not saved: the caller saves.
QList<QVTLineItem *> insertLineItemsForDrop(QVTPrimaryAccount &account, const QStringList &paths);

} // namespace QVTNeatReceipts
