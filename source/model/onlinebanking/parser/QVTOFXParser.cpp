/*
 * Turns the bytes of an OFX answer into nested dictionaries of accounts, securities, transactions
 * and balances. setOFXData decodes the bytes and drops what stands before the first tag; parse
 * then reads the markup directly as SGML or, failing that, converts it for the XML parser. Both
 * ways drive the same Reader, whose current storage node decides where an element's text goes. At
 * the end of the document, investment items get the names of their securities and their unit
 * prices are recalculated. Nodes are shared between the lists, so a change to one shows wherever
 * it is filed.
 */
#include "parser/QVTOFXParser.h"
#include "parser/QVTOFXSGMLReader.h"

#include "QVTOFXLogging.h"

#include "base/SGMLConversion.h"
#include "base/XNSDecimalNumber.h"
#include "readers/QVTImportTextReader.h"
#include "xml/XMLParser.h"

#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>

#include <cctype>

using mirvo::Decimal;
using mirvo::TextEncoding;

namespace ofx_parser_detail {

const QString kACCTID = QStringLiteral("ACCTID");
const QString kBANKID = QStringLiteral("BANKID");
const QString kRedacted = QStringLiteral("REDACTED");

// The text of OFX bytes, as every import reader reads files: a byte-order
// mark, UTF-16 or valid UTF-8 first. Single-byte text is read in the
// caller's encoding (a file import's), else in the set the OFX header
// declares ("CHARSET:1252", which nearly every server sends), else in the
// shared reader's best guess between Windows-1252 and Mac Roman.
QString decodedOFXText(const QByteArray &bytes, const std::optional<TextEncoding> &encoding)
{
    if (QUtf8StringView(bytes).isValidUtf8() && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"))
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    QVTImportText guessed = qvtImportTextFromData(bytes);
    if (guessed.encoding.startsWith(QLatin1String("UTF-")))
        return guessed.text;
    qCDebug(qvtOFXLog) << "error getting ofx string. error is: the bytes are not UTF-8";
    if (encoding)
        if (const auto text = encoding->decode(bytes))
            return *text;
    static const QRegularExpression charset(QStringLiteral("CHARSET:\\s*([\\w-]+)"));
    // Only the bytes before the first tag, at most 1024, are searched, so a "CHARSET:" inside a
    // transaction's text is not taken for the header.
    const qsizetype markup = bytes.indexOf('<');
    const QString header = QString::fromLatin1(bytes.left(markup < 0 ? qsizetype(1024) : qMin<qsizetype>(markup, 1024)));
    if (const auto match = charset.match(header); match.hasMatch()) {
        const QString declared = match.captured(1);
        // "1252" is looked up as "windows-1252", while a name such as "ISO-8859-1" is passed on
        // unchanged. When the name is unknown or the decoding fails, the guess below is returned.
        const QString name = declared.startsWith(QLatin1String("125")) ? QStringLiteral("windows-") + declared : declared;
        if (const auto declaredEncoding = TextEncoding::fromName(name))
            if (const auto text = declaredEncoding->decode(bytes))
                return *text;
    }
    return guessed.text;
}

// "AT&T" in SGML is not markup: an ampersand that starts none of XML's
// entities or a character reference is made one, so the XML reader keeps
// the text (and everything after it).
QString escapingStrayAmpersands(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result;
    result.reserve(text.size() + 64);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0; at = text.indexOf(QLatin1Char('&'), at + 1)) {
        // The copied piece includes the ampersand itself, so only "amp;" has to follow: "AT&T"
        // becomes "AT&" + "amp;" + "T", while an entity such as "&lt;" is copied as it stands.
        result += QStringView(text).mid(from, at + 1 - from);
        from = at + 1;
        if (!qvtOFXStartsEntity(text, at + 1))
            result += QLatin1String("amp;");
    }
    result += QStringView(text).mid(from);
    return result;
}

// The XML declaration names an encoding the bytes no longer have: they are
// UTF-8 from here on.
QString withoutXMLDeclaration(const QString &text)
{
    if (!text.startsWith(QLatin1String("<?xml")))
        return text;
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    // A declaration without its end leaves the text as it was.
    return end < 0 ? text : text.mid(end + 2);
}

// Missing also when the text holds a number the decimal cannot hold.
std::optional<Decimal> decimalValue(const QVariantMap &values, const QString &key)
{
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return std::nullopt;
    return exactDecimalFromCurrencyString(found->toString());
}

std::optional<Decimal> absoluteDecimalValue(const QVariantMap &values, const QString &key)
{
    const std::optional<Decimal> value = decimalValue(values, key);
    return value ? std::optional<Decimal>(value->abs()) : std::nullopt;
}

// Walks maps and lists to any depth and replaces whatever stands under the two account keys. It
// works on copies, so the parsed result keeps its real numbers.
QVariant redacted(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key() == kACCTID || it.key() == kBANKID)
                *it = kRedacted;
            else
                *it = redacted(*it);
        }
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = redacted(element);
        return list;
    }
    return value;
}

