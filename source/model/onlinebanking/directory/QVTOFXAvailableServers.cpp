/*
 * Fetches an institution directory over https and hands its records to a delegate. The get methods
 * queue list files, loadNextFileURL starts one at a time, and finishTransfer passes the bytes
 * through readDownloadedData to deliverRecords before it starts the next. m_fetching holds the
 * queue back while a file is under way, and m_currentConnection tells the live reply from
 * abandoned ones. QVTOFXServerInfo reuses the same transfer for detail files but reads them into
 * one flat map. The address and user name come from the user defaults, the password from the
 * keychain.
 */
#include "onlinebanking/directory/QVTOFXAvailableServers.h"

#include "QVTOFXLogging.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTKeychain.h"
#include "webdav/URLLoadingErrors.h"
#include "xml/XMLParser.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cctype>

using mirvo::Error;

namespace OFXDirectoryDetail {

// Used when the user default is absent, zero or negative.
constexpr qint64 kDefaultTimeoutSeconds = 60;
// 64 MiB, or 67108864 bytes, unless the user default sets a positive limit.
constexpr qint64 kDefaultMaximumBytes = 64LL * 1024 * 1024;
constexpr int kInsecureAddressCode = -1022;
constexpr int kDataLengthExceedsMaximumCode = -1103;

// The user name and password are cut from the address before it is kept, as errors may be shown or
// logged. An empty address leaves the key out.
Error urlError(int code, const QString &text, const QUrl &url = QUrl())
{
    Error error(QString::fromLatin1(kQVTFURLErrorDomain), code, text);
    if (!url.isEmpty())
        error.setUserInfoValue(QString::fromLatin1(kQVTFURLErrorFailingURLStringErrorKey),
                               url.toString(QUrl::RemoveUserInfo));
    return error;
}

Error insecureAddressError(const QUrl &url)
{
    return urlError(kInsecureAddressCode, QStringLiteral("The bank's server address is not secure."), url);
}

// NSString's integerValue: blanks, an optional sign, the digits that follow.
qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // Marks the sign, not the first digit, so that the sign is converted too: "  -12abc" gives
    // -12.
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    bool ok = false;
    const qint64 value = text.mid(start, i - start).toLongLong(&ok);
    // No digits at all, a lone sign or a number beyond 64 bits leaves ok false and gives 0.
    return ok ? value : 0;
}

// Whether the bytes after an ampersand make one of XML's entities or a
// character reference.
bool startsEntity(const QByteArray &data, qsizetype at)
{
    // The names carry their semicolon, so "&amp" without one counts as plain text. mid() past the
    // end gives no bytes and matches nothing.
    for (const char *name : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
        if (data.mid(at, qsizetype(qstrlen(name))) == name)
            return true;
    }
    if (at >= data.size() || data.at(at) != '#')
        return false;
    qsizetype i = at + 1;
    const bool hex = i < data.size() && (data.at(i) == 'x' || data.at(i) == 'X');
    if (hex)
        ++i;
    const qsizetype digitsFrom = i;
    while (i < data.size() && (std::isdigit(uchar(data.at(i))) || (hex && std::isxdigit(uchar(data.at(i))))))
        ++i;
    // Seven digits are enough for the highest code point, 1114111. "#38;" passes with two digits;
    // "#;" has none and fails.
    return i > digitsFrom && i - digitsFrom <= 7 && i < data.size() && data.at(i) == ';';
}

// "AT&T Credit Union": an ampersand that starts no entity is text, which
// the tidying reader would otherwise drop with what follows it.
QByteArray escapingLoneAmpersands(const QByteArray &data)
{
    if (!data.contains('&'))
        return data;
    QByteArray out;
    // The spare 64 bytes hold sixteen insertions of four bytes before the array has to grow.
    out.reserve(data.size() + 64);
    qsizetype from = 0;
    for (qsizetype at = data.indexOf('&'); at >= 0; at = data.indexOf('&', at + 1)) {
        // Copies up to and including the ampersand, so the missing part can simply follow it:
        // "AT&T" becomes "AT&", then "amp;", then "T". "A&lt;B" goes through unchanged.
        out.append(data.constData() + from, at + 1 - from);
        from = at + 1;
        if (!startsEntity(data, at + 1))
            out.append("amp;");
    }
    out.append(data.constData() + from, data.size() - from);
    return out;
}

