#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace mirvo {

inline constexpr auto kXMLParserErrorDomain = "NSXMLParserErrorDomain";

class XMLParser;

// What an XMLParser reports, in document order. Every callback is optional.
class XMLParserDelegate
{
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartDocument(XMLParser &) {}
    virtual void parserDidEndDocument(XMLParser &) {}
    virtual void didStartElement(XMLParser &, const QString &name, const QMap<QString, QString> &attributes)
    {
        Q_UNUSED(name);
        Q_UNUSED(attributes);
    }
    virtual void didEndElement(XMLParser &, const QString &name) { Q_UNUSED(name); }
    // One text may arrive in several pieces: an entity's character comes on
    // its own, and long texts are cut where the reader's buffer ends.
    virtual void foundCharacters(XMLParser &, const QString &text) { Q_UNUSED(text); }
    virtual void parseErrorOccurred(XMLParser &, const Error &error) { Q_UNUSED(error); }
};

// A streaming (SAX) parser over one document held in memory. Parsing is
// synchronous; the delegate is called back on the calling thread. Entities
// are substituted, but external entities and DTDs are never loaded, so a
// document cannot make the parser read files or the network.
class XMLParser
{
public:
    explicit XMLParser(QByteArray data);
    ~XMLParser();
    XMLParser(const XMLParser &) = delete;
    XMLParser &operator=(const XMLParser &) = delete;

    void setDelegate(XMLParserDelegate *delegate) { m_delegate = delegate; } // not owned

    // False after a malformed document or an abort; parserError() tells which.
    bool parse();
    // From a callback: no further callbacks, parse() answers false.
    void abortParsing();

    Error parserError() const { return m_error; }
    // The line of the current callback, or of the error once parsing stopped.
    int lineNumber() const;

private:
    struct Callbacks;
    friend struct Callbacks;

    // An element's name made once per parse: libxml2 hands every element the
    // same interned bytes for the same name, and a statement repeats a dozen
    // names tens of thousands of times.
    QString elementName(const unsigned char *prefix, const unsigned char *localName);
    struct CachedName
    {
        QByteArray bytes;
        QString name;
    };
    QHash<const void *, CachedName> m_elementNames;

    QByteArray m_data;
    XMLParserDelegate *m_delegate = nullptr;
    void *m_context = nullptr; // the running libxml2 parser context
    Error m_error;
    int m_lastLine = 0;
    bool m_aborted = false;
};

// Markup read leniently (unclosed, stray and misnested tags mended as
// libxml2's recovering reader does) and written back as well-formed UTF-8
// XML. Nothing when not a single element could be read.
std::optional<QByteArray> tidiedXMLData(const QByteArray &data, Error *error = nullptr);

} // namespace mirvo