// Takes as many ASCII digits as it can, up to the maximum, and moves the position on even when it
// then reports failure. Callers ask for at most four digits, which keeps the sum far inside an
// int.
bool readDigits(QStringView text, qsizetype *at, int minimum, int maximum, int *value)
{
    int digits = 0;
    int result = 0;
    while (*at < text.size() && digits < maximum && text[*at].isDigit() && text[*at].unicode() < 128) {
        result = result * 10 + (text[*at].unicode() - u'0');
        ++*at;
        ++digits;
    }
    *value = result;
    return digits >= minimum;
}

// "%Y%m%d%H%M%S" or "%Y%m%d" read exactly: every field, nothing left over.
std::optional<QDateTime> readOFXDate(QStringView text, bool withTime, const QTimeZone &zone)
{
    qsizetype at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Fields are read greedily from left to right: "20240105" gives 2024, 1 and 5.
    if (!readDigits(text, &at, 4, 4, &year) || !readDigits(text, &at, 1, 2, &month) || !readDigits(text, &at, 1, 2, &day))
        return std::nullopt;
    if (withTime
        && (!readDigits(text, &at, 1, 2, &hour) || !readDigits(text, &at, 1, 2, &minute)
            || !readDigits(text, &at, 1, 2, &second)))
        return std::nullopt;
    if (at != text.size())
        return std::nullopt;
    // Digits alone do not make a date: "20240230" passes the reading above and is rejected here.
    // Without a time the fields are still 0, which gives midnight.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, zone);
}

} // namespace ofx_parser_detail

using namespace ofx_parser_detail;

// The result is a snapshot, so later changes to the node do not reach it. A list replaces a plain
// value of the same name, because the lists are inserted last.
QVariantMap QVTOFXNode::toVariantMap() const
{
    QVariantMap map = values;
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        QVariantList list;
        list.reserve(it->size());
        for (const QVTOFXNodeRef &node : *it)
            list.append(node->toVariantMap());
        map.insert(it.key(), list);
    }
    return map;
}

// The delegate of the XML parser and of the direct SGML reading alike: files
// each element's text in the storage dictionary that is current when it comes.
class QVTOFXParser::Reader : public mirvo::XMLParserDelegate, public QVTOFXSGMLEvents
{
public:
    explicit Reader(QVTOFXParser &parser) : m_parser(parser) {}

    bool sawElement() const { return m_sawElement; }
    bool ended() const { return m_ended; }

    void parserDidStartDocument(mirvo::XMLParser &) override { startDocument(); }
    void didStartElement(mirvo::XMLParser &, const QString &name, const QMap<QString, QString> &) override
    {
        startElement(name);
    }
    void foundCharacters(mirvo::XMLParser &, const QString &text) override { m_pending += text; }
    void didEndElement(mirvo::XMLParser &, const QString &name) override { endElement(name); }
    void parserDidEndDocument(mirvo::XMLParser &) override { finish(); }

    // Drops the result of an earlier reading; readDirectly keeps its own copy of the map in case
    // it has to give up.
    void startDocument() { m_parser.m_parsed.clear(); }

