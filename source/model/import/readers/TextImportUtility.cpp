#include "readers/TextImportUtility.h"

#include "readers/QVTImportDateReader.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "base/XNSDecimalNumber.h"
#include "primary/QVTAccountModelErrors.h"

#include <QDateTime>

namespace TextImportUtilityDetail {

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

QList<QStringView> fieldsOfLine(QStringView line)
{
    QList<QStringView> fields;
    fields.reserve(8);
    for (QStringView field : line.tokenize(u'\t'))
        fields.append(field);
    return fields;
}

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

TextImportUtility::PartsParsingMap TextImportUtility::tcfTransactionPartsParsingMap()
{
    return {
        {QStringLiteral("0"), QVTImportKey::date},     {QStringLiteral("1"), QVTImportKey::payee},
        {QStringLiteral("3"), QVTImportKey::category}, {QStringLiteral("4"), QVTImportKey::memo},
        {QStringLiteral("5"), QVTImportKey::transactionTypeName}, {QStringLiteral("6"), QVTImportKey::amount},
    };
}

TextImportUtility::PartsParsingMap TextImportUtility::tcfSplitsPartsParsingMap()
{
    return {
        {QStringLiteral("0"), QVTImportKey::date},
        {QStringLiteral("1"), QVTImportKey::payee},
        {QStringLiteral("3"), QVTImportKey::category},
        {QStringLiteral("5"), QVTImportKey::amount},
    };
}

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
            ++lineNumber;
            const QStringView line = text.mid(start, end - start);
            // Blank lines neither count as the header nor end a transaction.
            if (!TextImportUtilityDetail::isBlank(line)) {
                if (headerSeen)
                    parseOneLineString(line, lineNumber);
                headerSeen = true;
            }
            if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
                ++end;
            start = end + 1;
        }
    }
    if (m_delegate)
        m_delegate->tcfUtilities(*this, registers());
}

void TextImportUtility::prepare()
{
    if (m_prepared)
        return;
    m_dateReader = std::make_unique<QVTImportDateReader>(m_dateFormat, QVTImportDateReader::Style::Percent, m_today);
    m_transactionKeys = keysByPosition(m_transactionPartsParsingMap);
    m_splitKeys = keysByPosition(m_splitsPartsParsingMap);
    m_localizedTypeNames.clear();
    for (auto it = m_transactionTypeNamesMap.cbegin(); it != m_transactionTypeNamesMap.cend(); ++it)
        m_localizedTypeNames.insert(it.key(), qvtLocalizedString(it.value()));
    m_dates.clear();
    m_prepared = true;
}

QList<QString> TextImportUtility::keysByPosition(const PartsParsingMap &map)
{
    QList<QString> keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const int position = it.key().toInt(&ok);
        // Positions beyond any sensible line are not worth a table slot.
        if (!ok || position < 0 || position > 4096)
            continue;
        if (keys.size() <= position)
            keys.resize(position + 1);
        keys[position] = it.value();
    }
    return keys;
}

std::optional<QDateTime> TextImportUtility::dateFromField(QStringView field)
{
    const QString text = field.toString();
    auto known = m_dates.constFind(text);
    if (known == m_dates.cend())
        known = m_dates.insert(text, m_dateReader->dateTime(text, m_timeZone));
    return *known;
}

TextImportUtility::LineKind TextImportUtility::lineKind(const QList<QStringView> &fields, QString *badDate)
{
    for (qsizetype i = 0; i < fields.size() && i < m_transactionKeys.size(); ++i) {
        if (m_transactionKeys.at(i) != QVTImportKey::date || dateFromField(fields.at(i)))
            continue;
        const QStringView field = fields.at(i);
        if (TextImportUtilityDetail::isBlank(field) || TextImportUtilityDetail::holdsLetter(field))
            return LineKind::Split;
        if (badDate)
            *badDate = field.toString();
        return LineKind::BadDate;
    }
    return LineKind::Transaction;
}

bool TextImportUtility::stringIsSplitLine(QStringView line)
{
    prepare();
    return lineKind(TextImportUtilityDetail::fieldsOfLine(line), nullptr) == LineKind::Split;
}

QVariantMap TextImportUtility::dictionaryForFields(const QList<QStringView> &fields, const QList<QString> &keys,
                                                   std::optional<BadField> *bad)
{
    QVariantMap dictionary;
    dictionary.insert(QVTImportKey::splits, QVariantList());
    const qsizetype count = std::min(fields.size(), keys.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString &key = keys.at(i);
        if (key.isEmpty())
            continue;
        const QStringView field = fields.at(i);
        if (key == QVTImportKey::date) {
            if (const std::optional<QDateTime> date = dateFromField(field))
                dictionary.insert(key, *date);
        } else if (key == QVTImportKey::amount) {
            if (!TextImportUtilityDetail::isBlank(field) && !TextImportUtilityDetail::holdsDigit(field)) {
                *bad = BadField{QStringLiteral("amount"), field.toString()};
                return {};
            }
            dictionary.insert(key, QVariant::fromValue(decimalNumberFromCurrencyString(field.toString())));
        } else if (key == QVTImportKey::transactionTypeName) {
            const auto name = m_localizedTypeNames.constFind(field.toString());
            if (name != m_localizedTypeNames.cend())
                dictionary.insert(key, *name);
        } else {
            dictionary.insert(key, field.toString());
        }
    }
    return dictionary;
}

void TextImportUtility::parseOneLineString(QStringView line, int lineNumber)
{
    prepare();
    const QList<QStringView> fields = TextImportUtilityDetail::fieldsOfLine(line);
    QString badDate;
    const LineKind kind = lineKind(fields, &badDate);
    if (kind == LineKind::BadDate) {
        m_problems.append({lineNumber, QStringLiteral("date"), badDate});
        m_lastTransactionRead = false;
        return;
    }
    const bool split = kind == LineKind::Split;
    if (split && (m_transactions.isEmpty() || !m_lastTransactionRead)) {
        m_problems.append({lineNumber, QStringLiteral("orphan"), line.toString()});
        return;
    }

    std::optional<BadField> bad;
    QVariantMap dictionary = dictionaryForFields(fields, split ? m_splitKeys : m_transactionKeys, &bad);
    if (bad) {
        m_problems.append({lineNumber, bad->code, bad->text});
        // A transaction that was not read takes its splits with it.
        if (!split)
            m_lastTransactionRead = false;
        return;
    }
    if (split) {
        QVariantMap &transaction = m_transactions.last();
        QVariantList splits = transaction.value(QVTImportKey::splits).toList();
        splits.append(dictionary);
        transaction.insert(QVTImportKey::splits, splits);
    } else {
        m_transactions.append(std::move(dictionary));
        m_lastTransactionRead = true;
    }
}
