#pragma once

#include "webdav/QVTFRemoteFileInfo.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Builds listing entries from the events of a PROPFIND reply (element names
// as local names, namespaces already resolved). Only href, collection,
// creationdate and modificationdate are read.
class QVTFWebDAVOperationListParser
{
public:
    QVTFWebDAVOperationListParser(const QUrl &requestURL, bool includeSelf);

    const QUrl &requestURL() const { return m_requestURL; }
    bool includeSelf() const { return m_includeSelf; }
    // The entries in reply order; empty when the reply had no response.
    const QList<QVTFRemoteFileInfo> &fileInfos() const { return m_fileInfos; }

    void didStartElement(QStringView localName);
    void didEndElement(QStringView localName);
    void foundCharacters(QStringView text);

    // The name an href gives its entry.
    static QString nameFromHref(const QString &href);

private:
    QUrl m_requestURL;
    bool m_includeSelf = false;
    QList<QVTFRemoteFileInfo> m_fileInfos;
    std::optional<QString> m_text;
};
