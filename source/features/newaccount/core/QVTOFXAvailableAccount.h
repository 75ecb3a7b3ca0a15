#pragma once

#include <QString>

// One account an institution reports for the user.
struct QVTOFXAvailableAccount
{
    QString status; // "Active" when the server says so, else null
    QString number; // ACCTID
    QString routingNumber; // BANKID
    QString accountTypeName; // the OFX type as sent, or the new account's own type name

    // "Checking", "Savings", "Money Market" or "Line of Credit" for the four
    // OFX bank types (exact, case-sensitive); any other value unchanged.
    QString displayAccountTypeName() const;

    bool operator==(const QVTOFXAvailableAccount &) const = default;
};

// What the picker carries to the saving of the settings.
struct QVTOFXSetupInfo
{
    QString password;
    QString username;
    QString accountTypeName;
    QString accountNumber;
    QString routingNumber;
};