// A record without a type reads as 0 and does not count.
bool offersOFX(const QVariantMap &record)
{
    const qint64 type = record.value(QStringLiteral("type")).toLongLong();
    return type == 1 || type == 2;
}

// The list reader: every innermost element inside a `prov` element is a
// field of that record.
class ListReader final : public mirvo::XMLParserDelegate
{
public:
    void parserDidStartDocument(mirvo::XMLParser &) override { records.clear(); }
    void didStartElement(mirvo::XMLParser &, const QString &name, const QMap<QString, QString> &) override
    {
        // Holds the element opened last until the next end tag. An outer element is overwritten by
        // its first child, which is why only innermost elements become fields.
        m_element = name;
        m_text.clear();
        // A `prov` inside an open record starts no new one, so the fields gathered so far are
        // kept.
        if (name == QLatin1String("prov") && !m_recordOpen) {
            m_record.clear();
            m_recordOpen = true;
        }
    }
    void foundCharacters(mirvo::XMLParser &, const QString &text) override
    {
        // Text can arrive in several pieces and is joined. Between an end tag and the next start
        // tag no element is set, so the blanks there are dropped.
        if (!m_element.isNull())
            m_text += text;
    }
    void didEndElement(mirvo::XMLParser &, const QString &name) override
    {
        const bool endsRecord = name == QLatin1String("prov");
        // The record's own element is no field of it.
        if (!m_element.isNull()) {
            if (m_recordOpen && !endsRecord) {
                // Kept as a number, read leniently: "1 " gives 1. The other fields keep their text
                // as it came.
                if (m_element == QLatin1String("type"))
                    m_record.insert(m_element, leadingInteger(m_text));
                else
                    m_record.insert(m_element, m_text);
            }
            // Without this, the parent's end tag would store the same field again.
            m_element = QString();
        }
        // For a `prov` holding guid 7 and type 1, the record appended here has guid "7" as text
        // and type 1 as a number. A record without fields is dropped.
        if (endsRecord && m_recordOpen) {
            if (!m_record.isEmpty())
                records.append(m_record);
            m_record.clear();
            m_recordOpen = false;
        }
    }
    void parseErrorOccurred(mirvo::XMLParser &parser, const Error &error) override
    {
        if (logsErrors)
            qCWarning(qvtOFXLog).noquote() << QStringLiteral("parse error %1 at line number %2")
                                                  .arg(error.localizedDescription())
                                                  .arg(parser.lineNumber());
        failure = error;
    }

    // Turned off for the first attempt at a list file, where a parse error only means that the
    // file has to be tidied.
    bool logsErrors = true;
    QList<QVariantMap> records;
    // The read methods test this as well as the parser's result, so an error reported only to the
    // delegate still fails the file.
    Error failure;

private:
    QString m_element;
    QString m_text;
    QVariantMap m_record;
    bool m_recordOpen = false;
};

// The detail reader: one flat dictionary, later elements replacing earlier
// ones of their name and empty ones removing them.
class DetailReader final : public mirvo::XMLParserDelegate
{
public:
    void parserDidStartDocument(mirvo::XMLParser &) override { fields.clear(); }
    void didStartElement(mirvo::XMLParser &, const QString &name, const QMap<QString, QString> &) override
    {
        m_element = name;
        m_text.clear();
    }
    void foundCharacters(mirvo::XMLParser &, const QString &text) override
    {
        if (!m_element.isNull())
            m_text += text;
    }
    // Unlike the list reader, this one keeps m_element after the end tag. Blanks before the
    // parent's end tag are therefore added to the last field, which is stored again: "a" becomes
    // "a" and a line break. QVTOFXServerInfo has files tidied first for this reason.
    void didEndElement(mirvo::XMLParser &, const QString &) override
    {
        if (m_element.isNull())
            return;
        if (m_text.isEmpty())
            fields.remove(m_element);
        else
            fields.insert(m_element, m_text);
    }
    void parseErrorOccurred(mirvo::XMLParser &parser, const Error &error) override
    {
        qCWarning(qvtOFXLog).noquote() << QStringLiteral("parse error %1 at line number %2")
                                              .arg(error.localizedDescription())
                                              .arg(parser.lineNumber());
        failure = error;
    }

    QVariantMap fields;
    Error failure;

private:
    QString m_element;
    QString m_text;
};

