/*
 * Turns the MIME type, address and headers of a response into a download-or-show decision, and
 * mends server-given names until they fit one folder. decide() returns at the first rule that
 * applies; when that is the header rule, the name it found passes through
 * filenameFromContentDisposition() and safeFilename(). downloadFilename() can then take that name
 * as its first choice, ahead of a suggestion and the default. Nothing is remembered between calls,
 * and the logging switch is read from the user defaults at each decision.
 */
#include "QVTBankWebsitePolicy.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"

#include <QStringList>

namespace {

// A plain substring test, so the type may stand anywhere: "application/x-ofx" and "attachment;
// filename=May.ofx" both count. QIF is left to the caller, since decide() accepts it in a MIME
// type but not in a Content-Disposition.
bool namesStatementType(const QString &text, bool withQIF)
{
    return text.contains(QLatin1String("qfx"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("ofx"), Qt::CaseInsensitive)
        || (withQIF && text.contains(QLatin1String("qif"), Qt::CaseInsensitive));
}

bool isLetterMarkOrDigit(QChar c)
{
    // Marks count so that an accent stored as a separate combining character is not trimmed off
    // the end of a name.
    return c.isLetterOrNumber() || c.isMark();
}

QString trimmedToLettersAndDigits(const QString &text)
{
    // Both ends move inwards and stop at the first character to keep, so what lies between is
    // untouched: 'May statement.ofx' loses its quotes but keeps its blank and dot. Text with
    // nothing to keep comes back empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && !isLetterMarkOrDigit(text.at(start)))
        ++start;
    while (end > start && !isLetterMarkOrDigit(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isSecretHeader(const QString &name)
{
    static const QStringList secret{QStringLiteral("set-cookie"), QStringLiteral("cookie"),
                                    QStringLiteral("authorization"), QStringLiteral("proxy-authorization")};
    // Header names may come in any case, so the name is lowered to match the list, whose entries
    // must stay in lower case.
    return secret.contains(name.toLower());
}

} // namespace

namespace QVTBankWebsitePolicy {

std::optional<QString> contentDisposition(const QList<std::pair<QString, QString>> &headers)
{
    // The spellings are the outer loop, so their order beats the order of the headers:
    // "Content-Disposition" wins even when "Content-disposition" was sent before it.
    for (const char *spelling : {"Content-Disposition", "content-disposition", "CONTENT-DISPOSITION", "Content-disposition"})
        for (const auto &[name, value] : headers)
            if (name == QLatin1String(spelling))
                return value;
    return std::nullopt;
}

std::optional<QString> safeFilename(const QString &name)
{
    // Both separators count: the name came from a server and may be meant
    // for any system.
    QString last = name;
    // A missing separator gives -1, so the larger index is the last separator of either kind, or
    // -1 when the name has neither and stays whole.
    const qsizetype cut = std::max(last.lastIndexOf(QLatin1Char('/')), last.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        last = last.mid(cut + 1);
    QString clean;
    clean.reserve(last.size());
    for (QChar c : std::as_const(last))
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean.append(c);
    // No hidden file: blanks and dots go from the front until neither is left.
    qsizetype front = 0;
    // Dots and blanks are stripped in one loop because they can alternate: " . .profile.qfx" must
    // end as "profile.qfx", not as ".profile.qfx".
    while (front < clean.size() && (clean.at(front) == QLatin1Char('.') || clean.at(front).isSpace()))
        ++front;
    clean = clean.mid(front).trimmed();
    // At most 255 bytes, the longest name the file system takes, cut
    // between whole characters.
    while (clean.toUtf8().size() > 255) {
        // A character outside the basic plane takes two UTF-16 units; dropping only one would
        // leave half a pair, which is not valid text.
        qsizetype drop = 1;
        if (clean.size() >= 2 && clean.at(clean.size() - 1).isLowSurrogate() && clean.at(clean.size() - 2).isHighSurrogate())
            drop = 2;
        clean.chop(drop);
    }
    if (clean.isEmpty() || clean == QLatin1String(".."))
        return std::nullopt;
    return clean;
}

std::optional<QString> filenameFromContentDisposition(const QString &disposition)
{
    const QLatin1String marker("filename=");
    const qsizetype at = disposition.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // The trim runs before the path is cut, so quotes around the value are gone by the time
    // safeFilename() looks for separators.
    QString value = disposition.mid(at + marker.size());
    const qsizetype end = value.indexOf(QLatin1Char(';'));
    if (end >= 0)
        value.truncate(end);
    return safeFilename(trimmedToLettersAndDigits(value));
}

QString downloadFilename(const std::optional<QString> &responseFilename, const QString &suggestedFilename)
{
    // This name is returned as it stands, so it must already be mended, as the one from decide()
    // is.
    if (responseFilename && !responseFilename->isEmpty())
        return *responseFilename;
    // Only an empty suggestion is logged; one that mends to nothing, such as "..", gets the
    // default name without a log line.
    if (suggestedFilename.isEmpty()) {
        QVTWebDownloadLog::alwaysLog(QStringLiteral("we got a nil suggested file name for download"));
        return QString::fromLatin1(kQVTDefaultDownloadFilename);
    }
    return safeFilename(suggestedFilename).value_or(QString::fromLatin1(kQVTDefaultDownloadFilename));
}

bool urlHasStatementExtension(const QUrl &url)
{
    // The extension of the address text as a whole, as a path's extension:
    // after the last dot of the last component.
    const QString text = url.toString(QUrl::FullyEncoded);
    // With no slash lastIndexOf() gives -1, and adding 1 makes that 0, so the whole text is the
    // component.
    const QString component = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = component.mid(dot + 1);
    return extension.compare(QLatin1String("ofx"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("qfx"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("qif"), Qt::CaseInsensitive) == 0;
}

// decide() does not call this: it goes by response.canShow, which whoever fills in the response
// must set.
bool canShowMIMEType(const QString &mimeType)
{
    // Parameters are cut off first, so "Text/HTML; charset=utf-8" is compared as "text/html".
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type.startsWith(QLatin1String("text/")) || type.startsWith(QLatin1String("image/")))
        return true;
    static const QStringList shown{QStringLiteral("application/xhtml+xml"), QStringLiteral("application/xml"),
                                   QStringLiteral("application/javascript"), QStringLiteral("application/json"),
                                   QStringLiteral("application/pdf")};
    return shown.contains(type);
}

QVTWebPolicyDecision decide(const QVTWebResponseInfo &response)
{
    // The lines are only put together when the log is on.
    const bool logging = QVTWebDownloadLog::enabled();
    if (logging)
        QVTWebDownloadLog::log(QStringLiteral("download MIME type is %1 and URL is %2")
                                   .arg(response.mimeType, response.url.toString(QUrl::FullyEncoded)));
    if (response.isHTTP) {
        if (logging)
            QVTWebDownloadLog::log(
                QStringLiteral("HEADER FIELDS -> %1").arg(QVTWebDownloadLog::headerFieldsText(response.headers)));
        // QIF is excluded here, so a disposition naming only a .qif file falls through to the MIME
        // type and the address. A disposition that names ofx without "filename=" still downloads,
        // with no name.
        if (const auto disposition = contentDisposition(response.headers); disposition && namesStatementType(*disposition, false)) {
            if (logging)
                QVTWebDownloadLog::log(QStringLiteral("found content disposition %1, will try to download.").arg(*disposition));
            return {QVTWebPolicyDecision::Download, filenameFromContentDisposition(*disposition)};
        }
    }
    // This must come before canShow: a statement sent as text/plain could be shown as a page and
    // would then never be downloaded.
    if (namesStatementType(response.mimeType, true) || urlHasStatementExtension(response.url))
        return {QVTWebPolicyDecision::Download, std::nullopt};
    if (response.canShow)
        return {QVTWebPolicyDecision::Show, std::nullopt};
    return {QVTWebPolicyDecision::Download, std::nullopt};
}

} // namespace QVTBankWebsitePolicy

namespace QVTWebDownloadLog {

bool enabled()
{
    return mirvo::UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kQVTWebDownloadLogKey));
}

void log(const QString &message)
{
    QVTFConditionalLog(QString::fromLatin1(kQVTWebDownloadLogKey), message);
}

void alwaysLog(const QString &message)
{
    // Without noquote() the stream would put the message in quotes and escape the quotes inside
    // it.
    qCInfo(qvtfLogCategory).noquote() << message;
}

QString headerFieldsText(const QList<std::pair<QString, QString>> &headers)
{
    QStringList lines;
    // Only the value is hidden, so the log still tells that the header was there. Both texts go
    // into one arg() call, which fills the markers in a single pass; a "%2" inside a header name
    // is therefore not taken for a marker.
    for (const auto &[name, value] : headers)
        lines << QStringLiteral("%1 = %2").arg(name, isSecretHeader(name) ? QStringLiteral("<hidden>") : value);
    return QStringLiteral("{") + lines.join(QStringLiteral("; ")) + QStringLiteral("}");
}

} // namespace QVTWebDownloadLog
