/*
 * Turns lists of transaction forms into keyed archive bytes and back. The outer list is boxed into
 * variants, and the archiver reaches each form, line item and account through coders that must
 * first be registered, so both pasteboard methods start with the registration. Reading passes a
 * list of permitted class names to the unarchiver and then checks the root and each element again,
 * so the caller gets either a complete list or an error.
 */
#include "primary/QVTDehydratedTransaction.h"

#include "primary/QVTDehydratedCoding.h"

#include "archive/KeyedArchiveRegistry.h"

#include <mutex>

using namespace mirvo;
using namespace qvt_dehydrated;

namespace {

// Shared by encoding, decoding and the error reports. The spelling belongs to the stored format:
// if it changed, line items in archives already written would no longer be found under it.
const QString kLineItemsKey = QStringLiteral("dehydrateLineItems");

} // namespace

void QVTDehydratedTransaction::encodeWithCoder(KeyedArchiver &archiver) const
{
    archiver.encodeObject(objectValue(m_title), QStringLiteral("title"));
    archiver.encodeObject(objectValue(m_note), QStringLiteral("note"));
    archiver.encodeObject(objectValue(m_amount), QStringLiteral("amount"));
    archiver.encodeObject(objectValue(m_date), QStringLiteral("date"));
    archiver.encodeObject(objectValue(m_transactionTypeID), QStringLiteral("transactionTypeID"));
    archiver.encodeObject(objectValue(m_exchangeRate), QStringLiteral("exchangeRate"));
    archiver.encodeObject(objectValue(m_cleared), QStringLiteral("cleared"));
    archiver.encodeObject(objectValue(m_accountID), QStringLiteral("accountID"));
    archiver.encodeObject(objectValue(m_accountFullName), QStringLiteral("accountFullName"));
    QVariantList lineItems;
    lineItems.reserve(m_lineItems.size());
    // Each line item is boxed under its own type, so the archiver can pick the coder registered
    // for that class. The list is written even when it is empty.
    for (const QVTDehydratedLineItem &lineItem : m_lineItems)
        lineItems.append(QVariant::fromValue(lineItem));
    archiver.encodeObject(lineItems, kLineItemsKey);
    archiver.encodeObject(objectValue(m_securityID), QStringLiteral("securityID"));
    archiver.encodeObject(objectValue(m_securityName), QStringLiteral("securityName"));
    archiver.encodeObject(objectValue(m_securitySymbol), QStringLiteral("securitySymbol"));
    archiver.encodeObject(objectValue(m_securityCurrencyCode), QStringLiteral("securityCurrencyCode"));
    archiver.encodeObject(objectValue(m_securityPricePerShare), QStringLiteral("securityPricePerShare"));
    archiver.encodeObject(objectValue(m_securityShares), QStringLiteral("securityShares"));
    archiver.encodeObject(objectValue(m_securityCommission), QStringLiteral("securityCommission"));
    archiver.encodeObject(objectValue(m_securityIncome), QStringLiteral("securityIncome"));
    // Stored as a plain integer and not as an object, so decoding has to read it with decodeInt32.
    archiver.encodeInt32(m_securityDistribution, QStringLiteral("securityDistribution"));
}

// Starts from a default form and fills it key by key. A failure does not stop the later reads or
// change the return type, so a partly filled form can come back; the unarchiver's failure state
// tells whether it may be used.
QVTDehydratedTransaction QVTDehydratedTransaction::decodeWithCoder(KeyedUnarchiver &unarchiver)
{
    QVTDehydratedTransaction form;
    form.m_title = decodeString(unarchiver, QStringLiteral("title"));
    form.m_note = decodeString(unarchiver, QStringLiteral("note"));
    form.m_amount = decodeDecimal(unarchiver, QStringLiteral("amount"));
    form.m_date = decodeDate(unarchiver, QStringLiteral("date"));
    form.m_transactionTypeID = decodeString(unarchiver, QStringLiteral("transactionTypeID"));
    form.m_exchangeRate = decodeDecimal(unarchiver, QStringLiteral("exchangeRate"));
    form.m_cleared = decodeBoolNumber(unarchiver, QStringLiteral("cleared"));
    form.m_accountID = decodeString(unarchiver, QStringLiteral("accountID"));
    form.m_accountFullName = decodeString(unarchiver, QStringLiteral("accountFullName"));
    const QVariant lineItems = unarchiver.decodeObject(kLineItemsKey);
    // An invalid variant leaves the list empty, and after an earlier failure the list is not
    // examined at all.
    if (lineItems.isValid() && !unarchiver.hasFailed()) {
        if (lineItems.metaType().id() != QMetaType::QVariantList) {
            failWrongType(unarchiver, kLineItemsKey);
        } else {
            for (const QVariant &lineItem : lineItems.toList()) {
                // The first element of another type marks the whole read as failed and ends the
                // loop. With three elements and a wrong second one, the form keeps only the first.
                if (lineItem.metaType() != QMetaType::fromType<QVTDehydratedLineItem>()) {
                    failWrongType(unarchiver, kLineItemsKey);
                    break;
                }
                form.m_lineItems.append(lineItem.value<QVTDehydratedLineItem>());
            }
        }
    }
    form.m_securityID = decodeString(unarchiver, QStringLiteral("securityID"));
    form.m_securityName = decodeString(unarchiver, QStringLiteral("securityName"));
    form.m_securitySymbol = decodeString(unarchiver, QStringLiteral("securitySymbol"));
    form.m_securityCurrencyCode = decodeString(unarchiver, QStringLiteral("securityCurrencyCode"));
    form.m_securityPricePerShare = decodeDecimal(unarchiver, QStringLiteral("securityPricePerShare"));
    form.m_securityShares = decodeDecimal(unarchiver, QStringLiteral("securityShares"));
    form.m_securityCommission = decodeDecimal(unarchiver, QStringLiteral("securityCommission"));
    form.m_securityIncome = decodeDecimal(unarchiver, QStringLiteral("securityIncome"));
    form.m_securityDistribution = unarchiver.decodeInt32(QStringLiteral("securityDistribution"));
    return form;
}

