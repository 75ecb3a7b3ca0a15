/*
 * Decides what the set-up does after each server answer or failed connection: which pane to show,
 * which alert, which request to send next and what to save. handleAnswer branches on the request
 * type, reads the status codes out of the parsed result and fills one outcome for the caller to
 * carry out. Request 5 leads to 6, a required password change leads from 6 to 7, and a successful
 * 7 leads back to 6; other types are judged as test downloads. Nothing is kept between calls, so
 * the caller has to carry the state from one to the next.
 */
#include "QVTOFXSetupAnswer.h"
#include "locale/TranslationKeys.h"

#include "parser/QVTOFXParser.h"

#include <QCoreApplication>

namespace {

constexpr int kMissingStatusCode = 2000;
constexpr int kPasswordChangeRequired = 15000;
constexpr int kSignOnFailed = 15500;
constexpr int kMustChangeUserInfo = 15510;
// Not read from an answer: it stands in when a test download fails although its sign-on code is
// not above 0.
constexpr int kTestDownloadNotProven = -111;

QString setupText(const char *text)
{
    return mirvo::translatedText("QVTOFXSetupController", text);
}

// A missing result or key gives an empty map, so callers can look up fields without checking
// first.
QVariantMap subMap(const std::optional<QVariantMap> &result, const QString &key)
{
    return result ? result->value(key).toMap() : QVariantMap();
}

// Absent, blank or non-numeric codes become 2000, so a missing status is never taken for success:
// " 15500 " gives 15500, while "abc" gives 2000.
int statusCode(const QVariantMap &info)
{
    const QVariant code = info.value(QStringLiteral("CODE"));
    if (!code.isValid() || code.toString().trimmed().isEmpty())
        return kMissingStatusCode;
    bool ok = false;
    const int value = code.toString().trimmed().toInt(&ok);
    return ok ? value : kMissingStatusCode;
}

bool wantsClientUID(const QVariantMap &signOn)
{
    return signOn.value(QStringLiteral("CLIENTUIDREQ")).toString() == QLatin1String("Y");
}

bool isUnavailable(const QVariant &value)
{
    const QString text = value.toString();
    return text == QLatin1String("UNAVAILABLE") || text == QLatin1String("unavailable");
}

} // namespace

QVTOFXSetupPane qvtOFXSetupPaneForTag(int tag)
{
    // The range is checked before the cast, so a tag outside it falls back to the institutions
    // pane.
    if (tag < 0 || tag > int(QVTOFXSetupPane::AdvancedSetup))
        return QVTOFXSetupPane::FinancialInstitutions;
    return QVTOFXSetupPane(tag);
}

int QVTOFXSetupAnswer::signOnCode(const std::optional<QVariantMap> &result)
{
    return statusCode(subMap(result, QVTOFXSignOnInfo));
}

int QVTOFXSetupAnswer::investmentStatementCode(const std::optional<QVariantMap> &result)
{
    return statusCode(subMap(result, QVTOFXInvestmentTransactionsInfo));
}

bool QVTOFXSetupAnswer::testDownloadSucceeded(const std::optional<QVariantMap> &result, int statementRequestType)
{
    if (!result)
        return false;
    // Investment statements need both codes to be 0; an answer without the investment section
    // reads as 2000 there and fails.
    if (statementRequestType == 3)
        return signOnCode(result) == 0 && investmentStatementCode(result) == 0;
    // A single bank transaction proves the download, whatever the status codes say.
    if (!subMap(result, QVTOFXBankTransactionsInfo).value(QVTOFXTransactions).toList().isEmpty())
        return true;
    // The statement's status follows its TRNUID and replaces the sign-on's
    // status in the sign-on information; without a TRNUID the code there
    // is only the sign-on's.
    const QVariantMap signOn = subMap(result, QVTOFXSignOnInfo);
    return signOn.contains(QStringLiteral("TRNUID")) && statusCode(signOn) == 0;
}

