/*
 * Builds the QIF text in one growing string, as records of one-letter fields that each take a line
 * and close with an end mark. Registers can be written from objects or from the rows of
 * QVTQIFRegisterRows, and both ways share the header, field and number helpers so that their text
 * agrees. Numbers take a hand-written path when the constructor has found it to match the locale's
 * formatter on a set of samples, and the formatter itself otherwise. Date texts and account
 * targets are cached across registers.
 */
#include "QVTQIFWriter.h"

#include "QVTExportText.h"
#include "QVTQIFRegisterRows.h"

#include "primary/QVTAccount.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNumberFormatter.h"
#include "decimal/Decimal.h"

#include <algorithm>

using mirvo::Decimal;


QVTQIFWriter::QVTQIFWriter(const mirvo::Locale &locale, const QTimeZone &timeZone)
    : m_numbers(mirvo::NumberFormatter::Style::Decimal, locale)
    , m_dates(locale)
{
    // Whole numbers keep the separator too, so 12 becomes "12." where the separator is a point.
    // FastDecimalStyle::appendTo writes it unconditionally for the same reason.
    m_numbers.setAlwaysShowsDecimalSeparator(true);
    // High enough that long fractions, such as share prices, are not rounded to a display
    // precision.
    m_numbers.setMaximumFractionDigits(38);
    m_dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    m_dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    // The zone decides which calendar day an instant is written as.
    m_dates.setTimeZone(timeZone);

    // Grouping sizes from the pattern ("#,##,##0.###": 3, then 2).
    const QString pattern = m_numbers.format().section(QLatin1Char(';'), 0, 0);
    // Here "#,##,##0" has its commas at 1 and 4 and a length of 8, so the primary size is 8 - 4 -
    // 1 = 3 and the secondary 4 - 1 - 1 = 2.
    const QString integer = pattern.section(QLatin1Char('.'), 0, 0);
    const qsizetype last = integer.lastIndexOf(QLatin1Char(','));
    if (last >= 0) {
        m_fastNumbers.primaryGrouping = int(integer.size() - last - 1);
        const qsizetype previous = integer.lastIndexOf(QLatin1Char(','), last - 1);
        // A pattern with one comma, such as "#,##0", repeats its primary size all the way to the
        // left.
        m_fastNumbers.secondaryGrouping = previous >= 0 ? int(last - previous - 1) : m_fastNumbers.primaryGrouping;
    }
    // appendTo takes 0 as no grouping, whatever the pattern says.
    if (!m_numbers.usesGroupingSeparator())
        m_fastNumbers.primaryGrouping = 0;
    m_fastNumbers.decimalSeparator = m_numbers.decimalSeparator();
    m_fastNumbers.groupingSeparator = m_numbers.groupingSeparator();
    m_fastNumbers.negativePrefix = m_numbers.negativePrefix();
    m_fastNumbers.negativeSuffix = m_numbers.negativeSuffix();
    m_fastNumbers.usable = true;
    // The samples cover both signs, grouped and ungrouped lengths, whole numbers, fractions below
    // one and more digits than a double can hold. A single difference sends later numbers to the
    // formatter, so a locale with other digits or rules still gets its own text.
    for (const char *sample : {"-1234567.891", "1234.5", "12", "0.05", "-0.5", "100", "12345678901234567890.123456789"}) {
        const Decimal number = Decimal::fromString(QString::fromLatin1(sample));
        if (m_fastNumbers.format(number) != m_numbers.stringFromNumber(number)) {
            m_fastNumbers.usable = false;
            break;
        }
    }
}

QString QVTQIFWriter::FastDecimalStyle::format(const Decimal &number) const
{
    QString text;
    text.reserve(Decimal::kMaxDigits + 8);
    appendTo(text, number);
    return text;
}

