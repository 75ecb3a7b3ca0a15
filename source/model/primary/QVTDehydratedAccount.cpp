/*
 * Writes an account reference to a keyed archive and reads it back, field by field. Strings pass
 * through the shared coding helpers, which keep a null string apart from an empty one and check
 * the stored kind; the role and the two flags use the archiver's own typed calls.
 */
#include "primary/QVTDehydratedAccount.h"

#include "primary/QVTDehydratedCoding.h"

using namespace qvt_dehydrated;

void QVTDehydratedAccount::encodeWithCoder(mirvo::KeyedArchiver &archiver) const
{
    archiver.encodeObject(objectValue(m_accountID), QStringLiteral("accountID"));
    archiver.encodeObject(objectValue(m_accountFullName), QStringLiteral("accountFullName"));
    archiver.encodeInt32(m_accountRole, QStringLiteral("accountRole"));
    archiver.encodeBool(m_debitAccount, QStringLiteral("debitAccount"));
    archiver.encodeBool(m_taxableAccount, QStringLiteral("taxableAccount"));
    archiver.encodeObject(objectValue(m_accountTaxCode), QStringLiteral("accountTaxCode"));
    archiver.encodeObject(objectValue(m_accountNote), QStringLiteral("accountNote"));
}

// The keys must match those in encodeWithCoder(). A failure does not end the reading early: later
// strings come back null, so callers should check the unarchiver before using the result.
QVTDehydratedAccount QVTDehydratedAccount::decodeWithCoder(mirvo::KeyedUnarchiver &unarchiver)
{
    QVTDehydratedAccount account;
    account.m_accountID = decodeString(unarchiver, QStringLiteral("accountID"));
    account.m_accountFullName = decodeString(unarchiver, QStringLiteral("accountFullName"));
    account.m_accountRole = unarchiver.decodeInt32(QStringLiteral("accountRole"));
    account.m_debitAccount = unarchiver.decodeBool(QStringLiteral("debitAccount"));
    account.m_taxableAccount = unarchiver.decodeBool(QStringLiteral("taxableAccount"));
    account.m_accountTaxCode = decodeString(unarchiver, QStringLiteral("accountTaxCode"));
    account.m_accountNote = decodeString(unarchiver, QStringLiteral("accountNote"));
    return account;
}