    void startElement(const QString &name) override
    {
        // The pending text still belongs to the element named in m_current, which in SGML may have
        // no end tag, so it is filed before name and storage change.
        flush();
        m_sawElement = true;
        // The XML parser hands each name as one shared copy, so one copy
        // keys every dictionary: a statement repeats a dozen names ten
        // thousand times.
        m_current = name;
        m_storedInThisElement = false;
        // Must run before m_previousStart is replaced: for INVTRAN it looks at the element opened
        // just before, such as INVBUY.
        startStorage(name);
        m_previousStart = name;
    }

    void foundCharacters(QStringView text) override { m_pending.append(text); }

    void endElement(const QString &name) override
    {
        flush();
        // Texts after the transaction list would otherwise land in its last transaction. They are
        // discarded until a start tag selects a storage again.
        if (name == QLatin1String("INVTRANLIST"))
            m_storage = nullptr;
    }

    void finish()
    {
        // documentDidEnd must run only once per reading, since it adds the fees to the commission:
        // 5 and 2 give 7, and a second run would make it 9.
        if (m_ended)
            return;
        flush();
        m_ended = true;
        m_parser.documentDidEnd();
    }

private:
    // A new item appended to a list of the result becomes the storage.
    const QVTOFXNodeRef &startItem(const QString &infoKey, const QString &listKey)
    {
        QList<QVTOFXNodeRef> &items = m_parser.list(infoKey, listKey);
        items.append(std::make_shared<QVTOFXNode>());
        // The raw pointer stays good while the list grows, because the list holds shared pointers
        // and the node itself does not move.
        m_storage = items.last().get();
        return items.last();
    }

    // With transactions going into accounts, an item is also filed under
    // the last account read; before any account it goes nowhere else.
    void fileUnderLastAccount(const QString &listKey, const QVTOFXNodeRef &item)
    {
        if (!m_parser.m_putTransactionsIntoAccounts)
            return;
        const QList<QVTOFXNodeRef> &accounts = m_parser.list(QVTOFXAccountsInfo, QVTOFXAccounts);
        // The account receives the same node and not a copy, so texts read later and the key
        // mapping's conversions appear in both places.
        if (!accounts.isEmpty())
            accounts.last()->lists[listKey].append(item);
    }

    // What an element's start does to the storage, looked up once per
    // element instead of compared name by name.
    enum class Start {
        // For a name not in the table the storage stays as it is. That is how the UNIQUEID inside
        // a nested SECID reaches the security or transaction around it.
        Nothing,
        SignOn,
        AccountsInfo,
        AccountInfo,
        AccountFrom,
        NoStorage,
        SecuritiesInfo,
        Security,
        InvestmentTransactionsInfo,
        Position,
        InvestmentTransaction,
        BankTransactionsInfo,
        InvestmentBalance,
        BankTransaction,
        LedgerBalance,
        AvailableBalance,
    };

    static Start startOf(const QString &name)
    {
        static const QHash<QString, Start> starts = {
            {QStringLiteral("SIGNONMSGSRSV1"), Start::SignOn},
            {QStringLiteral("ACCTINFOTRNRS"), Start::AccountsInfo},
            {QStringLiteral("BANKACCTINFO"), Start::AccountInfo},
            {QStringLiteral("CCACCTINFO"), Start::AccountInfo},
            {QStringLiteral("INVACCTINFO"), Start::AccountInfo},
            {QStringLiteral("BANKACCTFROM"), Start::AccountFrom},
            {QStringLiteral("CCACCTFROM"), Start::AccountFrom},
            {QStringLiteral("INVACCTFROM"), Start::AccountFrom},
            {QStringLiteral("ODPACT"), Start::NoStorage},
            {QStringLiteral("BPACCTINFO"), Start::NoStorage},
            {QStringLiteral("SECLISTMSGSRSV1"), Start::SecuritiesInfo},
            {QStringLiteral("SECINFO"), Start::Security},
            {QStringLiteral("INVSTMTTRNRS"), Start::InvestmentTransactionsInfo},
            {QStringLiteral("INVPOSLIST"), Start::InvestmentTransactionsInfo},
            {QStringLiteral("INVPOS"), Start::Position},
            {QStringLiteral("INVTRAN"), Start::InvestmentTransaction},
            {QStringLiteral("BANKTRANLIST"), Start::BankTransactionsInfo},
            {QStringLiteral("INVBAL"), Start::InvestmentBalance},
            {QStringLiteral("STMTTRN"), Start::BankTransaction},
            {QStringLiteral("LEDGERBAL"), Start::LedgerBalance},
            {QStringLiteral("AVAILBAL"), Start::AvailableBalance},
        };
        // Names are compared exactly, so only the capital spellings above select a storage.
        return starts.value(name, Start::Nothing);
    }