// Copies the digits one by one and decides after each, from the number of integer digits left,
// whether a group ends. With groups of three, -1234567.5 has six left after the 1 and three left
// after the 4, which gives "-1,234,567.5" with English symbols.
void QVTQIFWriter::FastDecimalStyle::appendTo(QString &text, const Decimal &number) const
{
    char plain[Decimal::kMaxTextLength]; // "-1234.5": no exponent, no trailing zeros
    const int size = number.toChars(plain);
    const bool negative = size > 0 && plain[0] == '-';
    const int begin = negative ? 1 : 0;
    // Without a point std::find stops at the end, so `point` equals `size`: all characters are
    // integer digits and no fraction is copied.
    const int point = int(std::find(plain, plain + size, '.') - plain);
    if (negative)
        text += negativePrefix;
    const int digits = point - begin;
    for (int i = 0; i < digits; ++i) {
        text += QLatin1Char(plain[begin + i]);
        const int left = digits - i - 1; // digits still to come
        if (primaryGrouping > 0 && left > 0) {
            // With sizes 3 and 2, 1234567 breaks where five digits are left, since (5 - 3) % 2 is
            // 0, and where three are left: "12,34,567".
            const bool boundary = left == primaryGrouping
                || (left > primaryGrouping && secondaryGrouping > 0 && (left - primaryGrouping) % secondaryGrouping == 0);
            if (boundary)
                text += groupingSeparator;
        }
    }
    text += decimalSeparator;
    if (point < size)
        text += QLatin1StringView(plain + point + 1, size - point - 1);
    // Some locales write the sign, or part of it, behind the number.
    if (negative)
        text += negativeSuffix;
}

QString QVTQIFWriter::numberText(const Decimal &number) const
{
    return m_fastNumbers.usable ? m_fastNumbers.format(number) : m_numbers.stringFromNumber(number);
}

// Both overloads share one cache keyed by milliseconds, so its texts hold only while the formatter
// keeps the locale, style and zone it was given in the constructor.
QString QVTQIFWriter::dateText(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    // A register holds many entries of one day: each instant is formatted once.
    const qint64 key = date.toMSecsSinceEpoch();
    auto known = m_dateTexts.constFind(key);
    if (known == m_dateTexts.constEnd())
        known = m_dateTexts.insert(key, m_dates.format(date));
    return *known;
}

QString QVTQIFWriter::dateText(const std::optional<qint64> &milliseconds) const
{
    if (!milliseconds)
        return QString();
    auto known = m_dateTexts.constFind(*milliseconds);
    // UTC only carries the instant here; the formatter's own zone still picks the day.
    if (known == m_dateTexts.constEnd())
        known = m_dateTexts.insert(*milliseconds, m_dates.format(QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC)));
    return *known;
}

// Only a hint: 1000 entries reserve room for 64000 more characters, and longer text still grows
// the string.
void QVTQIFWriter::reserve(qsizetype entries)
{
    begin();
    // An entry takes some sixty characters: one allocation instead of a growing copy.
    m_qifString.reserve(m_qifString.size() + entries * 64);
}

void QVTQIFWriter::begin()
{
    // Turns a null string into an empty one and leaves existing text alone, so it can be called
    // before each append.
    if (m_qifString.isNull())
        m_qifString = QStringLiteral("");
}

void QVTQIFWriter::appendHeader(QLatin1StringView header)
{
    begin();
    m_qifString += header;
    m_qifString += QLatin1Char('\n');
}

// A field ends at its line break, so a break inside the value would make the rest read as another
// field; such values are flattened to one line. Testing first avoids building a new string for
// ordinary values.
void QVTQIFWriter::appendField(char letter, const QString &value)
{
    begin();
    m_qifString += QLatin1Char(letter);
    if (QVTExportText::hasLineBreak(value))
        m_qifString += QVTExportText::singleLine(value);
    else
        m_qifString += value;
    m_qifString += QLatin1Char('\n');
}

