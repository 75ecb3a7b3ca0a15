/*
 * Writes one sibling line item to a keyed archive and reads it back, field by field. Both methods
 * must spell each key alike, or a value written under one name is not found under the other.
 * Decoding always returns an object, so the caller learns of a nested account of the wrong class
 * only from the unarchiver's failure state.
 */
#include "primary/QVTDehydratedLineItem.h"

#include "primary/QVTDehydratedCoding.h"

using namespace qvt_dehydrated;

void QVTDehydratedLineItem::encodeWithCoder(mirvo::KeyedArchiver &archiver) const
{
    archiver.encodeObject(objectValue(m_memo), QStringLiteral("memo"));
    archiver.encodeObject(objectValue(m_transactionAmount), QStringLiteral("transactionAmount"));
    archiver.encodeObject(objectValue(m_exchangeRate), QStringLiteral("exchangeRate"));
    archiver.encodeObject(objectValue(m_cleared), QStringLiteral("cleared"));
    archiver.encodeObject(m_dehydratedAccount ? QVariant::fromValue(*m_dehydratedAccount) : QVariant(),
                          QStringLiteral("dehydratedAccount"));
}

QVTDehydratedLineItem QVTDehydratedLineItem::decodeWithCoder(mirvo::KeyedUnarchiver &unarchiver)
{
    QVTDehydratedLineItem lineItem;
    lineItem.m_memo = decodeString(unarchiver, QStringLiteral("memo"));
    lineItem.m_transactionAmount = decodeDecimal(unarchiver, QStringLiteral("transactionAmount"));
    lineItem.m_exchangeRate = decodeDecimal(unarchiver, QStringLiteral("exchangeRate"));
    lineItem.m_cleared = decodeBoolNumber(unarchiver, QStringLiteral("cleared"));
    const QVariant account = unarchiver.decodeObject(QStringLiteral("dehydratedAccount"));
    // An invalid variant leaves the account empty. The exact type test comes first because value()
    // would give a default-constructed account for a foreign type.
    if (account.isValid() && !unarchiver.hasFailed()) {
        if (account.metaType() == QMetaType::fromType<QVTDehydratedAccount>())
            lineItem.m_dehydratedAccount = account.value<QVTDehydratedAccount>();
        else
            failWrongType(unarchiver, QStringLiteral("dehydratedAccount"));
    }
    return lineItem;
}
