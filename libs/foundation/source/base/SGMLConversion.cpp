#include "base/SGMLConversion.h"

#include <algorithm>

namespace {

using mirvo::CharacterSet;

const CharacterSet &whiteSpaceAndLineEnds()
{
    static const CharacterSet set = CharacterSet::whitespacesAndNewlines();
    return set;
}

const CharacterSet &endTagNameCharacters()
{
    static const CharacterSet set = CharacterSet::whitespacesAndNewlines().united(CharacterSet::fromCharacters(u">"));
    return set;
}

const CharacterSet &lineEnds()
{
    static const CharacterSet set = CharacterSet::whitespacesAndNewlines().subtracted(CharacterSet::whitespaces());
    return set;
}

bool isTagNameStart(QStringView name)
{
    static const CharacterSet set = CharacterSet::letters().united(CharacterSet::fromCharacters(u":_"));
    const char16_t unit = name.front().unicode();
    if (QChar::isHighSurrogate(unit) && name.size() > 1 && QChar::isLowSurrogate(name[1].unicode()))
        return set.contains(QChar::surrogateToUcs4(unit, name[1].unicode()));
    return set.contains(unit);
}

// A forward-only reader over the text, optionally skipping a set of
// characters before each token the way a text scanner does.
class Scanner
{
public:
    Scanner(QStringView text, const CharacterSet *skipped) : m_text(text), m_skipped(skipped) {}

    bool atEnd()
    {
        skip();
        return m_pos >= m_text.size();
    }
    qsizetype position() const { return m_pos; }
    QStringView rest() const { return m_text.mid(m_pos); }

    // Consumes `token` when the text continues with it.
    bool scanString(QStringView token)
    {
        skip();
        // Compared in place: the tokens are a character or a short tag, and
        // a statement asks this hundreds of thousands of times.
        if (m_text.size() - m_pos < token.size()
            || !std::equal(token.begin(), token.end(), m_text.begin() + m_pos))
            return false;
        m_pos += token.size();
        return true;
    }

    // Everything up to `token` (or to the end when it does not occur).
    QStringView scanUpToString(QStringView token)
    {
        skip();
        const qsizetype found = token.size() == 1 ? m_text.indexOf(token.front(), m_pos) : m_text.indexOf(token, m_pos);
        const qsizetype end = found < 0 ? m_text.size() : found;
        const QStringView scanned = m_text.mid(m_pos, end - m_pos);
        m_pos = end;
        return scanned;
    }

    // Everything up to the first character of `set` (or to the end).
    QStringView scanUpToCharactersFromSet(const CharacterSet &set)
    {
        skip();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !contains(set, m_pos))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool nextIs(QChar c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

private:
    // Tested per unit: none of the sets used here holds a character outside
    // the BMP, and a lone surrogate is in none of them.
    bool contains(const CharacterSet &set, qsizetype i) const { return set.contains(m_text[i].unicode()); }

    void skip()
    {
        if (!m_skipped)
            return;
        while (m_pos < m_text.size() && contains(*m_skipped, m_pos))
            ++m_pos;
    }

    QStringView m_text;
    const CharacterSet *m_skipped;
    qsizetype m_pos = 0;
};

} // namespace

CharacterSet qvtfXMLStringConvertEndTagNameCharacterSet()
{
    return endTagNameCharacters();
}

QSet<QString> qvtfXMLStringConvertBuildOrphanedTagSet(QStringView receiver)
{
    // Names are kept as views into the text while it is scanned: a statement
    // has tens of thousands of tags and only a few distinct names.
    QSet<QStringView> orphans;
    Scanner scanner(receiver, &whiteSpaceAndLineEnds());
    while (!scanner.atEnd()) {
        scanner.scanUpToString(u"<");
        if (!scanner.scanString(u"<"))
            break;
        bool endTag = scanner.scanString(u"/");
        const QStringView name = scanner.scanUpToCharactersFromSet(endTagNameCharacters());
        if (name.isEmpty())
            continue;
        if (!scanner.nextIs(QLatin1Char('>'))) {
            const QStringView rest = scanner.scanUpToString(u">");
            if (rest.endsWith(QLatin1Char('/')))
                endTag = true;
        } else if (name.endsWith(QLatin1Char('/'))) {
            endTag = true;
        }
        if (endTag)
            orphans.remove(name);
        else if (isTagNameStart(name))
            orphans.insert(name);
    }
    QSet<QString> names;
    names.reserve(orphans.size());
    for (const QStringView name : std::as_const(orphans))
        names.insert(name.toString());
    return names;
}

QString qvtfXMLStringFromSGMLStringByFixingOrphanTags(QStringView receiver, const QSet<QString> &orphans)
{
    QString result;
    result.reserve(receiver.size() * 2);
    // Looked up by views into the text, so no tag name is copied to ask.
    QSet<QStringView> orphanNames;
    orphanNames.reserve(orphans.size());
    for (const QString &name : orphans)
        orphanNames.insert(name);
    QStringView pending;
    QString closing;

    // The end tag goes before the line ends that the result finishes with,
    // so that the element's text stays on its own line.
    const auto closePending = [&](Scanner &scanner) {
        // Refilled in place: clear() would give its buffer back every time.
        closing.resize(0);
        closing.append(u"</").append(pending).append(u'>');
        scanner.scanString(closing);
        qsizetype at = result.size();
        while (at > 0 && lineEnds().contains(result[at - 1].unicode()))
            --at;
        result.insert(at, closing);
        pending = {};
    };

    Scanner scanner(receiver, nullptr);
    while (!scanner.atEnd()) {
        result.append(scanner.scanUpToString(u"<"));
        if (!pending.isEmpty())
            closePending(scanner);
        if (scanner.scanString(u"<")) {
            result.append(QLatin1Char('<'));
            if (scanner.scanString(u"/")) {
                result.append(QLatin1Char('/'));
            } else {
                const QStringView name = scanner.scanUpToCharactersFromSet(endTagNameCharacters());
                result.append(name);
                if (!name.isEmpty() && orphanNames.contains(name))
                    pending = name;
            }
        }
    }
    // A text that stops right after an orphan's name still gets its end tag.
    if (!pending.isEmpty())
        closePending(scanner);
    return result;
}

QString qvtfXMLStringConvertedFromSGMLString(QStringView receiver, mirvo::Error *error)
{
    Q_UNUSED(error);
    return qvtfXMLStringFromSGMLStringByFixingOrphanTags(receiver, qvtfXMLStringConvertBuildOrphanedTagSet(receiver));
}

std::optional<QByteArray> qvtfXMLDataConvertedFromSGMLEncoding(const QByteArray &receiver,
                                                               const mirvo::TextEncoding &encoding,
                                                               mirvo::Error *error)
{
    const std::optional<QString> text = encoding.decode(receiver);
    if (!text)
        return std::nullopt;
    return encoding.encode(qvtfXMLStringConvertedFromSGMLString(*text, error));
}
