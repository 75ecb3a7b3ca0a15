#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// One statement download's place on disk: a folder of its own, readable by
// the user only, holding the file under its mended name. The folder and
// the file go when the download is released, after the import has read it,
// so downloads of the same name never meet and nothing stays behind.
class QVTBankWebsiteDownload
{
public:
    // A folder in the temporary folder; check isValid().
    explicit QVTBankWebsiteDownload(const QString &filename);
    QVTBankWebsiteDownload(const QVTBankWebsiteDownload &) = delete;
    QVTBankWebsiteDownload &operator=(const QVTBankWebsiteDownload &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString directory() const { return m_folder.path(); }
    const QString &filename() const { return m_filename; }
    QString filePath() const { return m_folder.filePath(m_filename); }

private:
    QTemporaryDir m_folder;
    const QString m_filename;
};
