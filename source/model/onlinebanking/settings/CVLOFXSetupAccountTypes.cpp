/*
 * Maps an account's type number to two OFX choices by plain switches, with no state. The overloads
 * taking an account read its number and pass it on, so both ways in give the same answer.
 */
#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"

#include "primary/QVTPrimaryAccount.h"

namespace {

enum : int {
    CheckingAccountType = 0,
    SavingsAccountType = 1,
    CreditCardAccountType = 2,
    InvestmentAccountType = 4,
    MoneyMarketAccountType = 11,
    LineOfCreditAccountType = 12,
    RetirementAccountType = 13,
};

} // namespace

int CVLOFXSetupAccountTypes::statementRequestTypeForAccountType(int accountType)
{
    switch (accountType) {
    case CreditCardAccountType:
        return 2;
    // Retirement accounts share the investment statement: 4 and 13 both give 3.
    case InvestmentAccountType:
    case RetirementAccountType:
        return 3;
    // Unlisted numbers ask for a bank statement, as 0, 1, 11 and 12 do.
    default:
        return 1;
    }
}

QString CVLOFXSetupAccountTypes::accountTypeAsStringForAccountType(int accountType)
{
    switch (accountType) {
    case CheckingAccountType:
        return QStringLiteral("CHECKING");
    case SavingsAccountType:
        return QStringLiteral("SAVINGS");
    case MoneyMarketAccountType:
        return QStringLiteral("MONEYMRKT");
    case LineOfCreditAccountType:
        return QStringLiteral("CREDITLINE");
    // Null for credit card (2), investment (4), retirement (13) and unlisted numbers.
    default:
        return QString();
    }
}

int CVLOFXSetupAccountTypes::statementRequestTypeForAccount(const QVTPrimaryAccount &account)
{
    return statementRequestTypeForAccountType(account.accountType());
}

QString CVLOFXSetupAccountTypes::accountTypeAsStringForAccount(const QVTPrimaryAccount &account)
{
    return accountTypeAsStringForAccountType(account.accountType());
}
