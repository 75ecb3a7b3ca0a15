#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

// One entry of a WebDAV folder listing.
class QVTFRemoteFileInfo
{
public:
    bool directory() const { return m_directory; }
    void setDirectory(bool directory) { m_directory = directory; }

    // The last path component of the entry's href, percent escapes decoded
    // as UTF-8 (null when they do not decode).
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Invalid when the reply did not carry them.
    const QDateTime &creationDate() const { return m_creationDate; }
    void setCreationDate(const QDateTime &date) { m_creationDate = date; }
    const QDateTime &modificationDate() const { return m_modificationDate; }
    void setModificationDate(const QDateTime &date) { m_modificationDate = date; }

    // The entry's absolute URL.
    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

    // d:<Y|N> n:"<name>" c:<created> m:<modified> url:<url>
    QString description() const;

    // Orders by name: code units as they are, runs of digits by their value
    // ("file 9" before "file 10"), and a fixed order for names that only
    // differ in how they write a number. Negative, 0 or positive.
    int displayCompare(const QVTFRemoteFileInfo &other) const;

    bool operator==(const QVTFRemoteFileInfo &other) const = default;

private:
    bool m_directory = false;
    QString m_name;
    QDateTime m_creationDate;
    QDateTime m_modificationDate;
    QUrl m_url;
};

// The comparison displayCompare uses, on two texts.
int qvtfNumericLiteralCompare(QStringView a, QStringView b);