    void startStorage(const QString &name)
    {
        switch (startOf(name)) {
        case Start::Nothing:
            break;
        case Start::SignOn:
            m_storage = m_parser.info(QVTOFXSignOnInfo).get();
            break;
        case Start::AccountsInfo:
            m_storage = m_parser.info(QVTOFXAccountsInfo).get();
            break;
        case Start::AccountInfo:
            startItem(QVTOFXAccountsInfo, QVTOFXAccounts);
            break;
        case Start::AccountFrom:
            // Without this setting the account's fields go into whatever storage is current, and
            // no account is added from a statement.
            if (m_parser.m_putTransactionsIntoAccounts)
                startItem(QVTOFXAccountsInfo, QVTOFXAccounts);
            break;
        case Start::NoStorage:
            // The texts that follow are dropped until another start tag selects a storage.
            m_storage = nullptr;
            break;
        case Start::SecuritiesInfo:
            m_storage = m_parser.info(QVTOFXSecuritiesInfo).get();
            break;
        case Start::Security:
            startItem(QVTOFXSecuritiesInfo, QVTOFXSecurities);
            break;
        case Start::InvestmentTransactionsInfo:
            m_storage = m_parser.info(QVTOFXInvestmentTransactionsInfo).get();
            break;
        case Start::Position:
            fileUnderLastAccount(QVTOFXAccountPositions,
                                 startItem(QVTOFXInvestmentTransactionsInfo, QVTOFXInvestmentPositions));
            break;
        case Start::InvestmentTransaction:
            // startItem also makes the new transaction the storage, which the inserts below rely
            // on.
            fileUnderLastAccount(QVTOFXTransactions, startItem(QVTOFXInvestmentTransactionsInfo, QVTOFXTransactions));
            if (m_previousStart == QLatin1String("REINVEST"))
                m_storage->values.insert(QStringLiteral("OFXReinvestment"), true);
            // An enclosing element outside these four groups leaves transactionTypeName unset.
            if (aggregateBuyKeys().contains(m_previousStart))
                m_storage->values.insert(QStringLiteral("transactionTypeName"), QStringLiteral("Buy"));
            else if (aggregateSellKeys().contains(m_previousStart))
                m_storage->values.insert(QStringLiteral("transactionTypeName"), QStringLiteral("Sell"));
            else if (aggregateSplitKeys().contains(m_previousStart))
                m_storage->values.insert(QStringLiteral("transactionTypeName"), QStringLiteral("Split"));
            else if (aggregateReturnOfCapitalKeys().contains(m_previousStart))
                m_storage->values.insert(QStringLiteral("transactionTypeName"), QStringLiteral("Cap. Distribution"));
            break;
        case Start::BankTransactionsInfo:
            m_storage = m_parser.info(QVTOFXBankTransactionsInfo).get();
            break;
        case Start::InvestmentBalance:
            m_storage = m_parser.info(QVTOFXInvestmentBalanceInfo).get();
            break;
        case Start::BankTransaction:
            fileUnderLastAccount(QVTOFXTransactions, startItem(QVTOFXBankTransactionsInfo, QVTOFXTransactions));
            break;
        case Start::LedgerBalance:
            m_storage = m_parser.info(QVTOFXLedgerBalanceInfo).get();
            break;
        case Start::AvailableBalance:
            // Its own storage: the available balance must not overwrite the ledger's.
            m_storage = m_parser.info(QVTOFXAvailableBalanceInfo).get();
            break;
        }
    }

