#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QVTAccountsPackage;
class QVTPrimaryAccount;

// One review of a QIF file's registers: the registers it shows, the account
// it imports into (none: the person picks one), and the file's own account
// it holds (the name of its "!Account" section and the account type its
// section kind stands for), which names the tab while no account is chosen
// and is what New Account… proposes.
struct QVTQIFRegisterReview
{
    QVariantList registers;
    QVTPrimaryAccount *account = nullptr;
    QString fileAccountName;
    qint32 fileAccountType = 0;
};

// Which review each register of a parsed QIF file goes to. A file whose
// reviewed registers name their accounts (several "!Account" sections) gets
// one review per register, each for the document's source account of that
// name, so that no register lands in another's account. Anything else (one
// register, or registers that name nothing) is one review of the whole file
// for the account the import was started for, or without one, for the
// document's account its first register names.
//
// The file's transfers were cleaned up once across all its registers by the
// reader: each transfer is left in one register only and reaches its other
// account as the transfer's other leg.
namespace QVTQIFRegisterRouting {

// Bank, credit card, investment, other liability, other asset and cash
// registers are reviewed; category, price and security lists are not. A
// register without a kind counts as a bank register.
bool isReviewedRegister(const QVariantMap &registerDictionary);

// Whether any reviewed register holds a transaction.
bool holdsTransactions(const QVariantList &registers);

// The register's account name as the file writes it, trimmed; empty when the
// register names none.
QString registerAccountName(const QVariantMap &registerDictionary);

// The document's source account whose full name is `name`, ignoring letter
// case; null when there is none.
QVTPrimaryAccount *sourceAccountNamed(QVTAccountsPackage *package, const QString &name);

// The account type a register's section kind stands for: Bank checking,
// CCard credit card, Invst investment, Oth A asset, Oth L liability, Cash
// cash.
qint32 accountTypeForRegister(const QVariantMap &registerDictionary);

// Whether the register holds investment actions (an "!Type:Invst" section).
bool holdsInvestmentActions(const QVariantMap &registerDictionary);

// The reviews of a parsed file in register order.
QList<QVTQIFRegisterReview> reviewsForRegisters(const QVariantList &registers, QVTPrimaryAccount *selectedAccount,
                                                QVTAccountsPackage *package);

} // namespace QVTQIFRegisterRouting
