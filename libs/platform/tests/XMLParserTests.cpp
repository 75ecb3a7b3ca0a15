/*
 * Runs the XML parser over documents held in memory and checks the calls it makes to its delegate.
 * Most tests pass a RecordingDelegate to setDelegate() before parse() and compare the lines it
 * gathered once parse() has returned. The output of tidiedXMLData() is judged the same way, by
 * parsing it again.
 */
#include "xml/XMLParser.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace mirvo;

namespace {

// Writes every event as one line, so a test compares a whole walk at once;
// the pieces of one text are joined into one line, and counted.
class RecordingDelegate : public XMLParserDelegate
{
public:
    QStringList events;
    // Empty by default, which matches no element name, so the walk then runs to its end.
    QString abortAtElement;
    int textPieces = 0;

    void parserDidStartDocument(XMLParser &) override { events << QStringLiteral("start"); }
    void parserDidEndDocument(XMLParser &) override { events << QStringLiteral("end"); }
    void didStartElement(XMLParser &parser, const QString &name, const QMap<QString, QString> &attributes) override
    {
        QString line = QLatin1Char('<') + name;
        // A QMap iterates in key order, so attributes are listed sorted by name, not as the
        // document has them.
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            line += QStringLiteral(" %1=%2").arg(it.key(), it.value());
        // Recorded before the abort, so the element that stops the walk is still the last line.
        events << line;
        if (name == abortAtElement)
            parser.abortParsing();
    }
    void didEndElement(XMLParser &, const QString &name) override { events << QStringLiteral("</") + name; }
    void foundCharacters(XMLParser &, const QString &text) override
    {
        // Counted before any joining or skipping, blank pieces included: "Café ", "&" and " Bar"
        // make three pieces but one line.
        ++textPieces;
        // A last line that opens with a quote is a text still growing, so the piece goes in before
        // its closing quote. Any tag in between ends the text, and the next piece starts a new
        // line.
        if (!events.isEmpty() && events.last().startsWith(QLatin1Char('"')) && events.last().size() > 1) {
            events.last().insert(events.last().size() - 1, text);
            return;
        }
        // Only a blank piece that would begin a text is dropped, such as the line break between
        // two tags; within a text, blanks are kept.
        if (!text.trimmed().isEmpty())
            events << QStringLiteral("\"%1\"").arg(text);
    }
    void parseErrorOccurred(XMLParser &parser, const Error &error) override
    {
        events << QStringLiteral("error@%1").arg(parser.lineNumber());
        Q_UNUSED(error);
    }
};

} // namespace

TEST(XMLParserTests, WalksElementsAttributesAndTextInDocumentOrder)
{
    XMLParser parser(QByteArrayLiteral("<?xml version=\"1.0\"?>\n<OFX a=\"1\"><NAME>Caf\xC3\xA9 &amp; Bar</NAME><x:E xmlns:x=\"u\"/></OFX>"));
    RecordingDelegate delegate;
    parser.setDelegate(&delegate);
    ASSERT_TRUE(parser.parse());
    // The prefixed name comes through as written, its xmlns declaration is not among the
    // attributes, and the empty element gives both a start and an end.
    EXPECT_EQ(delegate.events, (QStringList{"start", "<OFX a=1", "<NAME", "\"Café & Bar\"", "</NAME", "<x:E", "</x:E",
                                            "</OFX", "end"}));
    // The entity at least arrives as a piece of its own, as callers must expect.
    EXPECT_GE(delegate.textPieces, 3);
    EXPECT_TRUE(parser.parserError().isNull());
}

TEST(XMLParserTests, TextsOfOneCharacterArriveIntact)
{
    // One-character ASCII texts are handed out as shared copies; the others as read.
    XMLParser parser(QByteArrayLiteral("<r><a>x</a><b>\xC3\xA9</b><c>&lt;</c><d>7</d><e>\x7F</e></r>"));
    RecordingDelegate delegate;
    parser.setDelegate(&delegate);
    ASSERT_TRUE(parser.parse());
    // The é is two bytes in UTF-8 but one character, the "<" comes from an entity, and 0x7F is the
    // last ASCII code.
    EXPECT_EQ(delegate.events, (QStringList{"start", "<r", "<a", "\"x\"", "</a", "<b", "\"\u00E9\"", "</b", "<c", "\"<\"",
                                            "</c", "<d", "\"7\"", "</d", "<e", QStringLiteral("\"\x7F\""), "</e", "</r",
                                            "end"}));
}