    // One text between two tags, whatever pieces the XML parser cut it into.
    void flush()
    {
        // Called at every start and end tag and at the end of the document, often with nothing
        // pending.
        if (m_pending.isEmpty())
            return;
        if (onlyBreaks(m_pending)) {
            // The line end between two tags: nothing to file, and an own
            // buffer is kept for the next text.
            if (m_pending.isDetached())
                m_pending.resize(0);
            else
                m_pending.clear();
            return;
        }
        QString text = std::move(m_pending);
        // A moved-from string has no promised content, so the buffer is set to empty before the
        // next text is appended.
        m_pending = QString();
        // Moved, so that cleaning it works in place instead of on a copy.
        handleCharacters(std::move(text));
    }

    // Spaces do not count as breaks here; a text of spaces goes on to handleCharacters, which
    // decides whether it belongs to the text before it.
    static bool onlyBreaks(const QString &text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
        });
    }

    // Line ends, tabs and the "^M" marks some servers write are dropped from
    // element texts. Nearly every text ends with a line end; only one with a
    // "^" needs the marks' passes, in their order.
    static void clean(QString &text)
    {
        bool caret = false;
        qsizetype breaks = 0;
        for (const QChar c : std::as_const(text)) {
            if (c == QLatin1Char('^'))
                caret = true;
            else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                ++breaks;
        }
        if (breaks == text.size()) {
            // Only the line end between two tags: nothing is left, and a
            // shared text is not copied to be emptied.
            text.clear();
        } else if (caret) {
            // This pattern is four literal characters: caret, M, a backslash and the letter n. It
            // has to go first, because the plain "^M" pass would leave the backslash and the n
            // behind.
            text.remove(QLatin1String("^M\\n"), Qt::CaseInsensitive);
            text.remove(QLatin1Char('\n'));
            text.remove(QLatin1String("^M"), Qt::CaseInsensitive);
            text.remove(QLatin1Char('\r'));
            text.remove(QLatin1Char('\t'));
        } else if (breaks > 0) {
            text.removeIf([](QChar c) {
                return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
            });
        }
    }

    void handleCharacters(QString text)
    {
        clean(text);
        if (text.isEmpty() || !m_storage)
            return;
        // A text that follows the element's own text (the blanks behind its
        // end tag) belongs to it; a repeated element starts afresh.
        if (m_storedInThisElement && keysToContinuouslyAppend().contains(m_current)) {
            const auto existing = m_storage->values.constFind(m_current);
            if (existing != m_storage->values.constEnd())
                text.prepend(existing->toString());
        }
        // Blanks alone never overwrite a stored value. For a key in the appending list they are
        // already joined to the earlier text here, so "Coffee" followed by " " is stored as
        // "Coffee ". For other keys a second text that is not blank replaces the first.
        if (stringContainsNonBlankCharacters(text)) {
            m_storage->values.insert(m_current, text);
            m_storedInThisElement = true;
        }
    }

    QVTOFXParser &m_parser;
    QString m_current;
    // While startStorage runs, this is the start tag before the current one; afterwards it is the
    // current one.
    QString m_previousStart;
    QString m_pending;
    // Not owned: it points at a node held by m_parsed, and null means that texts are discarded.
    QVTOFXNode *m_storage = nullptr;
    // Reset at each start tag, so a repeated element replaces the old value instead of growing it.
    bool m_storedInThisElement = false;
    bool m_sawElement = false;
    bool m_ended = false;
};

// Dates are read in the system's time zone as it is at construction. The encoding is stored before
// setOFXData runs, which needs it for decoding.
QVTOFXParser::QVTOFXParser(const QByteArray &data, std::optional<TextEncoding> encoding)
    : m_encoding(std::move(encoding))
    , m_zone(QTimeZone::systemTimeZone())
{
    setOFXData(data);
}

QVTOFXParser::~QVTOFXParser() = default;

