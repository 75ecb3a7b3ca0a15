#pragma once

#include "QVTNewAccountFIInfo.h"
#include "QVTOFXAvailableAccount.h"

#include "core/Error.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// An alert to show: a title and a plain informative text.
struct QVTNewAccountAlert
{
    QString title;
    QString text;
    bool operator==(const QVTNewAccountAlert &) const = default;
};

// What the sign-on step does with one answer of the institution's server:
// the rules of its profile (5), account information (6) and PIN change (7)
// requests, without the transport, so that they can be checked alone.
struct QVTNewAccountOFXAnswerOutcome
{
    enum Action {
        ChangePassword, // the server demands a new PIN: the PIN sheet, then request 7
        ShowError, // the alert; the user stays on the sign-on step
        RequestAccountInfo, // request 6 next (after a profile, or a failed one)
        PasswordChanged, // the alert, the new PIN becomes the password, then request 6
        ShowAccounts, // the picker with the accounts
    };

    Action action = ShowError;
    int signOnCode = 0;
    std::optional<QVTNewAccountAlert> alert;
    // The institution's flag after the answer (a profile answer sets it).
    bool clientIDRequired = false;
    QList<QVTOFXAvailableAccount> accounts;

    // The request sent next: 6 or 7, or none.
    std::optional<int> nextRequestType() const;
};

class QVTNewAccountOFXAnswer
{
public:
    QVTNewAccountOFXAnswer() = delete;

    // The answer's result dictionary as the transport gave it (none for a
    // web page or markup that broke off), whether the answer read as OFX and
    // its raw text, the institution, and the display name of the new
    // account's type (the type of accounts the server sends without one).
    struct Answer
    {
        int requestType = 6;
        std::optional<QVariantMap> result;
        bool validOFX = true;
        QString rawText;
    };
    static QVTNewAccountOFXAnswerOutcome handleAnswer(const Answer &answer, const QVTNewAccountFIInfo &institution,
                                                      const QString &accountTypeDisplayName);
    // A failed connection: a failed profile request goes on to request 6;
    // any other shows the transport's error.
    static QVTNewAccountOFXAnswerOutcome handleConnectionFailure(int requestType, const mirvo::Error &error,
                                                                 const QVTNewAccountFIInfo &institution);

    // The sign-on code of a result: -100 without a result, the integer of
    // the sign-on CODE, and 2000 when the answer has none (a missing status
    // is no success).
    static int signOnCode(const std::optional<QVariantMap> &result);
    static int investmentStatementCode(const std::optional<QVariantMap> &result);

    // The alert of a server's error code, with the server's message added
    // ("Server said, " and the message in quotes) when there is one.
    static QVTNewAccountAlert alertForCode(int code, const QString &serverMessage, const QString &bankName);
    // The application's standard alert for an error.
    static QVTNewAccountAlert alertForError(const mirvo::Error &error);

    // The accounts of an account-information answer, in the server's order.
    static QList<QVTOFXAvailableAccount> availableAccounts(const QVariantMap &result,
                                                          const QString &accountTypeDisplayName);
};