TEST(XMLParserTests, MalformedMarkupStopsAtTheErrorWithItsLine)
{
    // On the third line </A> arrives while C is still open. The <D/> on the fourth would show up
    // in the events if the walk went on.
    XMLParser parser(QByteArrayLiteral("<A>\n<B>one</B>\n<C>two</A>\n<D/>"));
    RecordingDelegate delegate;
    parser.setDelegate(&delegate);
    EXPECT_FALSE(parser.parse());
    const Error error = parser.parserError();
    EXPECT_EQ(error.domain(), QString::fromLatin1(kXMLParserErrorDomain));
    EXPECT_NE(error.code(), 0);
    EXPECT_EQ(parser.lineNumber(), 3);
    EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("Line 3:"))) << error.localizedDescription().toStdString();
    // What came before the error was reported; nothing after it, not even the end.
    EXPECT_EQ(delegate.events, (QStringList{"start", "<A", "<B", "\"one\"", "</B", "<C", "\"two\"", "error@3"}));
}

TEST(XMLParserTests, AbortFromACallbackStopsEverything)
{
    XMLParser parser(QByteArrayLiteral("<A><B/><C/><D/></A>"));
    RecordingDelegate delegate;
    delegate.abortAtElement = QStringLiteral("C");
    parser.setDelegate(&delegate);
    EXPECT_FALSE(parser.parse());
    // There is no "</C" and no "end", and no "error@" line either: an abort makes parse() return
    // false without a call to parseErrorOccurred().
    EXPECT_EQ(delegate.events, (QStringList{"start", "<A", "<B", "</B", "<C"}));
}

TEST(XMLParserTests, ExternalEntitiesAreNeverLoaded)
{
    const QByteArray document = QByteArrayLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE A [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n<A>&secret;</A>");
    XMLParser parser(document);
    RecordingDelegate delegate;
    parser.setDelegate(&delegate);
    // The result is left unchecked, as the test asks only that no text event came out of the
    // entity, whether or not the parse succeeds.
    parser.parse();
    for (const QString &event : delegate.events)
        EXPECT_FALSE(event.startsWith(QLatin1Char('"'))) << event.toStdString();
}

TEST(XMLParserTests, LongTextsArriveInPiecesThatJoinUp)
{
    const QByteArray text(200 * 1024, 'x');
    XMLParser parser(QByteArrayLiteral("<A>") + text + QByteArrayLiteral("</A>"));
    struct Joiner : XMLParserDelegate {
        QString text;
        void foundCharacters(XMLParser &, const QString &piece) override { text += piece; }
    } joiner;
    parser.setDelegate(&joiner);
    ASSERT_TRUE(parser.parse());
    // The text is plain ASCII, so its 204800 bytes must join up to as many characters.
    EXPECT_EQ(joiner.text.size(), text.size());
}

TEST(XMLParserTests, TidyingClosesWhatWasLeftOpen)
{
    // The first prov leaves name and guid open, and the second prov is itself never closed before
    // </list>.
    const auto tidied = tidiedXMLData(QByteArrayLiteral("<list><prov><name>A &amp; B<guid>1</prov><prov><name>C</name></list>"));
    ASSERT_TRUE(tidied.has_value());
    // The tidied bytes parse cleanly and keep every text.
    XMLParser parser(*tidied);
    RecordingDelegate delegate;
    parser.setDelegate(&delegate);
    ASSERT_TRUE(parser.parse()) << tidied->toStdString();
    // The "1" stands as a line of its own only if the guid tag survived between it and "A & B".
    EXPECT_TRUE(delegate.events.contains(QStringLiteral("\"1\"")));
    EXPECT_TRUE(delegate.events.contains(QStringLiteral("\"C\"")));
    EXPECT_EQ(delegate.events.count(QStringLiteral("<prov")), 2);

    Error error;
    EXPECT_FALSE(tidiedXMLData(QByteArrayLiteral("no markup at all"), &error).has_value());
    EXPECT_FALSE(error.isNull());
}
