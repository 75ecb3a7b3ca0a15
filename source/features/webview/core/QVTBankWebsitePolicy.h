#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// What the bank browser does with a response, decided without a web view:
// the download-or-show rules, the names downloads are saved under, and the
// log lines of those decisions (written only while `WebDownloadLog` is on).

inline constexpr auto kQVTWebDownloadLogKey = "WebDownloadLog";
// The name a download gets when neither its response nor the engine names it.
inline constexpr auto kQVTDefaultDownloadFilename = "mirvo_downloadfile.ofx";

// One response as the engine reports it.
struct QVTWebResponseInfo
{
    QString mimeType;
    QUrl url;
    // An HTTP response carries its header fields; other responses have none.
    bool isHTTP = false;
    QList<std::pair<QString, QString>> headers;
    // Whether the web view can show the MIME type itself.
    bool canShow = false;
};

struct QVTWebPolicyDecision
{
    enum Action { Download, Show };
    Action action = Show;
    // The name from this response's Content-Disposition, mended; it names
    // this response's download only.
    std::optional<QString> filename;
};

namespace QVTBankWebsitePolicy {

// The rules in order: a Content-Disposition naming qfx or ofx downloads
// (under its file name when it gives one); then a MIME type naming qfx,
// ofx or qif; then a URL ending in such an extension; then what the view
// can show is shown; everything else downloads.
QVTWebPolicyDecision decide(const QVTWebResponseInfo &response);

// The Content-Disposition value under its four usual spellings, in order;
// none when the response has none.
std::optional<QString> contentDisposition(const QList<std::pair<QString, QString>> &headers);

// The file name of a Content-Disposition value: the text after the first
// "filename=" up to ";" or the end, trimmed of everything but letters,
// marks and digits at both ends, then mended (safeFilename); none without
// "filename=" or when nothing is left.
std::optional<QString> filenameFromContentDisposition(const QString &disposition);

// A name that stays in the folder it is saved to: its last path component
// only, no control characters, no leading dots, at most 255 bytes of UTF-8
// (cut between characters); none when nothing is left.
std::optional<QString> safeFilename(const QString &name);

// The name a download is saved under: the response's own name, else the
// engine's suggestion (mended), else "mirvo_downloadfile.ofx".
QString downloadFilename(const std::optional<QString> &responseFilename, const QString &suggestedFilename);

// Whether the URL's text ends in ".ofx", ".qfx" or ".qif" in any case (a
// query after the extension defeats it).
bool urlHasStatementExtension(const QUrl &url);

// The MIME types the browser shows itself.
bool canShowMIMEType(const QString &mimeType);

} // namespace QVTBankWebsitePolicy

// The decision log: every line under `WebDownloadLog`, except the few that
// are always written.
namespace QVTWebDownloadLog {
bool enabled();
void log(const QString &message);
void alwaysLog(const QString &message);
// "HEADER FIELDS -> …" shows the fields, with cookie and authorization
// values left out.
QString headerFieldsText(const QList<std::pair<QString, QString>> &headers);
} // namespace QVTWebDownloadLog
