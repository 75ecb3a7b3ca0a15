/*
 * Parses the textual name of a scripting object into a kind, a document number and an account
 * identifier. Only the form is checked; whether such a document or account exists is left to the
 * caller. A text that fits no form falls through to the one error at the end of fromString.
 */
#include "QVTScriptObjectSpecifier.h"

#include "QVTScriptingErrors.h"

#include "primary/QVTAccountModelErrors.h"

namespace QVTScriptObjectSpecifierDetail {

// Plain decimal digits without sign or leading zero, of at most six digits.
int documentNumberOf(QStringView text)
{
    // Zero means failure, which is free for that because documents count from 1. Six digits stay
    // well within int: "12" gives 12, while "012" and "1000000" give 0.
    if (text.isEmpty() || text.size() > 6 || text.front() == QLatin1Char('0'))
        return 0;
    // Comparing with '0' to '9' keeps out other Unicode digits, which QChar::isDigit would accept.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    return text.toInt();
}

} // namespace QVTScriptObjectSpecifierDetail

std::optional<QVTScriptObjectSpecifier> QVTScriptObjectSpecifier::fromString(const QString &text, mirvo::Error *error)
{
    QVTScriptObjectSpecifier specifier;
    if (text == QLatin1String("application"))
        return specifier;
    static const QLatin1String documentPrefix("document:");
    static const QLatin1String accountPrefix("/account:");
    if (text.startsWith(documentPrefix) && text.size() <= 1000) {
        const QStringView rest = QStringView(text).mid(documentPrefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        specifier.m_documentNumber = QVTScriptObjectSpecifierDetail::documentNumberOf(slash < 0 ? rest : rest.left(slash));
        if (specifier.m_documentNumber > 0) {
            if (slash < 0) {
                specifier.m_kind = Kind::Document;
                return specifier;
            }
            // The slash stays in the view because accountPrefix begins with it. For
            // "document:2/account:A/7" the number is 2 and the identifier "A/7": only the first
            // slash separates, and an empty identifier is refused.
            const QStringView account = rest.mid(slash);
            if (account.startsWith(accountPrefix) && account.size() > accountPrefix.size()) {
                specifier.m_kind = Kind::Account;
                specifier.m_accountIdentifier = account.mid(accountPrefix.size()).toString();
                return specifier;
            }
        }
    }
    // The quoted name is cut to 100 units, so an overlong input does not fill the message.
    mirvo::setError(error, qvtScriptingError(QVTScriptingNoSuchObject,
                                             qvtLocalizedString(QStringLiteral("There is no object \"%1\".")).arg(text.left(100))));
    return std::nullopt;
}

QString QVTScriptObjectSpecifier::objectClass() const
{
    switch (m_kind) {
    case Kind::Application:
        return QStringLiteral("application");
    case Kind::Document:
        return QStringLiteral("document");
    case Kind::Account:
        break;
    }
    return QStringLiteral("account");
}