// The reference points into the cache and may go stale at the next insertion, so callers use it at
// once. The cache is keyed by pointer: the accounts must stay alive and keep their names while the
// writer is in use.
const QString &QVTQIFWriter::targetOfAccount(const QVTAccount *account)
{
    // A source account in brackets, a category by its full name, nothing
    // for a leg without an account; each account's text made once.
    static const QString none;
    if (!account)
        return none;
    auto known = m_targets.constFind(account);
    if (known == m_targets.constEnd())
        known = m_targets.insert(account, account->accountRole() == 1 ? QLatin1Char('[') + account->name() + QLatin1Char(']')
                                                                       : account->fullName());
    return *known;
}

// A missing number or NaN still writes the letter, with nothing after it.
void QVTQIFWriter::appendNumberField(char letter, const std::optional<Decimal> &number)
{
    if (m_fastNumbers.usable && number && !number->isNaN()) {
        // Straight into the text: no string per number.
        begin();
        m_qifString += QLatin1Char(letter);
        m_fastNumbers.appendTo(m_qifString, *number);
        m_qifString += QLatin1Char('\n');
        return;
    }
    appendField(letter, number && !number->isNaN() ? numberText(*number) : QString());
}

// A type outside the table answers an empty string, which leaves the text after "T" and "!Type:"
// empty.
QString QVTQIFWriter::qifTypeForAccountType(qint32 accountType)
{
    switch (accountType) {
    case 0:
    case 1: return QStringLiteral("Bank");
    case 2: return QStringLiteral("CCard");
    case 3:
    case 5:
    case 6:
    case 7:
    case 11: return QStringLiteral("Oth A");
    case 4:
    case 13: return QStringLiteral("Invst");
    case 8:
    case 10:
    case 12: return QStringLiteral("Oth L");
    case 9: return QStringLiteral("Cash");
    default: return QString();
    }
}

// Distribution 2 selects the X forms of Buy and Sell, and is the same value that makes
// writeSecurityLineItem add the account and amount of the other side. Identifiers not listed are
// written as they are, and a line item without a type gives an empty string.
QString QVTQIFWriter::qifTransactionTypeForLineItem(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    const QString identifier = type ? type->identifier() : QString();
    const bool transfer = lineItem->securityDistribution() == 2;
    if (identifier == QLatin1String("Deposit"))
        return QStringLiteral("Dep");
    if (identifier == QLatin1String("Buy"))
        return transfer ? QStringLiteral("BuyX") : QStringLiteral("Buy");
    if (identifier == QLatin1String("Sell"))
        return transfer ? QStringLiteral("SellX") : QStringLiteral("Sell");
    if (identifier == QLatin1String("Dividend"))
        return QStringLiteral("Div");
    if (identifier == QLatin1String("Move Shares")) {
        const std::optional<Decimal> shares = lineItem->securityShares();
        if (!shares)
            return identifier;
        // The sign gives the direction: -10 shares are written as SellX, 10 as BuyX.
        return shares->isNegative() ? QStringLiteral("SellX") : QStringLiteral("BuyX");
    }
    return identifier;
}

// Makes a whole record, end mark included, which callers append directly. It does not pass through
// appendField, so the name and balance are flattened to one line here. Without a currency the
// balance is written as a plain number.
QString QVTQIFWriter::accountStringForAccount(const QVTPrimaryAccount *account) const
{
    const QString type = qifTypeForAccountType(account->accountType());
    const Decimal balance = account->totalBalance();
    const QVTCurrency *currency = account->currency();
    const QString balanceText = currency ? currency->currencyFormatter().stringFromNumber(balance) : numberText(balance);
    return QLatin1Char('N') + QVTExportText::singleLine(account->name()) + QLatin1String("\nD\nX\nT") + type
        + QLatin1String("\nB") + QVTExportText::singleLine(balanceText) + QLatin1String("\n^\n");
}

