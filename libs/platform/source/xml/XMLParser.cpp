/*
 * Feeds a document held in memory to libxml2's push parser and turns its SAX events into delegate
 * calls with Qt strings. parse() hangs the XMLParser on the libxml2 context, through which the
 * static callbacks find it again. The first error or an abort is stored in the object, and from
 * then on the callbacks stay silent and the chunk loop ends. A separate function uses libxml2's
 * tree reader to mend markup and write it out again.
 */
#include "XMLParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <array>
#include <mutex>

namespace mirvo {
namespace {

void initialiseLibxml()
{
    // Parsers may start on several threads; call_once lets one of them initialise the library
    // while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

QString textOf(const xmlChar *text)
{
    // A null pointer gives a null QString, which libxml2 uses for an absent prefix or message.
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QString textOf(const xmlChar *text, int length)
{
    // Between two tags there is mostly a lone line end: one shared copy of
    // each ASCII character instead of a new string every time.
    if (length == 1 && text[0] < 0x80) {
        static const std::array<QString, 0x80> single = [] {
            std::array<QString, 0x80> strings;
            for (char16_t c = 0; c < 0x80; ++c)
                strings[c] = QString(QChar(c));
            return strings;
        }();
        return single[text[0]];
    }
    // SAX text is not null-terminated, so the length has to be passed on.
    return QString::fromUtf8(reinterpret_cast<const char *>(text), length);
}

QString qualifiedName(const xmlChar *prefix, const xmlChar *localName)
{
    // The prefix stays part of the name as written: prefix "a" and local name "b" give "a:b".
    if (!prefix)
        return textOf(localName);
    return textOf(prefix) + QLatin1Char(':') + textOf(localName);
}

// Options every parse shares: never the network, never an external DTD, and
// entities left to the parser's own expansion limits.
constexpr int kSafeOptions = XML_PARSE_NONET;

constexpr int kChunkSize = 64 * 1024;

} // namespace

QString XMLParser::elementName(const xmlChar *prefix, const xmlChar *localName)
{
    // Prefixed names bypass the cache, whose key is the local name's address alone: "a:item" and
    // "b:item" could share it.
    if (prefix || !localName)
        return qualifiedName(prefix, localName);
    // The bytes are compared too: the cache never trusts a pointer alone.
    const auto cached = m_elementNames.constFind(localName);
    if (cached != m_elementNames.constEnd() && qstrcmp(cached->bytes.constData(), reinterpret_cast<const char *>(localName)) == 0)
        return cached->name;
    QString name = textOf(localName);
    m_elementNames.insert(localName, {QByteArray(reinterpret_cast<const char *>(localName)), name});
    return name;
}

struct XMLParser::Callbacks
{
    // The context's _private field, set in parse(), leads from libxml2's C callbacks back to the
    // C++ object.
    static XMLParser &parser(void *context)
    {
        auto *parserContext = static_cast<xmlParserCtxtPtr>(context);
        return *static_cast<XMLParser *>(parserContext->_private);
    }

    static bool active(XMLParser &parser) { return parser.m_delegate && !parser.m_aborted && parser.m_error.isNull(); }

    static void startDocument(void *context)
    {
        XMLParser &self = parser(context);
        if (active(self))
            self.m_delegate->parserDidStartDocument(self);
    }

    static void endDocument(void *context)
    {
        XMLParser &self = parser(context);
        if (active(self))
            self.m_delegate->parserDidEndDocument(self);
    }

    static void startElement(void *context, const xmlChar *localName, const xmlChar *prefix, const xmlChar *,
                             int, const xmlChar **, int attributeCount, int, const xmlChar **attributes)
    {
        XMLParser &self = parser(context);
        if (!active(self))
            return;
        // The map sorts by qualified name, so the order of the attributes in the document is not
        // kept. Namespace declarations arrive in separate arguments, which are not passed on.
        QMap<QString, QString> values;
        // Five pointers per attribute: local name, prefix, URI, value start, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar **attribute = attributes + 5 * i;
            // A value is a range inside the parser's buffer: for id="42" the end lies 2 bytes past
            // the start, and that difference is the length.
            values.insert(qualifiedName(attribute[1], attribute[0]),
                          textOf(attribute[3], int(attribute[4] - attribute[3])));
        }
        self.m_delegate->didStartElement(self, self.elementName(prefix, localName), values);
    }

    static void endElement(void *context, const xmlChar *localName, const xmlChar *prefix, const xmlChar *)
    {
        XMLParser &self = parser(context);
        if (active(self))
            self.m_delegate->didEndElement(self, self.elementName(prefix, localName));
    }

    static void characters(void *context, const xmlChar *text, int length)
    {
        XMLParser &self = parser(context);
        if (active(self))
            self.m_delegate->foundCharacters(self, textOf(text, length));
    }

    static void structuredError(void *context, xmlErrorPtr error)
    {
        // Warnings do not stop the parse. The level also covers errors libxml2 could recover from,
        // so those end it as well.
        if (!error || error->level < XML_ERR_ERROR)
            return;
        XMLParser &self = parser(context);
        // The first error is kept; later ones are often just consequences of it.
        if (!self.m_error.isNull() || self.m_aborted)
            return;
        self.m_lastLine = error->line;
        const QString message = textOf(reinterpret_cast<const xmlChar *>(error->message)).trimmed();
        // Stored before the delegate is told, so that parserError() already answers inside its
        // callback.
        self.m_error = Error(QString::fromLatin1(kXMLParserErrorDomain), error->code,
                             QStringLiteral("Line %1: %2").arg(error->line).arg(message));
        if (self.m_delegate)
            self.m_delegate->parseErrorOccurred(self, self.m_error);
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }
};

XMLParser::XMLParser(QByteArray data)
    : m_data(std::move(data))
{
}

XMLParser::~XMLParser() = default;

bool XMLParser::parse()
{
    initialiseLibxml();
    // Results of an earlier run are cleared, so the same object can parse its data again.
    m_error = Error();
    m_aborted = false;
    m_lastLine = 0;

    // Handlers not set here stay null, so the elements and text are reported without a tree being
    // built from them.
    xmlSAXHandler handler{};
    // Without this mark libxml2 ignores the namespace-aware element handlers and would look for
    // the older ones.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = &Callbacks::startDocument;
    handler.endDocument = &Callbacks::endDocument;
    handler.startElementNs = &Callbacks::startElement;
    handler.endElementNs = &Callbacks::endElement;
    handler.characters = &Callbacks::characters;
    // Whitespace and CDATA take the same route as ordinary text, so a delegate cannot tell them
    // apart.
    handler.ignorableWhitespace = &Callbacks::characters;
    handler.cdataBlock = &Callbacks::characters;
    handler.serror = &Callbacks::structuredError;

    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    if (!context) {
        m_error = Error(QString::fromLatin1(kXMLParserErrorDomain), XML_ERR_NO_MEMORY,
                        QStringLiteral("The XML parser could not be created."));
        return false;
    }
    // Without user data of our own, every callback is handed the context.
    context->_private = this;
    xmlCtxtUseOptions(context, kSafeOptions);
    m_context = context;

    const char *bytes = m_data.constData();
    qsizetype left = m_data.size();
    // 150000 bytes go in as 65536, 65536 and 18928, the last one flagged as final. Empty data
    // still makes one call with length 0, which tells libxml2 that the input has ended.
    while (!m_aborted && m_error.isNull()) {
        const int chunk = int(std::min<qsizetype>(left, kChunkSize));
        const bool last = chunk == left;
        xmlParseChunk(context, bytes, chunk, last ? 1 : 0);
        bytes += chunk;
        left -= chunk;
        if (last)
            break;
    }
    // Covers a document found malformed without an error having reached structuredError.
    if (m_error.isNull() && !m_aborted && !context->wellFormed) {
        m_error = Error(QString::fromLatin1(kXMLParserErrorDomain), XML_ERR_DOCUMENT_END,
                        QStringLiteral("Line %1: the document is not well formed.").arg(lineNumber()));
        if (m_delegate)
            m_delegate->parseErrorOccurred(*this, m_error);
    }
    // Read while the context still exists, since lineNumber() answers from m_lastLine afterwards.
    // An error from structuredError has already stored its own line.
    if (m_error.isNull())
        m_lastLine = xmlSAX2GetLineNumber(context);
    m_context = nullptr;
    m_elementNames.clear(); // the interned bytes go with the context
    // xmlFreeParserCtxt does not release a document attached to the context, so it goes first.
    if (context->myDoc)
        xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
    return m_error.isNull() && !m_aborted;
}

void XMLParser::abortParsing()
{
    // The flag silences callbacks that may still come while libxml2 winds down. Outside a parse it
    // has no lasting effect, as parse() resets it.
    m_aborted = true;
    if (m_context)
        xmlStopParser(static_cast<xmlParserCtxtPtr>(m_context));
}

int XMLParser::lineNumber() const
{
    if (m_context)
        return xmlSAX2GetLineNumber(static_cast<xmlParserCtxtPtr>(m_context));
    return m_lastLine;
}

std::optional<QByteArray> tidiedXMLData(const QByteArray &data, Error *error)
{
    initialiseLibxml();
    xmlDocPtr document = xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                       kSafeOptions | XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Recovery can yield a document without any element, which counts as failure too but still has
    // to be freed.
    if (!document || !xmlDocGetRootElement(document)) {
        if (document)
            xmlFreeDoc(document);
        setError(error, Error(QString::fromLatin1(kXMLParserErrorDomain), XML_ERR_DOCUMENT_EMPTY,
                              QStringLiteral("No element could be read from the markup.")));
        return std::nullopt;
    }
    xmlChar *buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(document, &buffer, &size, "UTF-8");
    // QByteArray copies the bytes, so libxml2's buffer can be released right after with its own
    // xmlFree.
    QByteArray result(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    xmlFreeDoc(document);
    return result;
}

} // namespace mirvo