// A missing port counts as 443, so an address with ":443" and one without it are the same server.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

} // namespace OFXDirectoryDetail

// More than a read: a password still in the user defaults is moved to the keychain on the way.
QVTOFXDirectoryConfiguration QVTOFXDirectoryConfiguration::fromUserDefaults()
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    QVTOFXDirectoryConfiguration configuration;
    configuration.baseURL = QUrl(defaults.stringForKey(QString::fromLatin1(kQVTOFXDirectoryBaseURLKey)));
    configuration.username = defaults.stringForKey(QString::fromLatin1(kQVTOFXDirectoryUsernameKey));
    const QString legacyKey = QString::fromLatin1(kQVTOFXDirectoryLegacyPasswordKey);
    const QString legacy = defaults.stringForKey(legacyKey);
    // Removed only once the keychain has it. If storing fails, the old entry stays and the move is
    // tried again at the next call.
    if (!legacy.isEmpty() && storePassword(legacy))
        defaults.removeObjectForKey(legacyKey);
    // If the keychain has no item, the password from the defaults serves for this run. Without an
    // address there is nothing to look up, and the password is left unset.
    if (!configuration.baseURL.isEmpty())
        configuration.password = QVTKeychain::getPasswordFromInternetPasswordItem(configuration.baseURL,
                                                                                  configuration.username)
                                     .value_or(legacy);
    return configuration;
}

// Takes the address and user name from the user defaults, so both must be saved there before the
// password. Together they name the keychain item; after either changes, another item is meant.
// Returns false when the address has no host.
bool QVTOFXDirectoryConfiguration::storePassword(const QString &password)
{
    const mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QUrl url(defaults.stringForKey(QString::fromLatin1(kQVTOFXDirectoryBaseURLKey)));
    const QString username = defaults.stringForKey(QString::fromLatin1(kQVTOFXDirectoryUsernameKey));
    if (url.isEmpty() || url.host().isEmpty())
        return false;
    const bool exists = QVTKeychain::checkForExistanceOfInternetPasswordItem(url, username);
    // An empty password means removal, and having nothing to remove counts as success.
    if (password.isEmpty())
        return !exists || QVTKeychain::deleteInternetPasswordItem(url, username);
    return exists ? QVTKeychain::modifyInternetPasswordItem(url, username, password)
                  : QVTKeychain::addInternetPasswordItem(url, username, password);
}

