#pragma once

#include <QString>

class QVTPrimaryAccount;

// What the online-banking set-up makes of an account's type: which
// statement it asks for (1 bank, 2 credit card, 3 investment) and which
// OFX account type a bank statement names. The set-up window and the
// download share these class operations.
class CVLOFXSetupAccountTypes
{
public:
    CVLOFXSetupAccountTypes() = delete;

    static int statementRequestTypeForAccountType(int accountType);
    // "CHECKING", "SAVINGS", "MONEYMRKT", "CREDITLINE" or null.
    static QString accountTypeAsStringForAccountType(int accountType);

    static int statementRequestTypeForAccount(const QVTPrimaryAccount &account);
    static QString accountTypeAsStringForAccount(const QVTPrimaryAccount &account);
};