void QVTOFXParser::setOFXData(const QByteArray &data)
{
    const QString text = decodedOFXText(data, m_encoding);
    const qsizetype start = text.indexOf(QLatin1Char('<'));
    if (start < 0) {
        // The text itself may hold account numbers: only its size is logged.
        qCWarning(qvtOFXLog) << "Didn't get a valid OFX response we got" << data.size() << "bytes without markup";
        // The bytes are kept although no tag was found, so parse does not treat the answer as
        // empty and rawString can still show it.
        m_data = data;
        m_text = text;
        return;
    }
    // The header lines before the first tag are cut off. m_text and m_data hold the same content
    // from here on, m_data as UTF-8.
    m_text = text.mid(start);
    m_data = m_text.toUtf8();
}

QString QVTOFXParser::rawString() const
{
    return m_text;
}

// Only tells an HTML page, such as a server's error page, from other answers: both tags must
// occur, in the same all-lower or all-upper spelling. Anything else passes, an empty text
// included, so this does not say that parse will succeed.
bool QVTOFXParser::isValidOFX() const
{
    const QString text = rawString();
    return !((text.contains(QLatin1String("<html>")) && text.contains(QLatin1String("<head>")))
             || (text.contains(QLatin1String("<HTML>")) && text.contains(QLatin1String("<HEAD>"))));
}

void QVTOFXParser::parse()
{
    // Returns before anything is reset, so an earlier result and its error stay.
    if (m_data.isEmpty()) {
        qCWarning(qvtOFXLog) << "We don't have any data to parse! Set the OFXData first.";
        return;
    }
    m_parseError = mirvo::Error();
    // The direct reading is tried first when allowed; if it gives up, the whole text is read again
    // through the XML path below.
    m_readDirectly = m_directReadingAllowed && readDirectly();
    if (m_readDirectly)
        return;
    const QString text = withoutXMLDeclaration(escapingStrayAmpersands(rawString()));
    const QByteArray xml = qvtfXMLStringConvertedFromSGMLString(text, nullptr).toUtf8();

    mirvo::XMLParser parser(xml);
    Reader reader(*this);
    parser.setDelegate(&reader);
    // An error reported after the document's end does not count, because documentDidEnd has then
    // run on the complete result.
    if (parser.parse() || reader.ended())
        return;
    // Broken off after its first element (cut short, misnested, or a second
    // root where the SGML of a cut answer closed its aggregates at once):
    // what was read stays, but the answer is not whole.
    if (reader.sawElement()) {
        // If not even one element was seen, no error is recorded and m_parseError stays clear.
        m_parseError = parser.parserError();
        qCWarning(qvtOFXLog).noquote() << "Parsing error occured while parsing OFX response.  Error is"
                                       << m_parseError.localizedDescription();
    }
}

bool QVTOFXParser::readDirectly()
{
    // What the reading leaves when it gives up is dropped: the XML path then
    // starts from what was there.
    const QMap<QString, QVTOFXNodeRef> before = m_parsed;
    // XML answers declare themselves and their header: the XML parser's.
    const QStringView markup = m_text.startsWith(QLatin1String("<?xml")) ? QStringView() : QStringView(m_text);
    Reader reader(*this);
    reader.startDocument();
    // An answer with an XML declaration has empty markup here and so goes straight to the XML
    // path.
    if (markup.isEmpty() || !QVTOFXSGMLReader(markup, reader).read()) {
        m_parsed = before;
        return false;
    }
    // Called only after a complete reading, so the final calculations do not run on a result that
    // is about to be dropped.
    reader.finish();
    return true;
}

QVariantMap QVTOFXParser::parsedOFXInfo() const
{
    QVariantMap map;
    for (auto it = m_parsed.constBegin(); it != m_parsed.constEnd(); ++it)
        map.insert(it.key(), it.value()->toVariantMap());
    return map;
}

// Creates the node when it is missing, so merely asking for one adds an empty entry to the result.
// Code that reads must therefore expect empty nodes, as balanceNode does.
QVTOFXNodeRef QVTOFXParser::info(const QString &key)
{
    QVTOFXNodeRef &node = m_parsed[key];
    if (!node)
        node = std::make_shared<QVTOFXNode>();
    return node;
}