QVariantMap QVTOFXSetupAnswer::accountInfoFromTestSetup(const QVariantMap &usersAccountInfo,
                                                        const QVariantMap &institutionDetails)
{
    QVariantMap info {{QStringLiteral("ACCTID"), usersAccountInfo.value(QStringLiteral("accountNumber")).toString()}};
    const QString routing = usersAccountInfo.value(QStringLiteral("routingNumber")).toString();
    const QString broker = institutionDetails.value(QStringLiteral("BrokerID")).toString();
    // Routing number and broker id share the key BANKID, the first one bankIDOfFoundAccount looks
    // at, and the routing number wins. With neither, the key is left out and the writer keeps the
    // bank id already stored.
    if (!routing.isEmpty())
        info.insert(QStringLiteral("BANKID"), routing);
    else if (!broker.isEmpty())
        info.insert(QStringLiteral("BANKID"), broker);
    return info;
}

QVariantList QVTOFXSetupAnswer::formatFoundAccountsForDisplay(const QVariantList &accounts)
{
    const QString unknown = setupText("Unknown");
    QVariantList formatted;
    formatted.reserve(accounts.size());
    for (const QVariant &item : accounts) {
        QVariantMap account = item.toMap();
        for (const QString &key : {QStringLiteral("ACCTTYPE"), QStringLiteral("BANKID")}) {
            // An absent key reads as empty text and is not added; only the two exact spellings are
            // replaced.
            if (isUnavailable(account.value(key)))
                account.insert(key, unknown);
        }
        formatted.append(account);
    }
    return formatted;
}

QVTOFXSetupAlert QVTOFXSetupAnswer::alertForCode(int code, const QString &serverMessage,
                                                 const QString &institutionName)
{
    const QString advice = setupText(
        "Please make sure your username and password are correct.  The username may be your SS# or an account # or "
        "something assigned to you by your financial institution. Your password might be the same as a password you "
        "use to log into your bank's website or it may be assigned to you.");
    QVTOFXSetupAlert alert;
    // The name and the codes are put in by argument, never as a format.
    switch (code) {
    case kSignOnFailed:
        alert.title = setupText("Signon Error");
        alert.text = setupText("Mirvo could not signon to %1.  ").arg(institutionName) + advice;
        break;
    case kMissingStatusCode:
        alert.title = setupText("Error Occurred");
        // Each piece gets its argument before the pieces are joined, so a "%1" inside the
        // institution's name is not filled with the code.
        alert.text = setupText("Mirvo encountered an error when talking to %1.  ").arg(institutionName) + advice
            + setupText("\n\nCryptic error code %1.").arg(code);
        break;
    case 2003:
        alert.title = setupText("Account Not Found");
        alert.text = setupText("Mirvo encountered an error when talking to %1. The account could not be found.  "
                               "Please check the account number and try again.\n\nCryptic error code %2.")
                         .arg(institutionName)
                         .arg(code);
        break;
    // Other codes add no wording of their own; the alert then holds only the server's message, or
    // stays empty.
    default:
        break;
    }
    if (!serverMessage.isEmpty())
        alert.text += setupText("\n\nServer said, ") + QLatin1Char('"') + serverMessage + QLatin1Char('"');
    return alert;
}

