// Bank web servers name their downloads: whatever a response says, the
// decision must come back and a saved name must stay in its folder.
#include "QVTBankWebsitePolicy.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Three fields, split at the first two line feeds: disposition, MIME type, URL.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList fields = text.split(QLatin1Char('\n'));
    QVTWebResponseInfo response;
    response.isHTTP = true;
    response.headers = {{QStringLiteral("Content-Disposition"), fields.value(0)}};
    response.mimeType = fields.value(1);
    response.url = QUrl(fields.value(2));
    const QVTWebPolicyDecision decision = QVTBankWebsitePolicy::decide(response);
    const QString saved = QVTBankWebsitePolicy::downloadFilename(decision.filename, fields.value(3));
    if (saved.isEmpty() || saved.contains(QLatin1Char('/')) || saved.contains(QLatin1Char('\\'))
        || saved.startsWith(QLatin1Char('.')) || saved.toUtf8().size() > 255)
        __builtin_trap(); // a name that leaves its folder or cannot be made
    for (QChar c : saved)
        if (c.category() == QChar::Other_Control)
            __builtin_trap();
    return 0;
}