// The reference leads into the node itself, so appending to it changes the result; a missing list
// is created empty.
QList<QVTOFXNodeRef> &QVTOFXParser::list(const QString &infoKey, const QString &listKey)
{
    return info(infoKey)->lists[listKey];
}

QVariantList QVTOFXParser::variantList(const QList<QVTOFXNodeRef> &nodes)
{
    QVariantList list;
    list.reserve(nodes.size());
    for (const QVTOFXNodeRef &node : nodes)
        list.append(node->toVariantMap());
    return list;
}

QVTOFXNode *QVTOFXParser::balanceNode() const
{
    // The ledger balance goes first, and the investment balance is used only when the ledger's
    // node is missing or empty. The caller gets a pointer that m_parsed owns.
    for (const QString &key : {QVTOFXLedgerBalanceInfo, QVTOFXInvestmentBalanceInfo}) {
        const QVTOFXNodeRef node = m_parsed.value(key);
        if (node && !node->isEmpty())
            return node.get();
    }
    return nullptr;
}

std::optional<QVariantMap> QVTOFXParser::balanceInfo() const
{
    if (const QVTOFXNode *node = balanceNode())
        return node->toVariantMap();
    return std::nullopt;
}

QVariantMap QVTOFXParser::debugInfo() const
{
    return redacted(parsedOFXInfo()).toMap();
}

void QVTOFXParser::documentDidEnd()
{
    // These are copies of the lists with the same shared nodes inside, so the list calls further
    // down cannot disturb the loops while changes still reach the result.
    const QList<QVTOFXNodeRef> transactions = list(QVTOFXInvestmentTransactionsInfo, QVTOFXTransactions);
    const QList<QVTOFXNodeRef> positions = list(QVTOFXInvestmentTransactionsInfo, QVTOFXInvestmentPositions);
    if (!transactions.isEmpty())
        associateInvestmentItemsWithSecurities(transactions);
    if (!positions.isEmpty())
        associateInvestmentItemsWithSecurities(positions);
    checkInvestmentTransactionCalculations();
}

void QVTOFXParser::associateInvestmentItemsWithSecurities(const QList<QVTOFXNodeRef> &items)
{
    static const QString uniqueID = QStringLiteral("UNIQUEID");
    static const QString ticker = QStringLiteral("TICKER");
    static const QString name = QStringLiteral("SECNAME");
    // Keeps every security with an ID, in the order read, because an answer may list the same one
    // twice.
    QHash<QString, QList<QVTOFXNode *>> securitiesByID;
    for (const QVTOFXNodeRef &security : list(QVTOFXSecuritiesInfo, QVTOFXSecurities))
        if (security->values.contains(uniqueID))
            securitiesByID[security->values.value(uniqueID).toString()].append(security.get());
    for (const QVTOFXNodeRef &item : items) {
        // An item without an ID matches nothing, and so loses any ticker and name of its own
        // below.
        const QList<QVTOFXNode *> matches = item->values.contains(uniqueID)
            ? securitiesByID.value(item->values.value(uniqueID).toString())
            : QList<QVTOFXNode *>();
        if (matches.size() > 1)
            qCDebug(qvtOFXLog) << "we found more than one security with the same unique id"
                               << item->values.value(uniqueID).toString();
        for (const QString &key : {ticker, name}) {
            // Of several securities with one ID the last one counts. If it lacks the key, the
            // item's own entry is removed, so afterwards both values come from the securities list
            // alone.
            if (!matches.isEmpty() && matches.last()->values.contains(key))
                item->values.insert(key, matches.last()->values.value(key));
            else
                item->values.remove(key);
        }
    }
}

