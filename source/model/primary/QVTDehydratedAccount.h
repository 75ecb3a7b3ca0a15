#pragma once

#include <QMetaType>
#include <QString>

namespace mirvo {
class KeyedArchiver;
class KeyedUnarchiver;
}
class QVTAccount;

// A reference to an account or category that travels without its object
// context: its unique id and full name, and what is needed to create a
// missing category again where it is pasted.
class QVTDehydratedAccount
{
public:
    enum Role : qint32 { NoRole = 0, SourceAccountRole = 1, CategoryRole = 2 };

    QVTDehydratedAccount() = default;
    // The reference to a live account; the tax fields only for categories.
    explicit QVTDehydratedAccount(const QVTAccount &account);

    const QString &accountID() const { return m_accountID; }
    void setAccountID(const QString &id) { m_accountID = id; }
    const QString &accountFullName() const { return m_accountFullName; }
    void setAccountFullName(const QString &name) { m_accountFullName = name; }
    qint32 accountRole() const { return m_accountRole; }
    void setAccountRole(qint32 role) { m_accountRole = role; }
    bool debitAccount() const { return m_debitAccount; }
    void setDebitAccount(bool debit) { m_debitAccount = debit; }
    bool taxableAccount() const { return m_taxableAccount; }
    void setTaxableAccount(bool taxable) { m_taxableAccount = taxable; }
    const QString &accountTaxCode() const { return m_accountTaxCode; }
    void setAccountTaxCode(const QString &code) { m_accountTaxCode = code; }
    const QString &accountNote() const { return m_accountNote; }
    void setAccountNote(const QString &note) { m_accountNote = note; }

    // The archive keys, written in this order.
    void encodeWithCoder(mirvo::KeyedArchiver &archiver) const;
    // Missing keys give nil, 0 and NO; a value of the wrong type stops the unarchiver.
    static QVTDehydratedAccount decodeWithCoder(mirvo::KeyedUnarchiver &unarchiver);

    friend bool operator==(const QVTDehydratedAccount &, const QVTDehydratedAccount &) = default;

private:
    QString m_accountID;
    QString m_accountFullName;
    qint32 m_accountRole = NoRole;
    bool m_debitAccount = false;
    bool m_taxableAccount = false;
    QString m_accountTaxCode;
    QString m_accountNote;
};

Q_DECLARE_METATYPE(QVTDehydratedAccount)