QVTOFXAvailableServers::QVTOFXAvailableServers(QVTOFXDirectoryConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

// Cancels first, so that no signal of a running reply reaches an object that is being destroyed.
QVTOFXAvailableServers::~QVTOFXAvailableServers()
{
    cancel();
}

// Replaces the list and rebuilds the set of known guids from it, so later downloads skip these
// institutions. Records without a guid cannot be recognised again. The delegate is not called.
void QVTOFXAvailableServers::setFinancialInstitutions(const QList<QVariantMap> &records)
{
    m_financialInstitutions = records;
    m_deliveredGuids.clear();
    for (const QVariantMap &record : records) {
        const QVariant guid = record.value(QStringLiteral("guid"));
        if (guid.isValid())
            m_deliveredGuids.insert(guid.toString());
    }
}

// Queues all three lists before the first one starts. The delegate hears of the records file by
// file, not once for the whole set.
void QVTOFXAvailableServers::getFinancialInstitutionInfo()
{
    m_numberOfDownloadedFiles = 0;
    enqueue(kBankListPath);
    enqueue(kBrokerageListPath);
    enqueue(kCreditCardListPath);
    loadNextFileURL();
}

// If a file is already being fetched, the new one only waits in the queue, and finishTransfer gets
// to it later.
void QVTOFXAvailableServers::getBankingFinancialInstitutions()
{
    m_numberOfDownloadedFiles = 0;
    enqueue(kBankListPath);
    loadNextFileURL();
}

void QVTOFXAvailableServers::getBrokerageFinancialInstitutions()
{
    m_numberOfDownloadedFiles = 0;
    enqueue(kBrokerageListPath);
    loadNextFileURL();
}

void QVTOFXAvailableServers::getCreditCardFinancialInstitutions()
{
    m_numberOfDownloadedFiles = 0;
    enqueue(kCreditCardListPath);
    loadNextFileURL();
}

void QVTOFXAvailableServers::enqueue(const char *path)
{
    Error error;
    // An empty address marks an entry that cannot be loaded; the error stored beside it is the one
    // reported.
    const std::optional<QUrl> url = listURL(path, &error);
    // An address that cannot be used fails its file when its turn comes,
    // as a transfer would.
    m_queue.append({url.value_or(QUrl()), error});
}

void QVTOFXAvailableServers::loadNextFileURL()
{
    // One file at a time: the next starts when this one has been read.
    if (m_fetching || m_queue.isEmpty())
        return;
    const QueuedFile next = m_queue.takeFirst();
    if (next.url.isEmpty()) {
        // Ends this round: the entries behind the failed one stay queued until loadNextFileURL
        // runs again.
        reportFailure(next.error);
        return;
    }
    loadAndParseXMLFileAtURL(next.url);
}

// Builds the address from the configured base and refuses a base without a host or one that is not
// https. The error pointer may be null.
std::optional<QUrl> QVTOFXAvailableServers::listURL(const char *path, Error *error) const
{
    const QUrl &base = m_configuration.baseURL;
    if (base.isEmpty() || !base.isValid() || base.host().isEmpty()) {
        if (error)
            *error = OFXDirectoryDetail::urlError(QVTFURLErrorBadURL,
                                                  QStringLiteral("No institution directory address is set."), base);
        return std::nullopt;
    }
    if (base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        if (error)
            *error = OFXDirectoryDetail::insecureAddressError(base);
        return std::nullopt;
    }
    QUrl url = base;
    QString prefix = base.path(QUrl::FullyEncoded);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    // Both parts are already percent-encoded, as StrictMode expects; detailURLForGuid relies on
    // its escapes arriving here intact.
    url.setPath(prefix + QString::fromLatin1(path), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    // The base's query, fragment and user info do not belong to a list file. Credentials are given
    // only when the server asks for them.
    url.setUserInfo(QString());
    return url;
}

// The guid becomes one segment of a path, so whatever could lead to another folder is refused:
// slashes, backslashes and "..", even inside a name such as "12..34". Empty guids and control
// characters are refused too.
bool QVTOFXAvailableServers::guidNamesDetailFile(const QString &guid, Error *error)
{
    bool refused = guid.isEmpty() || guid.contains(u'/') || guid.contains(u'\\') || guid.contains(QLatin1String(".."));
    for (const QChar c : guid)
        refused = refused || c.category() == QChar::Other_Control;
    if (refused && error)
        *error = OFXDirectoryDetail::urlError(QVTFURLErrorBadURL,
                                              QStringLiteral("The institution's identifier cannot name a directory file."));
    return !refused;
}

std::optional<QUrl> QVTOFXAvailableServers::detailURLForGuid(const QString &guid, Error *error) const
{
    if (!guidNamesDetailFile(guid, error))
        return std::nullopt;
    // Encoded after the check, so "a b" becomes "a%20b". The result is plain ASCII, and the change
    // to Latin-1 loses nothing of it.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(guid));
    const QByteArray path = QString::fromLatin1(kDetailPathFormat).arg(segment).toLatin1();
    return listURL(path.constData(), error);
}

// Returns as soon as the transfer has started; the result comes later through the delegate. A call
// during a transfer replaces that transfer.
void QVTOFXAvailableServers::loadAndParseXMLFileAtURL(const QUrl &url, bool ignoreCache)
{
    // Checked again because a caller can pass an address that did not come from listURL.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        reportFailure(OFXDirectoryDetail::insecureAddressError(url));
        return;
    }
    // Made at the first load and then kept, so the credential handler is connected just once.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // The directory's own credential, to its own server only, once per
        // transfer: a second challenge means it was refused.
        QObject::connect(m_network.get(), &QNetworkAccessManager::authenticationRequired, m_network.get(),
                         [this](QNetworkReply *reply, QAuthenticator *authenticator) {
                             // After a redirect the reply's address can be on another server.
                             if (!OFXDirectoryDetail::sameOrigin(reply->url(), m_configuration.baseURL)) {
                                 qCWarning(qvtOFXLog) << "directory credential withheld from another server";
                                 return;
                             }
                             if (reply->property("mirvoCredentialOffered").toBool()) {
                                 qCWarning(qvtOFXLog) << "couldn't get FIs, wrong username and password";
                                 // Leaving the authenticator untouched ends the transfer with an
                                 // authentication error, which finishTransfer reports as a refused
                                 // user name and password.
                                 return;
                             }
                             // The mark sits on the reply, so the next transfer may offer the
                             // credential again.
                             reply->setProperty("mirvoCredentialOffered", true);
                             authenticator->setUser(m_configuration.username);
                             authenticator->setPassword(m_configuration.password);
                         });
    }
    if (m_currentConnection) {
        // A previous transfer is let go, its answer no longer read.
        QNetworkReply *previous = m_currentConnection;
        // Cleared and disconnected before abort(), because abort() emits finished() itself and
        // would otherwise call finishTransfer for a transfer nobody wants.
        m_currentConnection = nullptr;
        previous->disconnect();
        previous->abort();
        previous->deleteLater();
    }

    const mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    qint64 timeoutSeconds = defaults.integerForKey(QStringLiteral("OFXRequestTimeout"));
    if (defaults.objectForKey(QStringLiteral("OFXRequestTimeout")).isNull() || timeoutSeconds <= 0)
        timeoutSeconds = OFXDirectoryDetail::kDefaultTimeoutSeconds;
    qint64 maximumBytes = defaults.integerForKey(QStringLiteral("maxOFXResponseBytes"));
    if (maximumBytes <= 0)
        maximumBytes = OFXDirectoryDetail::kDefaultMaximumBytes;

    QNetworkRequest request(url);
    // A redirect from https to http is not followed, so the check above also holds for later hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The timeout counts time without any data, not the whole transfer. 60 seconds become 60000
    // ms; the multiplication is done in 64 bits and capped, since 2592000 seconds, or 30 days,
    // would exceed an int.
    request.setTransferTimeout(int(qMin<qint64>(timeoutSeconds * 1000, std::numeric_limits<int>::max())));
    // Skips the local cache both ways and asks caches along the way for a fresh copy. Clearing the
    // access cache also drops remembered credentials and open connections.
    if (ignoreCache) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Cache-Control", "no-cache");
        m_network->clearAccessCache();
    }

    m_fetching = true;
    m_receivedData.clear();
    QNetworkReply *reply = m_network->get(request);
    m_currentConnection = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        if (reply != m_currentConnection)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Headers can be announced more than once for a reply, so the body starts afresh each
        // time. The delegate gets -1 when the length is unknown.
        m_receivedData.clear();
        if (m_delegate)
            m_delegate->downloadingDataOfLength(*this, length.isValid() ? length.toLongLong() : -1);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply, maximumBytes, url] {
        if (reply != m_currentConnection)
            return;
        const QByteArray piece = reply->readAll();
        // Measured before the piece is added: with a limit of 100 bytes and 90 held, a piece of 20
        // ends the transfer.
        if (m_receivedData.size() + piece.size() > maximumBytes) {
            m_currentConnection = nullptr;
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
            m_receivedData.clear();
            // The state is back to idle before the delegate hears of the failure, so it can start
            // another load from its callback.
            m_fetching = false;
            reportFailure(OFXDirectoryDetail::urlError(
                OFXDirectoryDetail::kDataLengthExceedsMaximumCode,
                QStringLiteral("The directory's answer is larger than %1 bytes.").arg(maximumBytes), url));
            return;
        }
        m_receivedData += piece;
        if (m_delegate)
            m_delegate->didDownloadDataOfLength(*this, piece.size());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finishTransfer(reply); });
}