// Works out the price per unit before commission and fees, and then merges the fees into the
// commission. TOTAL -1007, UNITS 10, COMMISSION 5 and FEES 2 give (1007 - 5 - 2) / 10 = 100 as
// UNITPRICE and 7 as COMMISSION.
void QVTOFXParser::checkInvestmentTransactionCalculations()
{
    static const QString totalKey = QStringLiteral("TOTAL");
    static const QString unitsKey = QStringLiteral("UNITS");
    static const QString unitPriceKey = QStringLiteral("UNITPRICE");
    static const QString commissionKey = QStringLiteral("COMMISSION");
    static const QString feesKey = QStringLiteral("FEES");
    for (const QVTOFXNodeRef &item : list(QVTOFXInvestmentTransactionsInfo, QVTOFXTransactions)) {
        QVariantMap &values = item->values;
        const std::optional<Decimal> total = absoluteDecimalValue(values, totalKey);
        const std::optional<Decimal> units = decimalValue(values, unitsKey);
        const std::optional<Decimal> commission = absoluteDecimalValue(values, commissionKey);
        const std::optional<Decimal> fees = absoluteDecimalValue(values, feesKey);
        // Zero or negative units keep the price the answer gave, which also rules out a division
        // by zero.
        if (total && units && *units > Decimal(0)) {
            Decimal net = *total;
            if (commission)
                net -= *commission;
            if (fees)
                net -= *fees;
            // A result beyond the decimal's range is no price.
            const Decimal unitPrice = net.abs() / *units;
            if (!unitPrice.isNaN())
                values.insert(unitPriceKey, unitPrice.toString());
        }
        // Must follow the price calculation, which subtracts the two amounts separately. FEES
        // itself stays in the item.
        if (commission && fees && !(*commission + *fees).isNaN())
            values.insert(commissionKey, (*commission + *fees).toString());
    }
}

// Chooses the format by length once blanks and line ends are gone. The result is empty when the
// text fits no format or names a day that does not exist.
std::optional<QDateTime> QVTOFXParser::calendarDateFromString(const QString &text, const QTimeZone &zone)
{
    if (text.isNull())
        return std::nullopt;
    QString compact = text;
    compact.remove(QLatin1Char('\n'));
    compact.remove(QLatin1Char('\r'));
    compact.remove(QLatin1Char(' '));
    // Only the first 14 characters count: "20240105120000.000[-5:EST]" is read as 12:00:00 in the
    // given zone, without its fraction and its own offset.
    if (compact.size() > 14)
        return readOFXDate(QStringView(compact).left(14), true, zone);
    // Nine to 14 characters must hold a full time: "20240105123045" gives 12:30:45, while
    // "202401051230" has no seconds and gives no date.
    if (compact.size() >= 9)
        return readOFXDate(compact, true, zone);
    if (compact.size() == 8)
        return readOFXDate(compact, false, zone);
    // Short free text ("1/5/24") as the user would write a date.
    const QDate date = QLocale().toDate(compact, QLocale::ShortFormat);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), zone);
}

// Only the plain space counts as blank. Tabs and line ends are already removed by clean when
// handleCharacters asks, and an empty text gives false.
bool QVTOFXParser::stringContainsNonBlankCharacters(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return true;
    return false;
}

const QStringList &QVTOFXParser::keysToContinuouslyAppend()
{
    // For these elements a text arriving behind the stored one is appended to it, within a single
    // occurrence of the element.
    static const QStringList keys{"NAME",     "MEMO",   "TRNAMT", "DTPOSTED",  "TRNTYPE", "CHECKNUM",
                                  "SECNAME",  "TOTAL",  "UNITPRICE", "UNITS",  "SELLTYPE"};
    return keys;
}

const QStringList &QVTOFXParser::aggregateBuyKeys()
{
    // Compared with the element opened directly before INVTRAN: in BUYSTOCK, INVBUY, INVTRAN that
    // is INVBUY, so the outer name would not match here.
    static const QStringList keys{"INVBUY"};
    return keys;
}

const QStringList &QVTOFXParser::aggregateSellKeys()
{
    static const QStringList keys{"INVSELL"};
    return keys;
}

const QStringList &QVTOFXParser::aggregateSplitKeys()
{
    static const QStringList keys{"SPLIT"};
    return keys;
}

const QStringList &QVTOFXParser::aggregateReturnOfCapitalKeys()
{
    static const QStringList keys{"RETOFCAP"};
    return keys;
}
