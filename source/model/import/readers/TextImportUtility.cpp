/*
 * Turns tab-separated text into a list of transaction dictionaries, each holding the split lines
 * that follow it. parse() walks the lines, passes over the first non-blank one as the header and
 * gives the rest to parseOneLineString(), which cuts the line into fields, decides from the date
 * fields what kind of line it is, and builds a dictionary by the matching layout. prepare() must
 * have run before any of this, as it compiles the format and the maps into the reader and layouts
 * the other steps use. The fields are views into the line, so its text must outlive them. Lines
 * that cannot be read become problems, and parsing goes on.
 */
#include "readers/TextImportUtility.h"

#include "readers/QVTImportDateReader.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "base/XNSDecimalNumber.h"
#include "primary/QVTAccountModelErrors.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <algorithm>

namespace TextImportUtilityDetail {

// Empty text counts as blank, which lets lineKind() take an empty date field as the sign of a
// split.
bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool holdsLetter(QStringView text)
{
    for (QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

bool holdsDigit(QStringView text)
{
    for (QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// Day first: "03/04/05" is 3 April, not 4 March.
const QString kDefaultDateFormat = QStringLiteral("%d/%m/%y");

} // namespace TextImportUtilityDetail

TextImportUtility::TextImportUtility(QString contentString)
    : m_contentString(std::move(contentString)),
      m_dateFormat(TextImportUtilityDetail::kDefaultDateFormat),
      m_timeZone(QTimeZone::systemTimeZone()),
      m_today(QDate::currentDate())
{
}

TextImportUtility::~TextImportUtility() = default;

// The keys are field positions counted from zero, written as text; layoutForMap() turns them into
// numbers. Position 2 has no entry, so that field is not stored.
TextImportUtility::PartsParsingMap TextImportUtility::tcfTransactionPartsParsingMap()
{
    return {
        {QStringLiteral("0"), QVTImportKey::date},     {QStringLiteral("1"), QVTImportKey::payee},
        {QStringLiteral("3"), QVTImportKey::category}, {QStringLiteral("4"), QVTImportKey::memo},
        {QStringLiteral("5"), QVTImportKey::transactionTypeName}, {QStringLiteral("6"), QVTImportKey::amount},
    };
}

// A split line has its amount in field 5, where a transaction line has its type name, so each kind
// of line needs a map of its own.
TextImportUtility::PartsParsingMap TextImportUtility::tcfSplitsPartsParsingMap()
{
    return {
        {QStringLiteral("0"), QVTImportKey::date},
        {QStringLiteral("1"), QVTImportKey::payee},
        {QStringLiteral("3"), QVTImportKey::category},
        {QStringLiteral("5"), QVTImportKey::amount},
    };
}

// The keys are the labels as the file writes them and must match exactly; prepare() passes the
// values through qvtLocalizedString. Several labels may lead to one type, as "Chèque" and "Emploi
// service" both do.
TextImportUtility::TypeNamesMap TextImportUtility::tcfTransactionTypeNamesMap()
{
    // "Withdrawl" is the type's name as the type list spells it.
    return {
        {QStringLiteral("Carte bancaire"), QStringLiteral("Charge")},
        {QStringLiteral("Chèque"), QStringLiteral("Check")},
        {QStringLiteral("Espèces"), QStringLiteral("Withdrawal")},
        {QStringLiteral("Prélèvement"), QStringLiteral("POS")},
        {QStringLiteral("Virement"), QStringLiteral("Transfer")},
        {QStringLiteral("Retraits d'espèces"), QStringLiteral("Withdrawl")},
        {QStringLiteral("Emploi service"), QStringLiteral("Check")},
    };
}

QVariantList TextImportUtility::transactions() const
{
    QVariantList list;
    list.reserve(m_transactions.size());
    for (const QVariantMap &transaction : m_transactions)
        list.append(transaction);
    return list;
}

// Null content gives no register at all, while empty content gives one register without
// transactions.
QVariantList TextImportUtility::registers() const
{
    if (m_contentString.isNull())
        return {};
    return {QVariantMap{{QVTImportKey::transactions, transactions()}}};
}

void TextImportUtility::parse()
{
    if (m_contentString.isNull()) {
        qCWarning(qvtImportLog) << "nil content string, can't parse";
    } else {
        prepare();
        const QStringView text(m_contentString);
        const qsizetype size = text.size();
        qsizetype start = 0;
        int lineNumber = 0;
        bool headerSeen = false;
        while (start < size) {
            qsizetype end = start;
            while (end < size && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            // Blank lines and the header are counted too, so the number in a problem is the line's
            // place in the file.
            ++lineNumber;
            const QStringView line = text.mid(start, end - start);
            // Blank lines neither count as the header nor end a transaction.
            if (!TextImportUtilityDetail::isBlank(line)) {
                if (headerSeen)
                    parseOneLineString(line, lineNumber);
                headerSeen = true;
            }
            // Takes "\r\n" as one line end; a lone "\r" or "\n" also ends a line. In "a\r\nb" end
            // moves from 1 to 2 and the next line starts at 3. Without this step the "\n" would
            // count as an extra blank line and shift the line numbers.
            if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
                ++end;
            start = end + 1;
        }
    }
    // Called after a null content string too, then with an empty list, so the delegate hears about
    // every parse.
    if (m_delegate)
        m_delegate->tcfUtilities(*this, registers());
}

// Does its work only while m_prepared is false. Each entry point that reads a line calls it first,
// so it does not matter which of them is used first.
void TextImportUtility::prepare()
{
    if (m_prepared)
        return;
    m_dateReader = std::make_unique<QVTImportDateReader>(m_dateFormat, QVTImportDateReader::Style::Percent, m_today);
    m_transactionLayout = layoutForMap(m_transactionPartsParsingMap);
    m_splitLayout = layoutForMap(m_splitsPartsParsingMap);
    m_datePositions.clear();
    for (const FieldReading &reading : std::as_const(m_transactionLayout.readings)) {
        if (reading.kind == FieldKind::Date)
            m_datePositions.append(reading.position);
    }
    // lineKind() stops at the first position beyond the line's end, which is right only when the
    // positions ascend.
    std::sort(m_datePositions.begin(), m_datePositions.end());
    m_localizedTypeNames.clear();
    for (auto it = m_transactionTypeNamesMap.cbegin(); it != m_transactionTypeNamesMap.cend(); ++it)
        m_localizedTypeNames.append({it.key(), qvtLocalizedString(it.value())});
    // The cached dates belong to the former reader and zone, so they are dropped together with the
    // reader.
    m_dates.clear();
    m_lastDateText = QString();
    m_lastDate.reset();
    m_prepared = true;
}

// Compiles a map into a list of readings and a prototype dictionary that already holds every key
// the layout can fill. Each reading knows its key's place in the prototype, so filling a line's
// dictionary needs no lookup by key.
TextImportUtility::LineLayout TextImportUtility::layoutForMap(const PartsParsingMap &map)
{
    LineLayout layout;
    // The splits come from no field, hence position -1; this reading gives every dictionary an
    // empty list to start with.
    layout.readings.append({-1, QVTImportKey::splits, FieldKind::Splits});
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const int position = it.key().toInt(&ok);
        // Leaves out entries whose position is not a number from zero up or whose key is empty. A
        // field may not claim the splits key either, or text could take the place of the list.
        if (!ok || position < 0 || it.value().isEmpty() || it.value() == QVTImportKey::splits)
            continue;
        const FieldKind kind = it.value() == QVTImportKey::date                  ? FieldKind::Date
                             : it.value() == QVTImportKey::amount                ? FieldKind::Amount
                             : it.value() == QVTImportKey::transactionTypeName ? FieldKind::TypeName
                                                                                 : FieldKind::Text;
        layout.readings.append({position, it.value(), kind});
    }
    // Two positions may name one key: the later field wins, as it did when
    // the fields were stored one after the other.
    std::stable_sort(layout.readings.begin(), layout.readings.end(), [](const FieldReading &a, const FieldReading &b) {
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });
    for (FieldReading &reading : layout.readings) {
        if (!layout.prototype.contains(reading.key))
            layout.prototype.insert(reading.key, QVariant());
        // The readings come in key order, as the map keeps its keys, so a new key lands last and
        // size - 1 is its place. Keys a, b, b get the indexes 0, 1, 1: both readings of b write to
        // the same node.
        reading.keyIndex = layout.prototype.size() - 1;
    }
    return layout;
}

// Fills m_fields with views into the line and overwrites those of the line before. Empty fields
// are kept so that positions stay true: "a", two tabs and "b" give "a", an empty field and "b". A
// line without tabs gives one field.
void TextImportUtility::splitLine(QStringView line)
{
    m_fields.clear();
    const QChar *const begin = line.data();
    const QChar *const end = begin + line.size();
    const QChar *start = begin;
    for (const QChar *c = begin; c != end; ++c) {
        if (*c == u'\t') {
            m_fields.append(QStringView(start, c));
            start = c + 1;
        }
    }
    m_fields.append(QStringView(start, end));
}

std::optional<QDateTime> TextImportUtility::dateFromField(QStringView field)
{
    // The same date field is asked for by lineKind() and again by dictionaryForFields(), and
    // neighbouring lines often share a day, so the last text is tried first. The null test is
    // needed because a null string equals an empty field even before anything has been cached.
    if (!m_lastDateText.isNull() && field == m_lastDateText)
        return m_lastDate;
    const QString text = field.toString();
    auto known = m_dates.constFind(text);
    // Failures are stored as well, so a text that cannot be read is parsed only once.
    if (known == m_dates.cend())
        known = m_dates.insert(text, m_dateReader->dateTime(text, m_timeZone));
    m_lastDateText = text;
    m_lastDate = *known;
    return *known;
}

// A line is a transaction when every date field it reaches can be read. The first one that cannot
// decides between a split and a bad date, and only the latter fills badDate.
TextImportUtility::LineKind TextImportUtility::lineKind(const QList<QStringView> &fields, QString *badDate)
{
    for (const qsizetype position : std::as_const(m_datePositions)) {
        // The remaining positions are higher still. A line too short to reach a date field
        // therefore counts as a transaction.
        if (position >= fields.size())
            break;
        const QStringView field = fields.at(position);
        if (dateFromField(field))
            continue;
        // Tried only after the date reader has refused the field, so a date with a month name is
        // not mistaken for a split. In the default format an empty field or "Loisirs" marks a
        // split, while "32/01/05" holds no letter and is a bad date.
        if (TextImportUtilityDetail::isBlank(field) || TextImportUtilityDetail::holdsLetter(field))
            return LineKind::Split;
        if (badDate)
            *badDate = field.toString();
        return LineKind::BadDate;
    }
    return LineKind::Transaction;
}

// Overwrites m_fields, so views taken from it earlier no longer hold the former line. A line with
// a bad date gives false.
bool TextImportUtility::stringIsSplitLine(QStringView line)
{
    prepare();
    splitLine(line);
    return lineKind(m_fields, nullptr) == LineKind::Split;
}

// Copies the layout's prototype, writes the values straight into its nodes and finally removes the
// keys that got none. A field the line is too short for leaves its key absent. When *bad is set
// the returned dictionary is empty and must not be used.
QVariantMap TextImportUtility::dictionaryForFields(const QList<QStringView> &fields, const LineLayout &layout,
                                                   std::optional<BadField> *bad)
{
    QVariantMap dictionary = layout.prototype;
    // The copy needs nodes of its own before iterators into it are kept, or later writes would
    // concern the prototype shared by all lines.
    dictionary.detach();
    // The nodes in key order, and whether a field gave each its value.
    QVarLengthArray<QVariantMap::iterator, 16> nodes;
    QVarLengthArray<bool, 16> given(layout.prototype.size(), false);
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        nodes.append(it);
    const auto store = [&](const FieldReading &reading, QVariant value) {
        nodes[reading.keyIndex].value() = std::move(value);
        given[reading.keyIndex] = true;
    };
    for (const FieldReading &reading : layout.readings) {
        if (reading.kind == FieldKind::Splits) {
            store(reading, QVariantList());
            continue;
        }
        if (reading.position >= fields.size())
            continue;
        const QStringView field = fields.at(reading.position);
        switch (reading.kind) {
        case FieldKind::Date:
            if (const std::optional<QDateTime> date = dateFromField(field))
                store(reading, *date);
            break;
        case FieldKind::Amount:
            // Text without any digit, such as "abc", cannot be an amount and rejects the whole
            // line. A blank field is not an error here, and text with at least one digit is left
            // to the conversion.
            if (!TextImportUtilityDetail::isBlank(field) && !TextImportUtilityDetail::holdsDigit(field)) {
                *bad = BadField{QStringLiteral("amount"), field.toString()};
                return {};
            }
            // A number the decimal cannot hold leaves the field missing.
            if (const std::optional<mirvo::Decimal> amount = exactDecimalFromCurrencyString(field.toString()))
                store(reading, QVariant::fromValue(*amount));
            break;
        case FieldKind::TypeName: {
            // A handful of labels: compared in place, the field is not copied.
            const auto name = std::find_if(m_localizedTypeNames.cbegin(), m_localizedTypeNames.cend(),
                                           [field](const auto &entry) { return entry.first == field; });
            // An unknown label is no problem to report: the line is kept, only without a type.
            if (name != m_localizedTypeNames.cend())
                store(reading, name->second);
            break;
        }
        case FieldKind::Text:
            store(reading, field.toString());
            break;
        case FieldKind::Splits:
            break;
        }
    }
    // A key whose field gave no value is absent.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        if (!given[i])
            dictionary.erase(nodes[i]);
    }
    return dictionary;
}

// Reads one line into a new transaction, a split of the last transaction, or a problem.
// m_lastTransactionRead carries the outcome of the latest transaction line over to the split lines
// that follow.
void TextImportUtility::parseOneLineString(QStringView line, int lineNumber)
{
    prepare();
    splitLine(line);
    const QList<QStringView> &fields = m_fields;
    QString badDate;
    const LineKind kind = lineKind(fields, &badDate);
    if (kind == LineKind::BadDate) {
        m_problems.append({lineNumber, QStringLiteral("date"), badDate});
        m_lastTransactionRead = false;
        return;
    }
    const bool split = kind == LineKind::Split;
    // The flag matters even when transactions exist: after a good transaction and then one with a
    // bad date, a split belongs to the second and would otherwise be added to the first.
    if (split && (m_transactions.isEmpty() || !m_lastTransactionRead)) {
        m_problems.append({lineNumber, QStringLiteral("orphan"), line.toString()});
        return;
    }

    std::optional<BadField> bad;
    // bad is filled only for a field that spoils the line. In a split that loses just this split;
    // the transaction stays open for the next ones.
    QVariantMap dictionary = dictionaryForFields(fields, split ? m_splitLayout : m_transactionLayout, &bad);
    if (bad) {
        m_problems.append({lineNumber, bad->code, bad->text});
        // A transaction that was not read takes its splits with it.
        if (!split)
            m_lastTransactionRead = false;
        return;
    }
    if (split) {
        QVariantMap &transaction = m_transactions.last();
        // value() returns a copy of the list, so the longer list has to be put back under its key.
        QVariantList splits = transaction.value(QVTImportKey::splits).toList();
        splits.append(dictionary);
        transaction.insert(QVTImportKey::splits, splits);
    } else {
        m_transactions.append(std::move(dictionary));
        // Set only once the transaction is in the list, since splits are added to the last entry
        // there.
        m_lastTransactionRead = true;
    }
}