// The list of accounts stands between the option line and the line that clears it. Each register
// later repeats its own account record in writeRegisterHeader.
void QVTQIFWriter::writeQIFDataForAccounts(const QList<QVTPrimaryAccount *> &accounts)
{
    appendHeader(QLatin1StringView("!Option:AutoSwitch"));
    appendHeader(QLatin1StringView("!Account"));
    for (const QVTPrimaryAccount *account : accounts)
        m_qifString += accountStringForAccount(account);
    appendHeader(QLatin1StringView("!Clear:AutoSwitch"));
}

void QVTQIFWriter::writeQIFDataForCategories(const QList<QVTCategory *> &categories)
{
    appendHeader(QLatin1StringView("!Type:Cat"));
    for (const QVTCategory *category : categories) {
        appendField('N', category->fullName());
        appendField('D', category->note());
        if (category->taxable())
            appendField('T');
        appendField(category->debit() ? 'E' : 'I');
        if (!category->taxCode().isEmpty())
            appendField('R', category->taxCode());
        appendEnd();
    }
}

// Names the account before its entries, so that the lines that follow belong to it. Both register
// writers start here.
void QVTQIFWriter::writeRegisterHeader(QVTPrimaryAccount *account)
{
    appendHeader(QLatin1StringView("!Account"));
    m_qifString += accountStringForAccount(account);
    begin();
    m_qifString += QLatin1String("!Type:") + qifTypeForAccountType(account->accountType()) + QLatin1Char('\n');
}

// `index` must be the position of `account` in the list given to QVTQIFRegisterRows::read, since
// the rows carry no account of their own to check against. A change to the fields or their order
// in writeLineItem has to be made here as well.
void QVTQIFWriter::writeQIFDataForRegisterRows(const QVTQIFRegisterRows &rows, qsizetype index, QVTPrimaryAccount *account)
{
    // What writeQIFDataForLineItems writes of line items without securities.
    writeRegisterHeader(account);
    const std::vector<QVTQIFRegisterRows::Transaction> &transactions = rows.transactions();
    const std::vector<QVTQIFRegisterRows::LineItem> &lineItems = rows.lineItems();
    const std::vector<qsizetype> &legs = rows.legs();
    for (const qsizetype entry : rows.registerOf(index)) {
        const QVTQIFRegisterRows::LineItem &lineItem = lineItems[size_t(entry)];
        const QVTQIFRegisterRows::Transaction *transaction =
            lineItem.transaction >= 0 ? &transactions[size_t(lineItem.transaction)] : nullptr;
        // Skips the same entries as the object path, where a type that requires a security is
        // passed over when the line item has none.
        if (transaction && transaction->securityRequired)
            continue;
        appendField('D', transaction ? dateText(transaction->date) : QString());
        appendField('P', transaction ? transaction->title : QString());
        appendField('M', transaction ? transaction->note : QString());
        appendNumberField('T', lineItem.accountAmount);
        if (transaction && transaction->checkNumber)
            appendField('N', QString::number(*transaction->checkNumber));
        if (lineItem.cleared.value_or(false))
            appendField('C', QStringLiteral("X"));
        if (transaction) {
            const auto first = legs.begin() + transaction->firstLeg;
            const auto last = first + transaction->legCount;
            // The entry is one of its transaction's legs, so it is taken off the count. Two legs
            // leave one sibling and a single L field; three leave two and are written as splits; a
            // lone leg writes neither.
            const qsizetype siblings = transaction->legCount - qsizetype(std::count(first, last, entry));
            for (auto leg = first; leg != last; ++leg) {
                if (*leg == entry)
                    continue;
                const QVTQIFRegisterRows::LineItem &sibling = lineItems[size_t(*leg)];
                if (siblings == 1) {
                    appendField('L', targetOfAccount(sibling.account));
                    break;
                }
                appendField('S', targetOfAccount(sibling.account));
                appendField('E', sibling.memo);
                // The sign is turned so that the splits add up to the entry: for a T of 100,
                // siblings of -60 and -40 are written as 60 and 40.
                appendNumberField('$', sibling.accountAmount.negated());
            }
        }
        appendEnd();
    }
}

