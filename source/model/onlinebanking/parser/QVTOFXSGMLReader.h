#pragma once

// OFX 1.x SGML read straight into element events: the events the XML parser
// gives for the text's XML conversion (leaf elements closed, stray
// ampersands escaped), without building the XML or running the XML parser.
// It takes only what it reads exactly as that path does: plain tags of ASCII
// names, well-nested, one root, text of XML characters with XML's entities.
// Anything else (attributes, declarations, a cut or misnested answer, odd
// characters) makes `read` give up, and the caller reads the text through the
// XML conversion, which also words the error.

#include <QString>
#include <QStringView>

#include <unordered_map>

class QVTOFXSGMLEvents
{
public:
    virtual ~QVTOFXSGMLEvents() = default;
    // One shared copy per name for the whole text.
    virtual void startElement(const QString &name) = 0;
    // A text may come in pieces; line ends are normalised as XML does. The
    // view lasts for the call only.
    virtual void foundCharacters(QStringView text) = 0;
    virtual void endElement(const QString &name) = 0;
};

class QVTOFXSGMLReader
{
public:
    // `text` is the markup, blanks at most before it; it must outlive the reader.
    QVTOFXSGMLReader(QStringView text, QVTOFXSGMLEvents &events);

    // False when the text is beyond what the reader takes. The events sent
    // until then are then to be dropped.
    bool read();

private:
    struct Name
    {
        QString text;
        bool orphan = false; // its last tag is a start tag: each is closed behind its text
    };
    struct ViewHash
    {
        size_t operator()(QStringView view) const noexcept { return qHash(view); }
    };

    Name *nameAt(qsizetype from, qsizetype *end);
    bool characters(qsizetype from, qsizetype to);
    bool blanksOnly(qsizetype from, qsizetype to) const;

    QStringView m_text;
    QVTOFXSGMLEvents &m_events;
    // Keyed by views into the text where each name first stands.
    std::unordered_map<QStringView, Name, ViewHash> m_names;
    QString m_decoded;
};

// Whether an XML entity or character reference starts at `at` (just behind
// an ampersand). One that does not is the SGML's own "&", escaped for XML.
bool qvtOFXStartsEntity(QStringView text, qsizetype at);