// An abandoned reply is deleted like any other, but nothing else is done with it.
void QVTOFXAvailableServers::finishTransfer(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_currentConnection)
        return;
    m_currentConnection = nullptr;
    // Picks up bytes that arrived after the last readyRead.
    m_receivedData += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Error failure;
    // The order matters. A refused login also has a status of 400 or more and needs its own error,
    // so it comes first. A failure without any HTTP answer has status 0 and becomes a network
    // error; a 404 falls to the last branch.
    if (reply->error() == QNetworkReply::AuthenticationRequiredError) {
        failure = OFXDirectoryDetail::urlError(
            QVTFURLErrorUserAuthenticationRequired,
            QStringLiteral("The institution directory refused its user name and password."), reply->url());
    } else if (reply->error() != QNetworkReply::NoError && status < 400) {
        failure = qvtfURLErrorForNetworkError(reply->error(), reply->url(), reply->errorString());
    } else if (status >= 400) {
        // An error page is no list: say so instead of reading no records.
        failure = OFXDirectoryDetail::urlError(QVTFURLErrorBadServerResponse,
                                               QStringLiteral("The institution directory answered %1 %2.")
                                                   .arg(status)
                                                   .arg(qvtfLocalizedStringForStatusCode(status)),
                                               reply->url());
    }
    if (!failure.isNull()) {
        m_receivedData.clear();
        m_fetching = false;
        reportFailure(failure);
        return;
    }

    ++m_numberOfDownloadedFiles;
    // The buffer is emptied before the data is read. m_fetching stays true meanwhile, so a get
    // method called by the delegate only queues its file, and loadNextFileURL below starts it.
    readDownloadedData(std::exchange(m_receivedData, QByteArray()));
    m_fetching = false;
    loadNextFileURL();
}

