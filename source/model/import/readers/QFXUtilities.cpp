/*
 * Reads OFX text, from a string or a file, into transaction dictionaries. beginParsing() turns the
 * SGML into XML and runs a parser that calls back into this object. A start tag picks the field,
 * characters collect in m_value, and storeValue() puts the finished value into the open security
 * or transaction. Completed records move to m_items and m_securities, and after the parse the
 * security list fills in names and amounts. The delegate gets the result before beginParsing()
 * returns.
 */
#include "readers/QFXUtilities.h"

#include "readers/QVTImportDateReader.h"
#include "readers/QVTImportTextReader.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "base/SGMLConversion.h"
#include "base/StringUtilities.h"
#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"

#include <QDateTime>

namespace QFXUtilitiesDetail {

// Joins a transaction to its entry in the security list. It stays in the transaction's dictionary
// after the join.
const QString kUniqueIDKey = QStringLiteral("uniqueID");

// Decides only whether a number is reported as a problem; whether it is stored depends on the
// decimal conversion.
bool textHoldsDigit(QStringView text)
{
    for (QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// Only these elements open a transaction. A field outside them and outside a SECINFO is thrown
// away by storeValue().
bool isTransactionElement(const QString &name)
{
    return name == QLatin1String("STMTTRN") || name == QLatin1String("TRANSFER")
        || name == QLatin1String("REINVEST");
}

// The value of the leading digits after blanks and a sign, 0 without any.
int checkNumberValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        value = value * 10 + text[i].digitValue();
        // Checked after each digit, while the 64-bit value still has room, so a long run of digits
        // gives the nearest int and does not wrap round.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

} // namespace QFXUtilitiesDetail

QFXUtilities::QFXUtilities() : m_timeZone(QTimeZone::systemTimeZone()), m_today(QDate::currentDate()) {}

QFXUtilities::~QFXUtilities() = default;

void QFXUtilities::setQFXString(const QString &text)
{
    // Null stays null, because beginParsing() and isInvestmentOFX() treat "no text was set"
    // differently from a text that is empty.
    m_qfxString = text.isNull() ? QString() : convertCustomEscapes(text);
}

bool QFXUtilities::isInvestmentOFX() const
{
    // The text of a file is there only after beginParsing() has read it; until then the string
    // that was set is searched.
    const QString &text = m_fileText.isNull() ? m_qfxString : m_fileText;
    if (text.isNull()) {
        qCWarning(qvtImportLog) << "Tried to parse nil QFX string to see if it is an investment OFX";
        return false;
    }
    return text.contains(QLatin1String("<INVTRANLIST>"));
}

// Drops all that the last parse produced or left half done, so that one object can parse again.
// The string, the file URL and the delegate are kept.
void QFXUtilities::reset()
{
    m_items.clear();
    m_securities.clear();
    m_problems.clear();
    m_error = mirvo::Error();
    m_transaction.reset();
    m_transactionElement.clear();
    m_transactionOpen = false;
    m_transactionProblems.clear();
    m_security.reset();
    m_securityDepth = 0;
    m_code = Code::None;
    m_value.clear();
}

bool QFXUtilities::beginParsing()
{
    reset();
    QString text = m_qfxString;
    if (!m_fileURL.isEmpty()) {
        QVTImportText read;
        // A file that cannot be read ends the parse here, with m_error set and the delegate not
        // called.
        if (!qvtReadImportTextFile(m_fileURL, &read, &m_error))
            return false;
        m_fileText = convertCustomEscapes(read.text);
        text = m_fileText;
    }
    if (text.isNull()) {
        qCWarning(qvtImportLog) << "Tried to parse nil QFX string";
        // Having no text is not an error: the result is true with no items, and the delegate is
        // not called.
        return true;
    }
    parseText(text);

    // The security list comes last: it names the securities of the
    // transactions read before it.
    if (!m_securities.isEmpty()) {
        for (QVariantMap &item : m_items) {
            const auto security = m_securities.constFind(item.value(QFXUtilitiesDetail::kUniqueIDKey).toString());
            if (security != m_securities.cend() && security->contains(QVTImportKey::securityName))
                item.insert(QVTImportKey::securityName, security->value(QVTImportKey::securityName));
            // Works out an amount only when the transaction has none of its own: 10 units at 25.50
            // give 255. The sign is that of the units. This happens only when the text had a
            // security list.
            if (!item.contains(QVTImportKey::amount) && item.contains(QVTImportKey::numberOfShares)
                && item.contains(QVTImportKey::price)) {
                const mirvo::Decimal shares = item.value(QVTImportKey::numberOfShares).value<mirvo::Decimal>();
                const mirvo::Decimal price = item.value(QVTImportKey::price).value<mirvo::Decimal>();
                // A product beyond the decimal's range leaves the amount missing.
                const mirvo::Decimal amount = shares * price;
                if (!amount.isNaN())
                    item.insert(QVTImportKey::amount, QVariant::fromValue(amount));
            }
        }
    }
    // Called after a parse error too, with the transactions that were whole by then. The return
    // value tells the caller about the error.
    if (m_delegate)
        m_delegate->qfxUtilities(*this, registers());
    return !m_error;
}

void QFXUtilities::parseText(const QString &escapedText)
{
    // The header before the first tag goes; its line ends stay, so that the
    // parser's lines are the file's, unless an XML declaration must come first.
    const qsizetype firstTag = escapedText.indexOf(u'<');
    // A text without a tag leaves no items and no error.
    if (firstTag < 0)
        return;
    const QStringView header = QStringView(escapedText).left(firstTag);
    const QStringView body = QStringView(escapedText).mid(firstTag);
    QString headerLines;
    for (QChar c : header) {
        if (c == u'\n')
            headerLines.append(c);
    }
    m_lineOffset = 0;
    if (body.startsWith(u"<?xml")) {
        m_lineOffset = int(headerLines.size());
        headerLines.clear();
    }
    const QString xml = headerLines + qvtfXMLStringConvertedFromSGMLString(body, nullptr);

    mirvo::XMLParser parser(xml.toUtf8());
    parser.setDelegate(this);
    // parseErrorOccurred() may have kept an error already during the parse; that first one stays.
    if (!parser.parse() && !m_error)
        m_error = parser.parserError();
    if (m_error) {
        qCWarning(qvtImportLog).noquote() << "Error occurred:" << m_error.localizedDescription();
        // Only transactions whose element ended are whole.
        if (m_transactionOpen)
            m_transaction.reset();
        // parserDidEndDocument() does nothing after an error, so the records are finished here. A
        // transaction whose end tag was read waits in m_transaction until the next one starts, and
        // would be lost without this call.
        finishTransaction();
        finishSecurity();
    }
}

QFXUtilities::Code QFXUtilities::codeForElement(const QString &name)
{
    // Several elements share a code, so DTPOSTED and DTTRADE both fill the date, and the later one
    // in a transaction wins. A name not listed gives None, and its text is ignored.
    static const QHash<QString, Code> codes{
        {QStringLiteral("DTSTART"), Code::Date},        {QStringLiteral("DTTRADE"), Code::Date},
        {QStringLiteral("DTPOSTED"), Code::Date},       {QStringLiteral("TRNAMT"), Code::Amount},
        {QStringLiteral("TOTAL"), Code::Amount},        {QStringLiteral("UNITS"), Code::Shares},
        {QStringLiteral("UNITPRICE"), Code::Price},     {QStringLiteral("NAME"), Code::Payee},
        {QStringLiteral("MEMO"), Code::Memo},           {QStringLiteral("CHECKNUM"), Code::CheckNumber},
        {QStringLiteral("UNIQUEID"), Code::UniqueID},   {QStringLiteral("TICKER"), Code::Symbol},
        {QStringLiteral("SECNAME"), Code::SecurityName},
    };
    return codes.value(name, Code::None);
}

// The problems go over only together with their transaction; those of a transaction that was
// dropped are dropped with it. Without a transaction this just clears the state.
void QFXUtilities::finishTransaction()
{
    if (m_transaction) {
        m_items.append(*m_transaction);
        m_problems.append(m_transactionProblems);
    }
    m_transaction.reset();
    m_transactionProblems.clear();
    m_transactionOpen = false;
}

void QFXUtilities::finishSecurity()
{
    // A security without an ID cannot be joined to a transaction and is not kept. A second one
    // with the same ID replaces the first.
    if (m_security && m_security->contains(QFXUtilitiesDetail::kUniqueIDKey))
        m_securities.insert(m_security->value(QFXUtilitiesDetail::kUniqueIDKey).toString(), *m_security);
    m_security.reset();
}

void QFXUtilities::didStartElement(mirvo::XMLParser &parser, const QString &name, const QMap<QString, QString> &)
{
    // Comes first because a new tag also ends a value whose own end tag has not been seen, and
    // that value belongs to the record still open.
    storeValue();
    if (QFXUtilitiesDetail::isTransactionElement(name)) {
        // This is where the previous transaction normally reaches the list; its end tag has only
        // closed it.
        finishTransaction();
        m_transaction = QVariantMap();
        m_transactionElement = name;
        m_transactionOpen = true;
        return;
    }
    if (name == QLatin1String("SECINFO")) {
        finishSecurity();
        m_security = QVariantMap();
        // Counts SECINFO elements nested in each other, so that fields go on belonging to a
        // security until the outermost one ends.
        ++m_securityDepth;
        return;
    }
    m_code = codeForElement(name);
    if (m_code != Code::None) {
        m_codeElement = name;
        m_value.clear();
        // Taken at the start tag, because by the time the value is stored the parser may have
        // moved on to another line.
        m_valueLine = parser.lineNumber() + m_lineOffset;
    }
}

void QFXUtilities::foundCharacters(mirvo::XMLParser &, const QString &text)
{
    // A parser may deliver one text in several pieces, so they are joined until the value is
    // stored.
    if (m_code != Code::None)
        m_value.append(text);
}

void QFXUtilities::didEndElement(mirvo::XMLParser &, const QString &name)
{
    // The value is stored before the transaction is closed below, since storeValue() accepts
    // fields only while it is open.
    if (m_code != Code::None && name == m_codeElement)
        storeValue();
    if (m_transactionOpen && name == m_transactionElement)
        m_transactionOpen = false;
    if (name == QLatin1String("SECINFO") && m_securityDepth > 0 && --m_securityDepth == 0)
        finishSecurity();
}

void QFXUtilities::parserDidEndDocument(mirvo::XMLParser &)
{
    if (m_error) // what an error left half-read is not whole
        return;
    // The last value has to be written before the records that take it are moved away.
    storeValue();
    finishTransaction();
    finishSecurity();
}

void QFXUtilities::parseErrorOccurred(mirvo::XMLParser &parser, const mirvo::Error &error)
{
    // Only the first error is kept, as later ones may merely follow from it.
    if (!m_error)
        m_error = error.isNull() ? parser.parserError() : error;
}

std::optional<QDateTime> QFXUtilities::dateFromText(const QString &text) const
{
    // Line breaks and spaces go first, so that the length alone tells the form.
    // "20240105120000.000[-5:EST]" is cut to its first 14 characters, which drops the fraction and
    // the zone, and is read in m_timeZone; the 8 characters of "20240105" are read as a date
    // alone.
    QString compact = text;
    compact.remove(u'\n').remove(u'\r').remove(u' ');
    const qsizetype length = compact.size();
    if (length >= 9) {
        const QVTImportDateReader reader(QStringLiteral("%Y%m%d%H%M%S"), QVTImportDateReader::Style::Percent, m_today);
        return reader.dateTime(compact.left(14), m_timeZone);
    }
    if (length == 8) {
        const QVTImportDateReader reader(QStringLiteral("%Y%m%d"), QVTImportDateReader::Style::Percent, m_today);
        return reader.dateTime(compact, m_timeZone);
    }
    // Short dates are not OFX's own; an ISO date is the one form worth trying.
    const QDate date = QDate::fromString(compact, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay(m_timeZone);
}

void QFXUtilities::storeValue()
{
    const Code code = m_code;
    // Cleared before anything else, so that an end tag and the next start tag, which both call
    // this, store a value only once.
    m_code = Code::None;
    if (code == Code::None)
        return;
    const QString text = convertCustomEntities(m_value).trimmed();
    m_value.clear();

    // A security goes ahead of a transaction: while a SECINFO is open, its fields do not reach a
    // transaction that is open as well.
    const bool inSecurity = m_securityDepth > 0 && m_security;
    const bool inTransaction = m_transactionOpen && m_transaction && !inSecurity;
    if (!inSecurity && !inTransaction)
        return;
    QVariantMap &target = inSecurity ? *m_security : *m_transaction;
    // Held with the transaction until finishTransaction() decides whether both are kept.
    const auto noteProblem = [this](const QString &problemCode, const QString &field) {
        m_transactionProblems.append({m_valueLine, problemCode, field});
    };

    switch (code) {
    case Code::Date:
        // Dates and numbers inside a security are not used.
        if (!inTransaction)
            return;
        if (const std::optional<QDateTime> date = dateFromText(text))
            target.insert(QVTImportKey::date, *date);
        else
            noteProblem(QStringLiteral("date"), text);
        return;
    case Code::Amount:
    case Code::Shares:
    case Code::Price: {
        if (!inTransaction)
            return;
        // Units and prices are reported under "amount" too. An empty value is not reported; the
        // field is just absent.
        if (!text.isEmpty() && !QFXUtilitiesDetail::textHoldsDigit(text))
            noteProblem(QStringLiteral("amount"), text);
        // When an element occurs twice and the second value cannot be converted, the first is
        // removed as well, so no outdated number stays behind.
        const QString &key = code == Code::Amount ? QVTImportKey::amount
                           : code == Code::Shares ? QVTImportKey::numberOfShares
                                                  : QVTImportKey::price;
        // A number the decimal cannot hold leaves the field missing.
        if (const std::optional<mirvo::Decimal> number = exactDecimalFromCurrencyString(text))
            target.insert(key, QVariant::fromValue(*number));
        else
            target.remove(key);
        return;
    }
    case Code::CheckNumber:
        // The text becomes a number here, so "0012" is stored as 12.
        target.insert(QVTImportKey::checkNumber, QFXUtilitiesDetail::checkNumberValue(text));
        return;
    case Code::Payee:
        target.insert(QVTImportKey::payee, text);
        return;
    case Code::Memo:
        target.insert(QVTImportKey::memo, text);
        return;
    case Code::UniqueID:
        // Stored alike for transactions and securities, which is what lets beginParsing() match
        // them.
        target.insert(QFXUtilitiesDetail::kUniqueIDKey, text);
        return;
    case Code::Symbol:
        target.insert(QVTImportKey::symbol, text);
        return;
    case Code::SecurityName:
        target.insert(QVTImportKey::securityName, text);
        return;
    case Code::None:
        return;
    }
}

// Builds the list anew from m_items on each call. The single register has neither name nor kind,
// and it is returned even when there are no transactions.
QVariantList QFXUtilities::registers() const
{
    QVariantList transactions;
    transactions.reserve(m_items.size());
    for (const QVariantMap &item : m_items)
        transactions.append(item);
    return {QVariantMap{{QVTImportKey::transactions, transactions}}};
}
