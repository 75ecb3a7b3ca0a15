/*
 * Reads the creator and keywords out of a PDF, turns the keywords into an import dictionary and
 * inserts a transaction for each dictionary. A drop first passes the role and validity checks and
 * then reads the same files again for the insertion, as nothing is kept between calls. On the way
 * to a dictionary, no value means "not one of these receipts", while an empty dictionary is a
 * receipt whose keywords told nothing. The insertion changes the account's package and leaves
 * saving to the caller.
 */
#include "QVTNeatReceipts.h"

#include "QVTImportCachedAccounts.h"
#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "QVTPrimaryAccountImport.h"

#include "base/StringUtils.h"
#include "base/XNSDecimalNumber.h"
#include "locale/NumberFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <array>

using mirvo::Decimal;

namespace {

// Each key includes its "=", so its size is also the number of characters cut off the front of a
// keyword to reach the value.
const QString kReceiptVendorKey = QStringLiteral("vendor=");
const QString kReceiptDateKey = QStringLiteral("date=");
const QString kReceiptAmountKey = QStringLiteral("amount=");
const QString kReceiptCategoryKey = QStringLiteral("category=");
const QString kReceiptPaymentTypeKey = QStringLiteral("paymentType=");

// Goes by the name alone; whether the content is a PDF shows when it is loaded.
bool isReceiptPDFPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// Whether a known key starts at `position` (blanks before it allowed).
bool receiptKeyStartsAt(const QString &text, qsizetype position)
{
    // The bound also covers a separator at the very end of the text: the rest is then empty and no
    // key matches.
    while (position < text.size() && text.at(position).isSpace())
        ++position;
    // A key read by transactionInfoFromNeatReceiptsKeywords has to be listed here too, otherwise
    // the separator before it does not cut and its text stays in the value of the keyword before.
    static const std::array<QString, 5> keys = {kReceiptVendorKey, kReceiptDateKey, kReceiptAmountKey, kReceiptCategoryKey, kReceiptPaymentTypeKey};
    const QStringView rest = QStringView(text).mid(position);
    for (const QString &key : keys)
        if (rest.startsWith(key, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<QDateTime> receiptDate(const QString &text, const QTimeZone &zone)
{
    // The whole text has to fit the pattern and name a real day, so "2011-13-45" gives nothing.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    // Where a clock change skips midnight, this is the first moment that exists on that day.
    return date.startOfDay(zone);
}

// As the user's locale writes an amount, with or without its currency symbol.
// A number the decimal cannot hold exactly stays unread.
std::optional<Decimal> receiptAmount(const QString &text)
{
    // The currency style goes first; the plain style is asked only when it finds no number.
    mirvo::NumberFormatter currency(mirvo::NumberFormatter::Style::Currency);
    currency.setLenient(true);
    currency.setGeneratesDecimalNumbers(true);
    currency.setReadsExactly(true);
    if (std::optional<Decimal> value = currency.numberFromString(text.trimmed()))
        return value;
    mirvo::NumberFormatter plain(mirvo::NumberFormatter::Style::Decimal);
    plain.setLenient(true);
    plain.setGeneratesDecimalNumbers(true);
    plain.setReadsExactly(true);
    if (std::optional<Decimal> value = plain.numberFromString(text.trimmed()))
        return value;
    // A locale without grouping (the C locale's) refuses "1,234.56": read
    // the marks by their places then, as every importer does. Text without
    // a digit stays unread.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return exactDecimalFromCurrencyString(text);
    return std::nullopt;
}

} // namespace

namespace QVTNeatReceipts {

bool validNeatReceiptsFilePaths(const QStringList &paths)
{
    bool valid = false;
    for (const QString &path : paths) {
        if (!isReceiptPDFPath(path))
            continue;
        const std::optional<QVariantMap> attributes = pdfDocumentAttributes(path);
        // Assigned, not combined with the earlier result, so each PDF overrides the one before it.
        // Only the presence of a dictionary counts here, which is why the time zone can be left at
        // its default.
        valid = attributes && importInfoFromNeatReceiptsPDFDocAttributes(*attributes).has_value();
    }
    return valid;
}

std::optional<QVariantMap> pdfDocumentAttributes(const QString &path)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A null document is a file that did not load; a locked one still needs its password.
    if (!document || document->isLocked())
        return std::nullopt;
    return QVariantMap{{kCreatorAttribute, document->info(kCreatorAttribute)},
                       {kKeywordsAttribute, document->info(kKeywordsAttribute)}};
}

std::optional<QVariantMap> transactionInfoFromFileAtPath(const QString &path, const QTimeZone &zone)
{
    // Checked before loading, so files with another extension are not opened.
    if (!isReceiptPDFPath(path))
        return std::nullopt;
    const std::optional<QVariantMap> attributes = pdfDocumentAttributes(path);
    if (!attributes)
        return std::nullopt;
    return importInfoFromNeatReceiptsPDFDocAttributes(*attributes, zone);
}

std::optional<QVariantMap> importInfoFromNeatReceiptsPDFDocAttributes(const QVariantMap &attributes,
                                                                      const QTimeZone &zone)
{
    // Containment lets a version follow the name, as in "NeatWorks 4.5". A missing creator reads
    // as empty text and is refused.
    if (!attributes.value(kCreatorAttribute).toString().contains(kCreator, Qt::CaseInsensitive)) {
        qCInfo(qvtImportLog) << "not a valid Neat Receipts PDF";
        return std::nullopt;
    }
    // One text, or a list of texts each of which may hold several keywords.
    QStringList keywords;
    // A missing value becomes one empty text, which gives no keywords.
    const QVariant value = attributes.value(kKeywordsAttribute);
    const QStringList texts = value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList
        ? value.toStringList()
        : QStringList{value.toString()};
    for (const QString &text : texts)
        keywords += keywordsFromKeywordsText(text);
    return transactionInfoFromNeatReceiptsKeywords(keywords, zone);
}

// Walks the text once, with `start` at the beginning of the current piece. In "vendor=Smith, John,
// date=2011-03-07" the comma at 12 is followed by "John" and stays; the one at 18 is followed by a
// key, so "vendor=Smith, John" is cut off and `start` becomes 19.
QStringList keywordsFromKeywordsText(const QString &text)
{
    QStringList keywords;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == u',' || c == u';') && receiptKeyStartsAt(text, i + 1)) {
            keywords.append(text.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    // The last piece has no separator behind it. Text without any cut arrives here whole.
    keywords.append(text.mid(start).trimmed());
    // Pieces that were only blanks are empty after trimming; empty input therefore gives an empty
    // list.
    keywords.removeAll(QString());
    return keywords;
}

QVariantMap transactionInfoFromNeatReceiptsKeywords(const QStringList &keywords, const QTimeZone &zone)
{
    QVariantMap info;
    // The first matching branch takes the keyword, and one that matches none is ignored.
    for (const QString &keyword : keywords) {
        if (keyword.contains(kReceiptVendorKey, Qt::CaseInsensitive)) {
            info.insert(QVTImportKey::payee, keyword.mid(kReceiptVendorKey.size()));
        } else if (keyword.contains(kReceiptDateKey, Qt::CaseInsensitive)) {
            // Ten characters are the length of "2011-03-07"; whatever follows the day is dropped
            // before reading.
            if (const std::optional<QDateTime> date = receiptDate(keyword.mid(kReceiptDateKey.size(), 10), zone))
                info.insert(QVTImportKey::date, *date);
            else
                info.remove(QVTImportKey::date);
        } else if (keyword.size() >= 10 && keyword.startsWith(kReceiptAmountKey)) {
            // "amount=" takes seven of the ten characters required, so "amount=5.5" gets here,
            // while "amount=5" is passed over and leaves an earlier amount in place.
            if (const std::optional<Decimal> amount = receiptAmount(keyword.mid(kReceiptAmountKey.size())))
                info.insert(QVTImportKey::amount, QVariant::fromValue(-*amount)); // a receipt is money spent
            else
                info.remove(QVTImportKey::amount);
        } else if (keyword.contains(kReceiptCategoryKey, Qt::CaseInsensitive)) {
            info.insert(QVTImportKey::category, keyword.mid(kReceiptCategoryKey.size()));
        } else if (keyword.contains(kReceiptPaymentTypeKey, Qt::CaseInsensitive)) {
            info.insert(QVTImportKey::transactionTypeName,
                        transactionTypeNameForNeatReceiptsName(keyword.mid(kReceiptPaymentTypeKey.size())));
        }
    }
    return info;
}

QString transactionTypeNameForNeatReceiptsName(const QString &paymentType)
{
    const auto contains = [&](const char *text) {
        return paymentType.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    QString name = paymentType;
    // The debit card test must stay ahead of the card names, or "Visa Debit Card" would become
    // "Charge".
    if (contains("Debit Card"))
        name = QStringLiteral("POS");
    else if (contains("ATM"))
        name = QStringLiteral("ATM");
    else if (contains("Visa") || contains("Master Card") || contains("American Express") || contains("Discover")
             || contains("Mastercard"))
        name = QStringLiteral("Charge");
    // Unmapped payment types go through this lookup too; an empty result falls back to the name
    // itself.
    const QString localized = qvtLocalizedString(name);
    return localized.isEmpty() ? name : localized;
}

QList<QVTLineItem *> insertLineItemsForDrop(QVTPrimaryAccount &account, const QStringList &paths)
{
    // The role is tested first, so an account that refuses drops causes no PDF to be read.
    if (account.accountRole() != 1 || !validNeatReceiptsFilePaths(paths))
        return {};
    return insertLineItemsInAccount(account, paths);
}

QList<QVTLineItem *> insertLineItemsInAccount(QVTPrimaryAccount &account, const QStringList &paths)
{
    QList<QVTLineItem *> lineItems;
    QVTAccountsPackage *package = account.accountsPackage();
    if (!package)
        return lineItems;
    const QTimeZone zone = package->packageCalendar().timeZone();
    // Shared by all paths of the call, so that receipts naming the same new category can use one
    // account.
    QVTImportCachedAccounts cachedAccounts;
    for (const QString &path : paths) {
        const std::optional<QVariantMap> info = transactionInfoFromFileAtPath(path, zone);
        if (!info)
            continue;
        QVTLineItem *root = QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(account, *info,
                                                                                            cachedAccounts);
        if (!root)
            continue;
        // The user still has to find it on the statement.
        root->setCleared(false);

        // Two receipts may have the same file name, so the stored file gets a unique name and
        // keeps only the extension; the original name goes into the attachment.
        const QFileInfo source(path);
        const QString fileID = source.suffix().isEmpty() ? qvtfGenerateUniqueId()
                                                         : qvtfGenerateUniqueId() + u'.' + source.suffix();
        const QString destination =
            package->packageURLForFileName(fileID, QString::fromLatin1(kQVTTransactionAttachmentsGroup), true);
        QFile receipt(path);
        // The conditions run in order, and the attachment is made only after the bytes are
        // written, so it does not point at a file that failed to copy.
        if (!destination.isEmpty() && receipt.open(QIODevice::ReadOnly)
            && package->writePackageFile(destination, receipt.readAll(), nullptr)) {
            QVTTransactionFileAttachment *attachment = root->transaction()->transactionFileAttachmentCreate(true);
            attachment->setFileID(fileID);
            attachment->setName(source.fileName());
        } else {
            qCInfo(qvtImportLog) << "couldn't copy file to package";
        }
        // Reached after a failed copy as well: the transaction then stays, without an attachment.
        lineItems.append(root);
    }
    return lineItems;
}

} // namespace QVTNeatReceipts
