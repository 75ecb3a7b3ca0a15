#include "parser/QVTOFXSGMLReader.h"

#include "locale/CharacterSet.h"

#include <cctype>
#include <vector>

namespace {

// libxml2 refuses deeper documents, longer names and longer texts unless told
// otherwise; texts near its limits go its way, so that its error is the one given.
constexpr size_t kMaximumDepth = 200;
constexpr qsizetype kMaximumNameLength = 1000;
constexpr qsizetype kMaximumTextLength = 1000000;

bool isNameStart(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameCharacter(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The line ends the XML conversion leaves behind a leaf element's end tag.
bool isLineEnd(char16_t c)
{
    static const mirvo::CharacterSet set =
        mirvo::CharacterSet::whitespacesAndNewlines().subtracted(mirvo::CharacterSet::whitespaces());
    return set.contains(c);
}

// XML's predefined entities, each name with its semicolon.
struct NamedEntity
{
    QLatin1String name;
    char16_t character;
};
constexpr NamedEntity kNamedEntities[] = {{QLatin1String("amp;"), u'&'},
                                          {QLatin1String("lt;"), u'<'},
                                          {QLatin1String("gt;"), u'>'},
                                          {QLatin1String("quot;"), u'"'},
                                          {QLatin1String("apos;"), u'\''}};

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

// The entity behind an ampersand at `at` (which qvtOFXStartsEntity accepts)
// appended to `out`; the units it takes, or -1 for a reference XML refuses.
qsizetype appendEntity(QStringView text, qsizetype at, QString &out)
{
    const QStringView rest = text.mid(at);
    for (const NamedEntity &entity : kNamedEntities)
        if (rest.startsWith(entity.name)) {
            out.append(QChar(entity.character));
            return entity.name.size();
        }
    // A character reference; XML writes the hexadecimal form with a small x only.
    qsizetype i = 1;
    const bool hex = rest[1] == u'x';
    if (rest[1] == u'X')
        return -1;
    if (hex)
        ++i;
    char32_t value = 0;
    for (; rest[i] != u';'; ++i) {
        value = value * (hex ? 16 : 10) + char32_t(digitValue(rest[i].unicode()));
        if (value > 0x10FFFF)
            return -1;
    }
    if (!isXMLCharacter(value))
        return -1;
    const char32_t ucs4[] = {value};
    out.append(QString::fromUcs4(ucs4, 1));
    return i + 1;
}

} // namespace

bool qvtOFXStartsEntity(QStringView text, qsizetype at)
{
    const QStringView rest = text.mid(at, 10);
    for (const NamedEntity &entity : kNamedEntities)
        if (rest.startsWith(entity.name))
            return true;
    if (!rest.startsWith(QLatin1Char('#')))
        return false;
    qsizetype i = 1;
    const bool hex = rest.size() > 1 && (rest[1] == QLatin1Char('x') || rest[1] == QLatin1Char('X'));
    if (hex)
        ++i;
    const qsizetype digitsStart = i;
    while (i < rest.size() && rest[i].unicode() < 128
           && (hex ? isxdigit(rest[i].unicode()) != 0 : isdigit(rest[i].unicode()) != 0))
        ++i;
    return i > digitsStart && i < rest.size() && rest[i] == QLatin1Char(';');
}

QVTOFXSGMLReader::QVTOFXSGMLReader(QStringView text, QVTOFXSGMLEvents &events)
    : m_text(text)
    , m_events(events)
{
}

QVTOFXSGMLReader::Name *QVTOFXSGMLReader::nameAt(qsizetype from, qsizetype *end)
{
    qsizetype i = from;
    if (i >= m_text.size() || !isNameStart(m_text[i].unicode()))
        return nullptr;
    while (i < m_text.size() && isNameCharacter(m_text[i].unicode()))
        ++i;
    if (i - from > kMaximumNameLength)
        return nullptr;
    *end = i;
    const QStringView view = m_text.mid(from, i - from);
    auto found = m_names.find(view);
    if (found == m_names.end())
        found = m_names.emplace(view, Name{view.toString()}).first;
    return &found->second;
}

bool QVTOFXSGMLReader::blanksOnly(qsizetype from, qsizetype to) const
{
    for (qsizetype i = from; i < to; ++i)
        if (!isBlank(m_text[i].unicode()))
            return false;
    return true;
}

bool QVTOFXSGMLReader::characters(qsizetype from, qsizetype to)
{
    if (from >= to)
        return true;
    if (to - from > kMaximumTextLength)
        return false;
    // What XML refuses first; a text without entities or carriage returns is
    // handed on as it stands.
    bool plain = true;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = m_text[i].unicode();
        if (c >= 0x20 && c < 0xD800 && c != u'&' && c != u']')
            continue;
        if (c == u'\t' || c == u'\n')
            continue;
        if (c == u'\r' || c == u'&') {
            plain = false;
        } else if (c == u']') {
            if (m_text.mid(i, 3) == u"]]>")
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= to || !QChar::isLowSurrogate(m_text[i + 1].unicode()))
                return false;
            ++i;
        } else if (c < 0x20 || QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        } else if (c == 0xFEFF) {
            // The XML path loses a byte-order mark that begins one of the
            // XML parser's pieces of text (Qt's decoding drops it) and keeps
            // the others: no reading can give the same without its pieces.
            return false;
        }
    }
    if (plain) {
        m_events.foundCharacters(m_text.mid(from, to - from));
        return true;
    }
    m_decoded.resize(0);
    qsizetype span = from;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = m_text[i].unicode();
        if (c != u'\r' && c != u'&')
            continue;
        m_decoded.append(m_text.mid(span, i - span));
        if (c == u'\r') {
            // XML reads a carriage return, alone or before a line feed, as one line feed.
            m_decoded.append(QLatin1Char('\n'));
            if (i + 1 < to && m_text[i + 1] == u'\n')
                ++i;
        } else if (qvtOFXStartsEntity(m_text, i + 1)) {
            const qsizetype length = appendEntity(m_text, i + 1, m_decoded);
            if (length < 0)
                return false;
            i += length;
        } else {
            m_decoded.append(QLatin1Char('&'));
        }
        span = i + 1;
    }
    m_decoded.append(m_text.mid(span, to - span));
    m_events.foundCharacters(m_decoded);
    return true;
}