// Lone ampersands are escaped for both attempts. A file that cannot be tidied is only logged, and
// the queue moves on.
void QVTOFXAvailableServers::readDownloadedData(const QByteArray &data)
{
    const QByteArray escaped = OFXDirectoryDetail::escapingLoneAmpersands(data);
    // A well-formed file reads as it is; the others are tidied first, their
    // unclosed and stray tags mended.
    if (readWellFormedFile(escaped))
        return;
    Error tidyError;
    const std::optional<QByteArray> xml = mirvo::tidiedXMLData(escaped, &tidyError);
    if (xml)
        readDownloadedFile(*xml);
    else
        qCWarning(qvtOFXLog).noquote() << QStringLiteral("validation error %1").arg(tidyError.localizedDescription());
}

// Marks the object idle before it calls the delegate. The queue is not advanced here.
void QVTOFXAvailableServers::reportFailure(const Error &error)
{
    m_fetching = false;
    if (m_delegate)
        m_delegate->connectionDidFailWithError(*this, error);
}

// The caller's list is assigned only after the whole file has been read, so a failure leaves it as
// it was.
bool QVTOFXAvailableServers::readListRecords(const QByteArray &xml, QList<QVariantMap> *records, Error *error)
{
    OFXDirectoryDetail::ListReader reader;
    mirvo::XMLParser parser(xml);
    parser.setDelegate(&reader);
    const bool parsed = parser.parse() && reader.failure.isNull();
    if (!parsed) {
        // The error the reader recorded goes first; the parser's own is used when the reader got
        // none.
        if (error)
            *error = reader.failure.isNull() ? parser.parserError() : reader.failure;
        return false;
    }
    *records = std::move(reader.records);
    return true;
}

// Works as readListRecords does, with the flat reader: the caller's fields change only on success.
bool QVTOFXAvailableServers::readDetailFields(const QByteArray &xml, QVariantMap *fields, Error *error)
{
    OFXDirectoryDetail::DetailReader reader;
    mirvo::XMLParser parser(xml);
    parser.setDelegate(&reader);
    const bool parsed = parser.parse() && reader.failure.isNull();
    if (!parsed) {
        if (error)
            *error = reader.failure.isNull() ? parser.parserError() : reader.failure;
        return false;
    }
    *fields = std::move(reader.fields);
    return true;
}

// Records read before an error stay in the local reader and are dropped with it, so the second
// attempt cannot deliver them twice.
bool QVTOFXAvailableServers::readWellFormedFile(const QByteArray &data)
{
    OFXDirectoryDetail::ListReader reader;
    reader.logsErrors = false;
    mirvo::XMLParser parser(data);
    parser.setDelegate(&reader);
    // Quietly: a file that is not well-formed is tidied and read again.
    if (!parser.parse() || !reader.failure.isNull())
        return false;
    deliverRecords(std::move(reader.records));
    return true;
}

void QVTOFXAvailableServers::readDownloadedFile(const QByteArray &xml)
{
    QList<QVariantMap> records;
    // The reader has already logged the parse error, and the delegate gets no call for this file.
    if (!readListRecords(xml, &records))
        return;
    deliverRecords(std::move(records));
}