void qvtRegisterDehydratedTransactionArchiveClasses()
{
    // The registry is shared, so registration runs once per process; a thread that arrives during
    // the first run waits until all three classes are in place.
    static std::once_flag once;
    std::call_once(once, [] {
        KeyedArchiveRegistry &registry = KeyedArchiveRegistry::shared();
        const QStringList root{QStringLiteral("NSObject")};
        // Ties the C++ type to its archived class name and to a pair of coders. The three names
        // registered here must also appear in archiveClassNames, or reading would refuse the forms
        // that this code writes.
        registry.registerValueClass<QVTDehydratedAccount>(
            QStringLiteral("QVTDehydratedAccount"), root,
            [](KeyedArchiver &archiver, const QVTDehydratedAccount &value) { value.encodeWithCoder(archiver); },
            [](KeyedUnarchiver &unarchiver) {
                return QVariant::fromValue(QVTDehydratedAccount::decodeWithCoder(unarchiver));
            });
        registry.registerValueClass<QVTDehydratedLineItem>(
            QStringLiteral("QVTDehydratedLineItem"), root,
            [](KeyedArchiver &archiver, const QVTDehydratedLineItem &value) { value.encodeWithCoder(archiver); },
            [](KeyedUnarchiver &unarchiver) {
                return QVariant::fromValue(QVTDehydratedLineItem::decodeWithCoder(unarchiver));
            });
        registry.registerValueClass<QVTDehydratedTransaction>(
            QStringLiteral("QVTDehydratedTransaction"), root,
            [](KeyedArchiver &archiver, const QVTDehydratedTransaction &value) { value.encodeWithCoder(archiver); },
            [](KeyedUnarchiver &unarchiver) {
                return QVariant::fromValue(QVTDehydratedTransaction::decodeWithCoder(unarchiver));
            });
    });
}

// Given to the unarchiver as the set of classes it may decode. It names the array, the date and
// decimal values and the three form classes; a further form class would need both an entry here
// and a registration.
QStringList QVTDehydratedTransaction::archiveClassNames()
{
    return {QStringLiteral("NSArray"),
            QStringLiteral("NSDate"),
            QStringLiteral("NSDecimalNumber"),
            QStringLiteral("QVTDehydratedTransaction"),
            QStringLiteral("QVTDehydratedLineItem"),
            QStringLiteral("QVTDehydratedAccount")};
}

// An empty input is archived as an empty array, which reads back as an empty list and not as
// nullopt.
QByteArray QVTDehydratedTransaction::pasteboardData(const QList<QVTDehydratedTransaction> &transactions, Error *error)
{
    qvtRegisterDehydratedTransactionArchiveClasses();
    QVariantList forms;
    forms.reserve(transactions.size());
    for (const QVTDehydratedTransaction &form : transactions)
        forms.append(QVariant::fromValue(form));
    return KeyedArchiver::archivedDataWithRootObject(forms, error);
}

std::optional<QList<QVTDehydratedTransaction>> QVTDehydratedTransaction::transactionsFromPasteboardData(
    const QByteArray &data, Error *error)
{
    qvtRegisterDehydratedTransactionArchiveClasses();
    // A local error lets the outcome be tested here even when the caller passes a null pointer.
    Error readError;
    const QVariant root = KeyedUnarchiver::unarchive(data, archiveClassNames(), &readError);
    if (readError) {
        setError(error, readError);
        return std::nullopt;
    }
    // Returns nullopt itself, so each failed check below can set the error and leave in a single
    // statement.
    const auto notAForm = [&] {
        setError(error, keyedArchiveError(KeyedArchiveReadCorrupt,
                                          QStringLiteral("The pasteboard data holds no transactions.")));
        return std::nullopt;
    };
    if (root.metaType().id() != QMetaType::QVariantList)
        return notAForm();
    QList<QVTDehydratedTransaction> transactions;
    for (const QVariant &form : root.toList()) {
        // One foreign element rejects the whole batch: two good forms followed by a string give
        // nullopt, not a list of two.
        if (form.metaType() != QMetaType::fromType<QVTDehydratedTransaction>())
            return notAForm();
        transactions.append(form.value<QVTDehydratedTransaction>());
    }
    return transactions;
}