bool QVTOFXSGMLReader::read()
{
    // Every tag first: one the reader does not take sends no event at all,
    // and a name whose last tag is a start tag is a leaf the conversion closes.
    struct Tag
    {
        qsizetype start;
        qsizetype end; // behind its ">"
        Name *name;
        bool isEnd;
    };
    std::vector<Tag> tags;
    tags.reserve(size_t(m_text.size() / 16));
    for (qsizetype at = m_text.indexOf(QLatin1Char('<')); at >= 0; at = m_text.indexOf(QLatin1Char('<'), at + 1)) {
        const bool isEnd = at + 1 < m_text.size() && m_text[at + 1] == u'/';
        qsizetype nameEnd = 0;
        Name *name = nameAt(at + (isEnd ? 2 : 1), &nameEnd);
        if (!name || nameEnd >= m_text.size() || m_text[nameEnd] != u'>')
            return false;
        name->orphan = !isEnd;
        tags.push_back({at, nameEnd + 1, name, isEnd});
    }
    if (tags.empty() || !blanksOnly(0, tags.front().start))
        return false;

    std::vector<const Name *> open;
    bool started = false;
    for (size_t k = 0; k < tags.size(); ++k) {
        const Tag &tag = tags[k];
        qsizetype runFrom = tag.end;
        qsizetype next = k + 1 < tags.size() ? tags[k + 1].start : m_text.size();
        if (tag.isEnd) {
            if (open.empty() || open.back() != tag.name)
                return false;
            open.pop_back();
            m_events.endElement(tag.name->text);
        } else {
            if ((started && open.empty()) || open.size() >= kMaximumDepth)
                return false;
            started = true;
            m_events.startElement(tag.name->text);
            if (!tag.name->orphan) {
                open.push_back(tag.name);
            } else {
                // Closed behind its text, ahead of the line ends that end it.
                qsizetype textEnd = next;
                while (textEnd > runFrom && isLineEnd(m_text[textEnd - 1].unicode()))
                    --textEnd;
                if (!characters(runFrom, textEnd))
                    return false;
                m_events.endElement(tag.name->text);
                if (!(open.empty() ? blanksOnly(textEnd, next) : characters(textEnd, next)))
                    return false;
                runFrom = next;
                // An end tag of its own right behind is not doubled.
                if (k + 1 < tags.size() && tags[k + 1].isEnd && tags[k + 1].name == tag.name) {
                    ++k;
                    runFrom = tags[k].end;
                    next = k + 1 < tags.size() ? tags[k + 1].start : m_text.size();
                }
            }
        }
        // The rest of the text up to the next tag: the open element's, or
        // outside the root, where only blanks may stand.
        if (!(open.empty() ? blanksOnly(runFrom, next) : characters(runFrom, next)))
            return false;
    }
    return started && open.empty();
}