// Sends line items with a security to their own record form and the rest to writeLineItem, keeping
// the order of the list. This is the path that can write investment entries; the row path has
// none.
void QVTQIFWriter::writeQIFDataForLineItems(const QList<QVTLineItem *> &lineItems, QVTPrimaryAccount *account)
{
    writeRegisterHeader(account);
    for (const QVTLineItem *lineItem : lineItems) {
        if (lineItem->security()) {
            writeSecurityLineItem(lineItem);
            continue;
        }
        const QVTTransaction *transaction = lineItem->transaction();
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        if (type && type->securityRequired())
            continue; // a security entry without its security cannot be read back
        writeLineItem(lineItem);
    }
}

void QVTQIFWriter::writeLineItem(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    appendField('D', transaction ? dateText(transaction->date()) : QString());
    appendField('P', transaction ? transaction->title() : QString());
    appendField('M', transaction ? transaction->note() : QString());
    appendNumberField('T', lineItem->accountAmount());
    if (transaction && transaction->checkNumber())
        appendField('N', QString::number(*transaction->checkNumber()));
    if (lineItem->cleared().value_or(false))
        appendField('C', QStringLiteral("X"));

    const QList<QVTLineItem *> legs = lineItem->orderedSiblingLineItems();
    // With no siblings the else branch loops over nothing, so the entry has neither L nor splits.
    if (legs.size() == 1) {
        appendField('L', targetOfLeg(legs.first()));
    } else {
        for (const QVTLineItem *leg : legs) {
            appendField('S', targetOfLeg(leg));
            appendField('E', leg->memo());
            appendNumberField('$', leg->accountAmount().negated());
        }
    }
    appendEnd();
}

// In this record N carries the action, not a check number, and title, note and cleared state are
// not written.
void QVTQIFWriter::writeSecurityLineItem(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    appendField('D', transaction ? dateText(transaction->date()) : QString());
    appendField('N', qifTransactionTypeForLineItem(lineItem));
    appendField('Y', lineItem->security()->displayNameLong());
    appendNumberField('I', lineItem->securityPricePerShare());
    appendNumberField('Q', lineItem->securityShares());
    const std::optional<Decimal> commission = lineItem->securityCommission();
    // The sign is turned, so a commission of -9.95 is written as 9.95; without one the O field
    // stays empty.
    appendNumberField('O', commission ? std::optional<Decimal>(commission->negated()) : std::nullopt);
    const qint32 distribution = lineItem->securityDistribution();
    const std::optional<Decimal> income = lineItem->securityIncome();
    // Distribution 1 with an income writes the income as the total. Otherwise the total is the
    // security amount with its sign turned, so -500 is written as 500.
    if (income && distribution == 1)
        appendNumberField('T', income);
    else
        appendNumberField('T', lineItem->securityAmount().negated());
    if (distribution == 2 && transaction) {
        for (const QVTLineItem *leg : lineItem->orderedSiblingLineItems()) {
            const QVTAccount *account = leg->account();
            // Only legs in accounts of role 1, the ones targetOfAccount puts in brackets, are
            // written as the other side of a transfer. Category legs are passed over, and each leg
            // written keeps the sign of its amount.
            if (!account || account->accountRole() != 1)
                continue;
            appendField('L', QLatin1Char('[') + account->name() + QLatin1Char(']'));
            appendNumberField('$', leg->accountAmount());
        }
    }
    appendEnd();
}

// The header changes what the letters mean: here S is the symbol and T the type name, while in a
// register entry they are a split's target and an amount.
void QVTQIFWriter::writeQIFDataForSecurities(const QList<QVTSecurity *> &securities)
{
    appendHeader(QLatin1StringView("!Type:Security"));
    for (const QVTSecurity *security : securities) {
        appendField('N', security->name());
        appendField('S', security->symbol());
        appendField('T', security->securityTypeName());
        appendEnd();
    }
}