// Filters one file's records, marks them as known, flags and appends them, then tells the
// delegate. The delegate gets only the new records, and is called even when there are none.
void QVTOFXAvailableServers::deliverRecords(QList<QVariantMap> records)
{
    QList<QVariantMap> added;
    for (QVariantMap &record : records) {
        if (!m_includeNonOFXFIs && !OFXDirectoryDetail::offersOFX(record))
            continue;
        // Records of one file are not compared with each other.
        const QVariant guid = record.value(QStringLiteral("guid"));
        if (guid.isValid() && m_deliveredGuids.contains(guid.toString()))
            continue;
        added.append(std::move(record));
    }
    // Guids are marked after the filter, not inside it. Two records with guid 7 in one file are
    // therefore both kept, while a later file's guid 7 is skipped.
    for (const QVariantMap &record : std::as_const(added)) {
        const QVariant guid = record.value(QStringLiteral("guid"));
        if (guid.isValid())
            m_deliveredGuids.insert(guid.toString());
    }
    const QString supportsOFX = QStringLiteral("supportsOFX");
    // False can occur only when m_includeNonOFXFIs let the record through.
    for (QVariantMap &record : added)
        record.insert(supportsOFX, OFXDirectoryDetail::offersOFX(record));
    m_financialInstitutions.append(added);
    // Records handed in through setFinancialInstitutions get the flag too.
    for (QVariantMap &record : m_financialInstitutions) {
        if (!record.contains(supportsOFX))
            record.insert(supportsOFX, OFXDirectoryDetail::offersOFX(record));
    }
    if (m_delegate && m_delegate->respondsToDidLoadFinancialInstitutions())
        m_delegate->didLoadFinancialInstitutions(*this, added);
    else
        qCWarning(qvtOFXLog)
            << "delegate doesn't respond to selector OFXAvailableServers:didLoadFinancialInstitutions: "
               "can't notify it of any FIs we might have loaded";
}

// The delegate is set before the load because the answer goes to it. One info object serves all
// calls, so a second call takes over the delegate and ends a transfer still running.
void QVTOFXAvailableServers::loadAndParseBankInfoXMLFileAtURL(const QUrl &url, QVTOFXServerInfoDelegate *delegate,
                                                              bool ignoreCache)
{
    QVTOFXServerInfo *info = serverInfo();
    info->setServerInfoDelegate(delegate);
    info->loadAndParseXMLFileAtURL(url, ignoreCache);
}

// Created on first use with a configuration of its own; this object keeps ownership of the pointer
// it returns.
QVTOFXServerInfo *QVTOFXAvailableServers::serverInfo()
{
    if (!m_serverInfo)
        m_serverInfo = std::make_unique<QVTOFXServerInfo>(m_configuration);
    return m_serverInfo.get();
}

// Stops the transfer without telling the delegate. The reply is cleared and disconnected before
// abort(), so its finished() goes nowhere.
void QVTOFXAvailableServers::cancel()
{
    if (m_currentConnection) {
        QNetworkReply *reply = m_currentConnection;
        m_currentConnection = nullptr;
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
    m_receivedData.clear();
    m_fetching = false;
}

QVTOFXServerInfo::QVTOFXServerInfo(QVTOFXDirectoryConfiguration configuration)
    : QVTOFXAvailableServers(std::move(configuration))
{
}

// Sets both pointers: the base class reports progress and failures through its own delegate, while
// the finished fields go through m_serverInfoDelegate.
void QVTOFXServerInfo::setServerInfoDelegate(QVTOFXServerInfoDelegate *delegate)
{
    m_serverInfoDelegate = delegate;
    setDelegate(delegate);
}

bool QVTOFXServerInfo::readWellFormedFile(const QByteArray &)
{
    // Detail files are small, and tidying also drops the blanks between
    // elements that would otherwise trail the last field's text.
    return false;
}

// Reached with tidied data only, as the quick attempt above declines. All fields arrive in one
// call; a file that cannot be read is logged by the reader and gives none.
void QVTOFXServerInfo::readDownloadedFile(const QByteArray &xml)
{
    QVariantMap fields;
    if (!readDetailFields(xml, &fields))
        return;
    if (m_serverInfoDelegate)
        m_serverInfoDelegate->didGetFinancialInsitutionInfo(*this, fields);
    else
        qCWarning(qvtOFXLog) << "QVTOFXServerInfo delegate does not respond to selector OFXServerInfo: "
                                "didGetFinancialInsitutionInfo:";
}
