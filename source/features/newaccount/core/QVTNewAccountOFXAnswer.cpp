/*
 * Turns a server answer or a failed connection into an outcome: the action to take, with its alert
 * or accounts and the client-id flag. handleAnswer reads the sign-on and investment status codes
 * and tests them in a fixed order: a demanded password change, then errors, then a missing result,
 * and last the type of the request. handleConnectionFailure sends a failed profile request through
 * the same rules, as an answer without a result. Nothing is sent or remembered here, so the caller
 * has to carry the flag on and make the request that nextRequestType names.
 */
#include "QVTNewAccountOFXAnswer.h"
#include "locale/TranslationKeys.h"

#include "parser/QVTOFXParser.h"

#include <QCoreApplication>

namespace {

QString trNewAccountOFX(const char *text)
{
    return mirvo::translatedText("QVTNewAccountOFXSetupViewController", text);
}

// The integer a status text starts with (blanks and a sign allowed), 0 when
// it starts with none.
int leadingInteger(const QString &text)
{
    // Reading stops at the first character that is not a digit: " 15500 x" gives 15500, "-12"
    // gives -12 and "abc" gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(i++).unicode() - '0');
        // Checked after each digit, so value never exceeds ten times the int maximum plus 9 and
        // cannot overflow 64 bits. Longer numbers stop at the limit of int for their sign.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

QVariantMap signOnInfo(const std::optional<QVariantMap> &result)
{
    // No result and a result without sign-on information both give an empty map; callers that must
    // tell them apart test the result itself, as signOnCode does.
    return result ? result->value(QVTOFXSignOnInfo).toMap() : QVariantMap();
}

bool hasText(const QVariantMap &map, const QString &key)
{
    const auto found = map.constFind(key);
    // A value of nothing but blanks counts as missing, so a CODE of " " is treated like an absent
    // one.
    return found != map.constEnd() && !found->toString().trimmed().isEmpty();
}

} // namespace

std::optional<int> QVTNewAccountOFXAnswerOutcome::nextRequestType() const
{
    // There is no default label, so a compiler can warn when an Action is added without a case
    // here. The return after the switch covers values outside the enum.
    switch (action) {
    case ChangePassword:
        return 7;
    case RequestAccountInfo:
    case PasswordChanged:
        return 6;
    case ShowError:
    case ShowAccounts:
        return std::nullopt;
    }
    return std::nullopt;
}

int QVTNewAccountOFXAnswer::signOnCode(const std::optional<QVariantMap> &result)
{
    if (!result)
        return -100;
    const QVariantMap signOn = signOnInfo(result);
    if (!hasText(signOn, QStringLiteral("CODE")))
        return 2000;
    return leadingInteger(signOn.value(QStringLiteral("CODE")).toString());
}

int QVTNewAccountOFXAnswer::investmentStatementCode(const std::optional<QVariantMap> &result)
{
    // Unlike the sign-on code, a missing status reads as 0 here, so that an answer without an
    // investment statement is not taken for a failure.
    if (!result)
        return 0;
    const QVariantMap statement = result->value(QVTOFXInvestmentTransactionsInfo).toMap();
    return leadingInteger(statement.value(QStringLiteral("CODE")).toString());
}

QVTNewAccountAlert QVTNewAccountOFXAnswer::alertForCode(int code, const QString &serverMessage, const QString &bankName)
{
    static const char *const usernameHelp =
        "Please make sure your username and password are correct.  The username may be your SS# or an account # or "
        "something assigned to you by your financial institution. Your password might be the same as a password you "
        "use to log into your bank's website or it may be assigned to you.";
    QVTNewAccountAlert alert;
    QString text;
    switch (code) {
    case 15500:
        alert.title = trNewAccountOFX("Signon Error");
        text = trNewAccountOFX("Mirvo could not signon to %@.  ") + trNewAccountOFX(usernameHelp);
        break;
    case 2000:
        alert.title = trNewAccountOFX("Error Occurred");
        text = trNewAccountOFX("Mirvo encountered an error when talking to %@.  ") + trNewAccountOFX(usernameHelp)
            + trNewAccountOFX("\n\nCryptic error code %d.");
        break;
    case 2003:
        alert.title = trNewAccountOFX("Account Not Found");
        text = trNewAccountOFX("Mirvo encountered an error when talking to %@. The account could not be found.  Please "
                               "check the account number and try again.\n\nCryptic error code %d.");
        break;
    case -100:
        alert.title = trNewAccountOFX("Unknown Error");
        text = trNewAccountOFX("Mirvo encountered an unknown error with the server.");
        break;
    // A code without a case keeps an empty title, and its text then consists of the server's
    // message, if there is one.
    default:
        break;
    }
    // Our own placeholders are filled once, the code first: the bank's name
    // and the server's words are inserted as they are, never read as a format.
    text.replace(QLatin1String("%d"), QString::number(code));
    text.replace(QLatin1String("%@"), bankName);
    if (!serverMessage.isEmpty())
        text += QStringLiteral("\n\n") + trNewAccountOFX("Server said, ") + QLatin1Char('"') + serverMessage
            + QLatin1Char('"');
    alert.text = text;
    return alert;
}

QVTNewAccountAlert QVTNewAccountOFXAnswer::alertForError(const mirvo::Error &error)
{
    QString informative = error.localizedFailureReason();
    const QString suggestion = error.localizedRecoverySuggestion();
    // The blank line is put in only between two texts, so a suggestion without a reason does not
    // start with empty lines.
    if (!suggestion.isEmpty())
        informative = informative.isEmpty() ? suggestion : informative + QStringLiteral("\n\n") + suggestion;
    return {error.localizedDescription(), informative};
}

QList<QVTOFXAvailableAccount> QVTNewAccountOFXAnswer::availableAccounts(const QVariantMap &result,
                                                                       const QString &accountTypeDisplayName)
{
    QList<QVTOFXAvailableAccount> accounts;
    // Missing sections read as empty, so an answer without accounts gives an empty list and not an
    // error.
    const QVariantList list = result.value(QVTOFXAccountsInfo).toMap().value(QVTOFXAccounts).toList();
    for (const QVariant &item : list) {
        const QVariantMap dictionary = item.toMap();
        QVTOFXAvailableAccount account;
        account.number = dictionary.value(QStringLiteral("ACCTID")).toString();
        account.routingNumber = dictionary.value(QStringLiteral("BANKID")).toString();
        account.accountTypeName = dictionary.value(QStringLiteral("ACCTTYPE")).toString();
        if (dictionary.value(QStringLiteral("SVCSTATUS")).toString().compare(QLatin1String("ACTIVE"), Qt::CaseInsensitive)
            == 0)
            account.status = trNewAccountOFX("Active");
        // Tests for null, not for empty: a missing ACCTTYPE takes the new account's type name,
        // while an empty string that is present stays as it is.
        if (account.accountTypeName.isNull())
            account.accountTypeName = accountTypeDisplayName;
        accounts.append(account);
    }
    return accounts;
}

QVTNewAccountOFXAnswerOutcome QVTNewAccountOFXAnswer::handleAnswer(const Answer &answer,
                                                                   const QVTNewAccountFIInfo &institution,
                                                                   const QString &accountTypeDisplayName)
{
    QVTNewAccountOFXAnswerOutcome outcome;
    // Starts from the flag already known, so that each early return below hands it back unchanged;
    // the profile case near the end is what replaces it.
    outcome.clientIDRequired = institution.clientIDRequired;
    const QVariantMap signOn = signOnInfo(answer.result);
    const int code = signOnCode(answer.result);
    const int investmentCode = investmentStatementCode(answer.result);
    QString serverMessage = signOn.value(QStringLiteral("MESSAGE")).toString();
    outcome.signOnCode = code;

    // Works on the outcome by reference and returns a copy, so the client-id flag and sign-on code
    // set above stay in the result.
    const auto showError = [&](int shownCode, const QString &message) {
        outcome.action = QVTNewAccountOFXAnswerOutcome::ShowError;
        outcome.alert = alertForCode(shownCode, message, institution.bankName);
        return outcome;
    };

    // Has to come before the error test, since 15000 is greater than 1 and would end there as an
    // alert. The investment status is left out for request 7; the sign-on code counts for all
    // requests.
    if (code == 15000 || (investmentCode == 15000 && answer.requestType != 7)) {
        outcome.action = QVTNewAccountOFXAnswerOutcome::ChangePassword;
        return outcome;
    }
    // A profile answer without a status is still read for its client-id
    // flag; the account information request tells whether the sign-on works.
    const bool profileWithoutStatus = answer.requestType == 5 && answer.result && !hasText(signOn, QStringLiteral("CODE"));
    // Sign-on codes 0 and 1 pass, and so does -100, which is handled further down. A missing
    // status reads as 2000 and is an error here, except in a profile answer.
    if (!profileWithoutStatus && (code > 1 || investmentCode > 0)) {
        // alertForCode has no text for 15502 and 15503, so without a message from the server the
        // alert would be empty.
        if (code == 15502 && serverMessage.isEmpty())
            serverMessage = trNewAccountOFX("You have tried too many invalid passwords or PINs for this account. Please "
                                            "contact the bank ask them to reset your password.");
        else if (code == 15503 && serverMessage.isEmpty())
            serverMessage = trNewAccountOFX("Your financial institution could not change your password.");
        return showError(code, serverMessage);
    }
    // A profile request that brought no result does not stop the sign-on: the account information
    // is asked for next, with the institution's flag as it was.
    if (code == -100 && answer.requestType == 5) {
        outcome.action = QVTNewAccountOFXAnswerOutcome::RequestAccountInfo;
        return outcome;
    }
    // When the answer did not read as OFX there is no status message to show, so its raw text
    // takes that place. Past this return the result is present, because a missing one has code
    // -100; the default case below relies on that when it dereferences answer.result.
    if (code == -100)
        return showError(-100, answer.validOFX ? serverMessage : answer.rawText);

    switch (answer.requestType) {
    case 5:
        // The answer decides alone: a missing CLIENTUIDREQ, or a value other than "Y" once blanks
        // are trimmed, sets the flag to false even if the institution had it set.
        outcome.clientIDRequired = signOn.value(QStringLiteral("CLIENTUIDREQ")).toString().trimmed() == QLatin1String("Y");
        outcome.action = QVTNewAccountOFXAnswerOutcome::RequestAccountInfo;
        return outcome;
    case 7:
        // Stricter than the general test above: a code of 1 got through there, but a password
        // change succeeds with 0 alone.
        if (code != 0)
            return showError(code, serverMessage);
        outcome.action = QVTNewAccountOFXAnswerOutcome::PasswordChanged;
        outcome.alert = QVTNewAccountAlert {trNewAccountOFX("Password Changed Successfully"), QString()};
        return outcome;
    // Request 6 lands here, as does a type without a case of its own.
    default:
        outcome.action = QVTNewAccountOFXAnswerOutcome::ShowAccounts;
        outcome.accounts = availableAccounts(*answer.result, accountTypeDisplayName);
        return outcome;
    }
}

QVTNewAccountOFXAnswerOutcome QVTNewAccountOFXAnswer::handleConnectionFailure(int requestType,
                                                                              const mirvo::Error &error,
                                                                              const QVTNewAccountFIInfo &institution)
{
    // An answer without a result has code -100, which for request 5 leads to RequestAccountInfo;
    // the connection's error is therefore not shown. The empty type name does not matter, since no
    // accounts are read on that path.
    if (requestType == 5)
        return handleAnswer(Answer {5, std::nullopt, true, QString()}, institution, QString());
    QVTNewAccountOFXAnswerOutcome outcome;
    outcome.clientIDRequired = institution.clientIDRequired;
    // The same code signOnCode gives for a missing result, so callers see one value for both kinds
    // of failure.
    outcome.signOnCode = -100;
    outcome.action = QVTNewAccountOFXAnswerOutcome::ShowError;
    outcome.alert = alertForError(error);
    return outcome;
}
