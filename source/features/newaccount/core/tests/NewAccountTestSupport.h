#pragma once

// What the new-account tests share: an HTTPS institution directory and an
// OFX server on 127.0.0.1 (the online-banking tests' certificates), and the
// OFX answers of profile, account-information and PIN-change requests.

#include "TlsCannedServer.h"

#include "directory/QVTOFXAvailableServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

namespace newaccounttesting {

inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline QByteArray listFile(const QList<QByteArray> &records)
{
    return "<?xml version=\"1.0\"?>\n<institutions>\n" + records.join("\n") + "\n</institutions>\n";
}

inline QByteArray prov(const char *name, const char *guid, const char *type)
{
    return QByteArray("<prov><name>") + name + "</name><guid>" + guid + "</guid><type>" + type + "</type></prov>";
}

// The directory behind basic authentication: the files by path.
class DirectoryServer
{
public:
    DirectoryServer()
        : server([this](const QByteArray &request) {
            using mirvo::testing::TlsCannedServer;
            if (TlsCannedServer::header(request, "Authorization") != "Basic " + QByteArray("dir:pw").toBase64())
                return TlsCannedServer::reply(TlsCannedServer::response(
                    401, "Unauthorized", "no", {{"WWW-Authenticate", "Basic realm=\"fis\""}}));
            const QByteArray path = TlsCannedServer::path(request);
            if (!files.contains(path))
                return TlsCannedServer::reply(TlsCannedServer::response(404, "Not Found", "<html>gone</html>"));
            return TlsCannedServer::reply(
                TlsCannedServer::response(200, "OK", files.value(path), {{"Content-Type", "text/xml"}}));
        })
    {
    }

    QVTOFXDirectoryConfiguration configuration() const
    {
        return {server.url(QStringLiteral("/")), QStringLiteral("dir"), QStringLiteral("pw")};
    }
    // The files asked for with the credential (the first ask of each
    // transfer goes without and is challenged).
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const QByteArray &request : server.requests()) {
            if (!mirvo::testing::TlsCannedServer::header(request, "Authorization").isEmpty())
                out.append(mirvo::testing::TlsCannedServer::path(request));
        }
        return out;
    }

    QHash<QByteArray, QByteArray> files;
    mirvo::testing::TlsCannedServer server;
};

inline QByteArray ofxHeader()
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
           "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";
}

// A sign-on block; a null code leaves the status without CODE.
inline QByteArray signOn(const char *code, const char *message = nullptr)
{
    QByteArray text = "<SIGNONMSGSRSV1><SONRS><STATUS>";
    if (code)
        text += QByteArray("<CODE>") + code;
    text += "<SEVERITY>" + QByteArray(code && QByteArray(code) != "0" ? "ERROR" : "INFO");
    if (message)
        text += QByteArray("<MESSAGE>") + message;
    return text + "</STATUS><DTSERVER>20261217120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n";
}

inline QByteArray profileAnswer(const char *clientUIDRequired)
{
    QByteArray text = ofxHeader() + "<OFX>" + signOn("0")
        + "<PROFMSGSRSV1><PROFTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><PROFRS><SIGNONINFOLIST>"
          "<SIGNONINFO><SIGNONREALM>R<MIN>4<MAX>32";
    if (clientUIDRequired)
        text += QByteArray("<CLIENTUIDREQ>") + clientUIDRequired;
    return text + "</SIGNONINFO></SIGNONINFOLIST></PROFRS></PROFTRNRS></PROFMSGSRSV1></OFX>";
}

struct OfferedAccount
{
    const char *number;
    const char *bankID; // null: a card account
    const char *type; // null: none sent
    const char *status;
};

inline QByteArray accountsAnswer(const QList<OfferedAccount> &accounts, const char *code = "0",
                                 const char *message = nullptr)
{
    QByteArray text = ofxHeader() + "<OFX>" + signOn(code, message)
        + "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><ACCTINFORS>"
          "<DTACCTUP>20261217\n";
    for (const OfferedAccount &account : accounts) {
        text += "<ACCTINFO><DESC>Account<PHONE>555";
        if (account.bankID) {
            text += QByteArray("<BANKACCTINFO><BANKACCTFROM><BANKID>") + account.bankID + "<ACCTID>" + account.number;
            if (account.type)
                text += QByteArray("<ACCTTYPE>") + account.type;
            text += QByteArray("</BANKACCTFROM><SUPTXDL>Y<XFERSRC>N<XFERDEST>N<SVCSTATUS>") + account.status
                + "</BANKACCTINFO>";
        } else {
            text += QByteArray("<CCACCTINFO><CCACCTFROM><ACCTID>") + account.number
                + "</CCACCTFROM><SUPTXDL>Y<XFERSRC>N<XFERDEST>N<SVCSTATUS>" + account.status + "</CCACCTINFO>";
        }
        text += "</ACCTINFO>\n";
    }
    return text + "</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>";
}

// The change's own status repeats the sign-on's (the parser files it over
// the sign-on's, as servers answer).
inline QByteArray passwordChangeAnswer(const char *code)
{
    return ofxHeader() + "<OFX>" + signOn(code) + "<SIGNUPMSGSRSV1><PINCHTRNRS><TRNUID>1<STATUS>"
        + (code ? QByteArray("<CODE>") + code : QByteArray())
        + "<SEVERITY>INFO</STATUS><PINCHRS><USERID>jane</PINCHRS></PINCHTRNRS></SIGNUPMSGSRSV1></OFX>";
}

inline QByteArray ofxHttp(const QByteArray &body, int status = 200)
{
    return mirvo::testing::TlsCannedServer::response(status, status == 200 ? "OK" : "Error", body,
                                                     {{"Content-Type", "application/x-ofx"}});
}

// An answer that breaks off before its length: a failed connection (one that
// is dropped outright may be retried by the network layer).
inline mirvo::testing::TlsCannedServer::Answer brokenOff()
{
    return mirvo::testing::TlsCannedServer::reply(
        mirvo::testing::TlsCannedServer::response(200, "OK", "OFXHEADER", {{"Content-Length", "4000"}}, false));
}

// The request type an OFX request carries: 5 profile, 6 accounts, 7 PIN change, 1 statement.
inline int requestTypeOf(const QByteArray &request)
{
    if (request.contains("<PINCHRQ>"))
        return 7;
    if (request.contains("<ACCTINFORQ>"))
        return 6;
    if (request.contains("<PROFRQ>"))
        return 5;
    return 1;
}

} // namespace newaccounttesting
