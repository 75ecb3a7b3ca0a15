/*
 * Turns the start, end and text events of a PROPFIND reply into file entries. Each response
 * element appends an entry, and the elements inside it fill whichever entry is last, so events
 * must arrive in document order. Text is kept only from the start of a wanted element to the next
 * end tag.
 */
#include "webdav/QVTFWebDAVOperationListParser.h"

#include "base/QVTFISO8601.h"

#include <QStringDecoder>

QVTFWebDAVOperationListParser::QVTFWebDAVOperationListParser(const QUrl &requestURL, bool includeSelf)
    : m_requestURL(requestURL)
    , m_includeSelf(includeSelf)
{
}

void QVTFWebDAVOperationListParser::didStartElement(QStringView localName)
{
    if (localName == u"response") {
        m_fileInfos.append(QVTFRemoteFileInfo());
    } else if (localName == u"collection") {
        if (!m_fileInfos.isEmpty())
            m_fileInfos.last().setDirectory(true);
    } else if (localName == u"href" || localName == u"modificationdate" || localName == u"creationdate") {
        m_text = QString();
    }
}

void QVTFWebDAVOperationListParser::didEndElement(QStringView localName)
{
    if (!m_fileInfos.isEmpty() && m_text) {
        QVTFRemoteFileInfo &info = m_fileInfos.last();
        if (localName == u"href") {
            info.setUrl(m_requestURL.resolved(QUrl(*m_text)));
            info.setName(nameFromHref(*m_text));
        } else if (localName == u"modificationdate") {
            info.setModificationDate(qvtfDateFromISO8601String(*m_text));
        } else if (localName == u"creationdate") {
            info.setCreationDate(qvtfDateFromISO8601String(*m_text));
        }
    }
    // Waits for the end of the response, because the entry's URL is known only after its href was
    // read.
    if (localName == u"response" && !m_includeSelf && !m_fileInfos.isEmpty()
        && m_fileInfos.last().url() == m_requestURL)
        m_fileInfos.removeLast();
    m_text.reset();
}

void QVTFWebDAVOperationListParser::foundCharacters(QStringView text)
{
    if (m_text)
        m_text->append(text);
}

QString QVTFWebDAVOperationListParser::nameFromHref(const QString &href)
{
    QStringView path(href);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/dav/My%20Files/" loses its end slash, is cut after the slash at index 4 and decodes to "My
    // Files"; a lone "/" stays "/".
    const QStringView component = (slash < 0 || path.size() == 1) ? path : path.mid(slash + 1);
    const QByteArray bytes = QByteArray::fromPercentEncoding(component.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString name = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    // Null is kept for names that are not valid UTF-8, so an empty name must be non-null.
    if (name.isNull())
        name = QStringLiteral("");
    return name;
}