QVTOFXSetupAnswerOutcome QVTOFXSetupAnswer::handleAnswer(const Answer &answer, const State &state)
{
    QVTOFXSetupAnswerOutcome outcome;
    // Starts from what is already known and is only ever raised to true below, so an answer that
    // doesn't ask for a client id does not withdraw an earlier demand.
    outcome.clientIDRequired = state.usersAccountInfo.value(QStringLiteral("clientIDRequired")).toBool();
    const QVariantMap signOn = subMap(answer.result, QVTOFXSignOnInfo);
    const int code = signOnCode(answer.result);
    const QString message = signOn.value(QStringLiteral("MESSAGE")).toString();
    const QString name = state.institutionDetails.value(QStringLiteral("Name")).toString();

    switch (answer.requestType) {
    case 5:
        // Whatever the profile said, the account information is asked next.
        if (wantsClientUID(signOn))
            outcome.clientIDRequired = true;
        outcome.nextRequestType = 6;
        return outcome;
    case 6:
        // A required password change is checked before the general test for nonzero codes, which
        // would send it to the advanced pane. Version "103" or higher raises the client id flag
        // even if the server didn't ask for it; "102" does not, and text that is no number counts
        // as 0.
        if (answer.result && code == kPasswordChangeRequired) {
            if (wantsClientUID(signOn) || answer.ofxVersion.toInt() >= 103)
                outcome.clientIDRequired = true;
            outcome.pane = QVTOFXSetupPane::NewPassword;
            outcome.nextRequestType = 7;
            return outcome;
        }
        if (!answer.result || answer.result->isEmpty()) {
            outcome.pane = QVTOFXSetupPane::AdvancedSetup;
            return outcome;
        }
        if (code == kSignOnFailed) {
            outcome.pane = QVTOFXSetupPane::Credentials;
            outcome.alert = alertForCode(code, message, name);
            return outcome;
        }
        // Code 15510 goes on like 0, since the answer may still list accounts. A missing status,
        // read as 2000, ends in the advanced pane without an alert.
        if (code != 0 && code != kMustChangeUserInfo) {
            outcome.pane = QVTOFXSetupPane::AdvancedSetup;
            return outcome;
        }
        outcome.foundAccounts = formatFoundAccountsForDisplay(
            subMap(answer.result, QVTOFXAccountsInfo).value(QVTOFXAccounts).toList());
        if (outcome.foundAccounts.isEmpty()) {
            outcome.pane = QVTOFXSetupPane::AdvancedSetup;
        } else if (outcome.foundAccounts.size() == 1) {
            // A single account leaves nothing to choose, so it is saved at once; with several,
            // nothing is saved yet and the list pane is shown.
            outcome.saved = outcome.foundAccounts.first().toMap();
            outcome.pane = QVTOFXSetupPane::SetupOK;
        } else {
            outcome.pane = QVTOFXSetupPane::FoundAccounts;
        }
        return outcome;
    case 7:
        if (code == 0) {
            outcome.alert = QVTOFXSetupAlert {setupText("Password Changed Successfully"), QString()};
            // The new password is passed on with the outcome because the account request that
            // follows has to sign on with it.
            outcome.changedPassword = state.newPassword;
            outcome.nextRequestType = 6;
            return outcome;
        }
        outcome.pane = code == kSignOnFailed ? QVTOFXSetupPane::Credentials : QVTOFXSetupPane::NewPassword;
        // Only the new-password pane keeps request 7 as the next one, so another try changes the
        // password again; after a failed sign-on the credentials come first.
        if (outcome.pane == QVTOFXSetupPane::NewPassword)
            outcome.nextRequestType = 7;
        outcome.alert = alertForCode(code, message, name);
        return outcome;
    default:
        break;
    }

    // A test download, of the account's own statement type.
    const int statementType = state.usersAccountInfo.value(QStringLiteral("requestType"), answer.requestType).toInt();
    if (testDownloadSucceeded(answer.result, statementType)) {
        outcome.saved = accountInfoFromTestSetup(state.usersAccountInfo, state.institutionDetails);
        outcome.pane = QVTOFXSetupPane::SetupOK;
        return outcome;
    }
    outcome.pane = QVTOFXSetupPane::AdvancedSetup;
    // Positive codes keep their own wording, for example 2003 for an account not found. A sign-on
    // code of 0 without proof of a statement becomes -111, so success is not reported as the
    // cause.
    outcome.alert = alertForCode(code > 0 ? code : kTestDownloadNotProven, message, name);
    return outcome;
}

QVTOFXSetupAnswerOutcome QVTOFXSetupAnswer::handleConnectionFailure(int requestType, const mirvo::Error &error,
                                                                    const State &state)
{
    // A failed profile request does not stop the set-up: it is handled as an answer without a
    // result, which leads on to request 6 with the client id flag unchanged and no alert.
    if (requestType == 5)
        return handleAnswer(Answer {5, std::nullopt, QString()}, state);
    QVTOFXSetupAnswerOutcome outcome;
    outcome.clientIDRequired = state.usersAccountInfo.value(QStringLiteral("clientIDRequired")).toBool();
    outcome.pane = QVTOFXSetupPane::Credentials;
    outcome.alert = QVTOFXSetupAlert {setupText("Connection Failed"), error.localizedDescription()};
    return outcome;
}
