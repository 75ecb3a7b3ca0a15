#include "QVTBankWebsiteDownload.h"

#include "QVTBankWebsitePolicy.h"

#include <QDir>

QVTBankWebsiteDownload::QVTBankWebsiteDownload(const QString &filename)
    : m_folder(QDir::tempPath() + QStringLiteral("/mirvo-download-XXXXXX"))
    , m_filename(QVTBankWebsitePolicy::safeFilename(filename).value_or(QString::fromLatin1(kQVTDefaultDownloadFilename)))
{
    // QTemporaryDir makes the folder for the owner alone (0700).
}
