#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The panes of the set-up window, by their tags.
enum class QVTOFXSetupPane {
    FinancialInstitutions = 0,
    Credentials = 1,
    Activity = 2,
    SetupOK = 3,
    FoundAccounts = 4,
    Overview = 5,
    NewPassword = 6,
    AdvancedSetup = 7,
};

// Tags above the last pane show the institution list.
QVTOFXSetupPane qvtOFXSetupPaneForTag(int tag);

struct QVTOFXSetupAlert
{
    QString title;
    QString text;
    bool operator==(const QVTOFXSetupAlert &) const = default;
};

// What the set-up window does with one answer of the institution's server.
struct QVTOFXSetupAnswerOutcome
{
    QVTOFXSetupPane pane = QVTOFXSetupPane::Activity;
    std::optional<QVTOFXSetupAlert> alert;
    // The request the answer leads to: 6, sent at once after a profile or a
    // password change; 7 once the user typed a new password on its pane;
    // else none.
    std::optional<int> nextRequestType;
    bool clientIDRequired = false;
    // The new password, once the server took it.
    std::optional<QString> changedPassword;
    // The accounts the server listed, made ready for display.
    QVariantList foundAccounts;
    // What saveAccountInfo: gets, when the answer finishes the set-up.
    std::optional<QVariantMap> saved;
};

// The answer rules of the set-up window (profile 5, account information 6,
// password change 7, a test download 1 to 4), kept apart from the window
// and the transport so that they can be checked alone.
class QVTOFXSetupAnswer
{
public:
    QVTOFXSetupAnswer() = delete;

    struct Answer
    {
        int requestType = 6;
        // The parsed result; none when the server sent no OFX or it did not read.
        std::optional<QVariantMap> result;
        QString ofxVersion;
    };
    // The state the answer is read against: the window's user information,
    // the chosen institution's details and, for a password change, the new
    // password.
    struct State
    {
        QVariantMap usersAccountInfo;
        QVariantMap institutionDetails;
        QString newPassword;
    };

    static QVTOFXSetupAnswerOutcome handleAnswer(const Answer &answer, const State &state);
    // A failed transfer: the profile request goes on as if it had been
    // answered with nothing; any other request shows "Connection Failed"
    // and goes back to the sign-on.
    static QVTOFXSetupAnswerOutcome handleConnectionFailure(int requestType, const mirvo::Error &error,
                                                            const State &state);

    // The sign-on status CODE, and 2000 when the answer has none: a missing
    // status is no success.
    static int signOnCode(const std::optional<QVariantMap> &result);
    static int investmentStatementCode(const std::optional<QVariantMap> &result);
    // Whether a test download proved the set-up: for an investment account
    // the sign-on and the statement both said 0; for the others the bank
    // sent transactions or the statement's own status (known by its TRNUID
    // among the sign-on information) is 0. A server's "Success" text alone
    // proves nothing.
    static bool testDownloadSucceeded(const std::optional<QVariantMap> &result, int statementRequestType);

    // The account dictionary a test download saves.
    static QVariantMap accountInfoFromTestSetup(const QVariantMap &usersAccountInfo,
                                                const QVariantMap &institutionDetails);
    // "UNAVAILABLE" account types and routing numbers read "Unknown".
    static QVariantList formatFoundAccountsForDisplay(const QVariantList &accounts);

    // The error alert of a status code; the institution's name and the
    // server's message are put in as plain text.
    static QVTOFXSetupAlert alertForCode(int code, const QString &serverMessage, const QString &institutionName);
};
