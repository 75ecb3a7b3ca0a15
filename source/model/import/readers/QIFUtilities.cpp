/*
 * Turns the text of a QIF file into registers, each an info map about an account with a list of
 * import dictionaries. forEachItem cuts the text into records at "^" lines, scanMainQIFString
 * picks the register, and parseItem has an ItemReader turn the record's lines into one dictionary.
 * The section code in m_currentParsingCode carries over between records, so they must be read in
 * file order. parseQIFString runs the reading and joins security symbols to transactions. Without
 * a date format dates stay text, and continueParse reads everything again with one.
 * parsingFinishedSuccessfully then tidies, names and sorts the registers before the callback.
 */
#include "readers/QIFUtilities.h"

#include "readers/QIFTransferCleanup.h"
#include "readers/QVTImportDateReader.h"
#include "readers/QVTImportTextReader.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

using mirvo::Decimal;

namespace QIFUtilitiesDetail {

// Working keys of this reader, beside the import dictionary's own.
const QString kQifOriginalTransactionTypeName = QStringLiteral("originalTransactionTypeName");
// Set by an action that takes shares out, such as ShrsOut, and removed again once a quantity line
// has used it. It therefore works for an action that is read before its quantity.
const QString kQifFlipQuantitySign = QStringLiteral("flipQuantitySign");
const QString kQifAccount = QStringLiteral("account");
const QString kQifDescription = QStringLiteral("description");
const QString kQifSecurityType = QStringLiteral("securityType");

// The section headers in the order they are tested, with their codes.
struct QIFSectionKind
{
    QLatin1StringView header;
    int code;
};
// The first header found in a line decides, and code 5 has no header here. The code outlives the
// reading: parseItem stores it as the register's type, and the registers are later sorted by it,
// highest first, before the sort by name.
constexpr QIFSectionKind kQifSectionKinds[] = {
    {QLatin1StringView("!Type:Bank"), 0},  {QLatin1StringView("!Type:CCard"), 1}, {QLatin1StringView("!Type:Cat"), 2},
    {QLatin1StringView("!Type:Prices"), 3}, {QLatin1StringView("!Type:Invst"), 4}, {QLatin1StringView("!Type:Oth L"), 6},
    {QLatin1StringView("!Type:Oth A"), 7}, {QLatin1StringView("!Type:Cash"), 8},  {QLatin1StringView("!Type:Security"), 9},
};
// A record naming one of these opens a new register once the current one holds transactions.
// Letter case counts in this search, while the section code is looked up without regard to it.
constexpr QLatin1StringView kQifPossibleRegisterTypes[] = {
    QLatin1StringView("!Type:CCard"), QLatin1StringView("!Type:Bank"),  QLatin1StringView("!Type:Security"),
    QLatin1StringView("!Type:Invst"), QLatin1StringView("!Type:Oth L"), QLatin1StringView("!Type:Oth A"),
    QLatin1StringView("!Type:Cash"),
};
// These sections end the current register, so that their records do not land among its
// transactions. Categories and prices stand here although they have a section code as well.
constexpr QLatin1StringView kQifUnsupportedRegisterTypes[] = {
    QLatin1StringView("!Type:Memorized"), QLatin1StringView("!Type:Budget"), QLatin1StringView("!Type:Payee"),
    QLatin1StringView("!Type:Cat"),       QLatin1StringView("!Type:Prices"),  QLatin1StringView("!Type:Class"),
    QLatin1StringView("!Type:Tag"),
};

constexpr int kQifInvestmentCode = 4;
constexpr int kQifCategoryCode = 2;
constexpr int kQifSecurityCode = 9;
constexpr int kQifPricesCode = 3;

// Earlier dates are not trusted: 1 September 1969, the first day the
// original reader's minimum instant lets through in every zone west of UTC.
const QDate kQifMinimumDate(1969, 9, 2);

template<size_t N>
bool qifContainsAny(QStringView text, const QLatin1StringView (&needles)[N])
{
    return std::any_of(std::begin(needles), std::end(needles),
                       [text](QLatin1StringView needle) { return text.contains(needle); });
}

// isDigit accepts the decimal digits of other scripts too, while the plain amount reader takes 0
// to 9. Text with such digits passes this test and then goes to the currency reader.
bool qifHasDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Other white space, such as a no-break space, stays; QString::trimmed would remove that as well.
QString qifTrimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The integer its leading digits write, blanks and a sign allowed before.
int qifLeadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so the long long cannot overflow however long the text is:
        // 99999999999 stops at its tenth digit and gives 2147483647.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    // Text that starts with no digit ends here with 0, so "ATM" gives 0, while "1001A" gives 1001.
    return int(negative ? -value : value);
}

// Plain amounts ("-1234.56") are read directly, being most of a long file;
// any other text goes to the currency reader. Nullopt for a number the
// decimal cannot hold exactly: such an amount is a missing field.
std::optional<Decimal> qifAmountFromText(const QString &text)
{
    const QStringView v = text;
    qsizetype i = !v.isEmpty() && v[0] == u'-' ? 1 : 0;
    const qsizetype digitsStart = i;
    while (i < v.size() && v[i] >= u'0' && v[i] <= u'9')
        ++i;
    // Digits are needed before the point and, when there is a point, after it too: "12.50" is
    // plain, while ".5", "12." and "1,234.56" go on to the currency reader.
    bool plain = i > digitsStart;
    if (plain && i < v.size() && v[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < v.size() && v[i] >= u'0' && v[i] <= u'9')
            ++i;
        plain = i > fractionStart;
    }
    if (plain && i == v.size())
        return Decimal::fromStringExactly(v);
    return exactDecimalFromCurrencyString(text);
}

// A missing amount counts as not positive, just like zero, so finishInto types a plain record
// without an amount as a withdrawal and not as a deposit.
bool qifIsPositive(const QVariant &amount)
{
    return amount.isValid() && amount.value<Decimal>().sign() > 0;
}

QString qifDictionaryKeyForQIFKey(QChar code, bool investmentMode)
{
    switch (code.unicode()) {
    case u'P':
        return QVTImportKey::payee;
    case u'D':
        return QVTImportKey::date;
    case u'T':
        return QVTImportKey::amount;
    case u'L':
        return QVTImportKey::category;
    case u'V':
        return QVTImportKey::transactionTypeName;
    case u'N':
        // N is the check number in most sections but the action in an investment one, so the
        // caller has to settle the mode before it asks for the key.
        return investmentMode ? QVTImportKey::transactionTypeName : QVTImportKey::checkNumber;
    case u'M':
        return QVTImportKey::memo;
    case u'Y':
        return QVTImportKey::securityName;
    case u'O':
        return QVTImportKey::commission;
    case u'Q':
        return QVTImportKey::numberOfShares;
    case u'I':
        return QVTImportKey::price;
    default:
        // A letter not listed above becomes its own key. S, $ and E reach checkDictionaryForSplits
        // this way, and parsingFinishedSuccessfully looks for B under its letter.
        return QString(code);
    }
}

// The text after these letters must hold a digit unless it is blank; a line that breaks this makes
// scanTransactionString skip the whole record.
bool qifIsAmountCode(QChar code)
{
    switch (code.unicode()) {
    case u'T':
    case u'$':
    case u'Q':
    case u'I':
    case u'O':
        return true;
    default:
        return false;
    }
}

// The category text's transfer form: "[Savings]" or the account itself.
bool qifIsBracketed(const QVariant &value)
{
    // The value is looked up in a map and may be missing, which then counts as no transfer.
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    // "[]" counts as bracketed, although convertToMirvoTransferCategory wants more than two
    // characters and leaves it as it is.
    return !text.isEmpty() && text.startsWith(u'[') && text.endsWith(u']');
}

} // namespace QIFUtilitiesDetail

using namespace QIFUtilitiesDetail;

// One line of the file: its text and its 1-based number.
struct QIFUtilities::Line
{
    // A view into m_qifString, so it holds good only while that string lives unchanged.
    QStringView text;
    int number = 0;
};

// The lines of one record, without the "^" line that ends it.
struct QIFUtilities::Item
{
    // forEachItem clears and refills one item for all records, so a visitor has to copy whatever
    // it wants to keep.
    std::vector<Line> lines;
    // Any line holds a "!": only then can the record open or skip a section.
    bool hasMarks = false;
    QString text; // the lines joined by line feeds, each led by one; only when marked

    bool contains(QLatin1StringView needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        // The mark has to be tested first: for an unmarked record the joined text is not built and
        // may still be that of an earlier record.
        return hasMarks && text.contains(needle, cs);
    }
};

// Reads the field lines of one record into one import dictionary.
class QIFUtilities::ItemReader
{
public:
    // One reader serves one record: read comes first, then finishInto once, since that moves the
    // dictionary away. Parser and register are held by reference because reading changes them: the
    // section code, the problems, and the account's name and balance.
    ItemReader(QIFUtilities &parser, QIFRegister &account, const QVTImportDateReader *dates,
               QHash<QString, QVariant> &dateCache)
        : m_parser(parser), m_account(account), m_dates(dates), m_dateCache(dateCache)
    {
        m_dictionary.insert(QVTImportKey::import, true);
        // Tested before the record is read, so a record that names a fresh register gets no
        // account entry itself. An account record adds nothing further to its dictionary, and with
        // one or two entries finishInto drops it.
        if (account.info.contains(QVTImportKey::name))
            m_dictionary.insert(kQifAccount, account.accountName);
    }

    void read(const Item &item)
    {
        // One "!Account" line makes the whole record a description of the account. Its lines fill
        // the register's info, and a section header among them does not change the section code.
        const bool accountItem = item.contains(QLatin1StringView("!Account"));
        // A record skipped for a bad field is still read to its end: its
        // header and investment lines switch how the next records are read.
        for (const Line &line : item.lines) {
            if (accountItem) {
                scanAccountString(line.text);
                continue;
            }
            // Every header starts with "!"; a line that names one, in any
            // letter case, switches how the lines are read.
            if (line.text.contains(u'!')) {
                for (const QIFSectionKind &kind : kQifSectionKinds) {
                    if (line.text.contains(kind.header, Qt::CaseInsensitive)) {
                        // The code is kept in the parser and not in this reader, so the records
                        // that follow are read the same way until something changes it again.
                        m_parser.m_currentParsingCode = kind.code;
                        break;
                    }
                }
            }
            switch (m_parser.m_currentParsingCode) {
            case -1:
                break;
            case kQifCategoryCode:
                scanCategoryString(line.text);
                break;
            case kQifSecurityCode:
                scanSecurityString(line.text);
                break;
            default:
                scanTransactionString(line);
                // Only an S or a $ line can complete a split.
                if (line.text.startsWith(u'S') || line.text.startsWith(u'$'))
                    checkDictionaryForSplits(line);
                break;
            }
        }
    }

    // Whether the record was read whole; a skipped one was reported.
    bool skipped() const { return m_problem; }

    void finishInto(std::vector<QVariantMap> &transactions)
    {
        if (m_problem)
            return;
        // import and splits are always there, account in a named register.
        if (m_dictionary.size() + 1 <= 3)
            return;
        m_dictionary.insert(QVTImportKey::splits, m_splits);
        QVariantMap &t = m_dictionary;
        const QString original = t.value(kQifOriginalTransactionTypeName).toString();
        if (qifIsBracketed(t.value(QVTImportKey::category)))
            t.insert(QVTImportKey::categoryIsTransfer, true);
        if (!t.contains(QVTImportKey::transactionTypeName)) {
            // A check number above 0 has already set the type to Check. The second test therefore
            // catches text such as "ATM", stored as 0: without a category that record becomes a
            // transfer.
            const bool transfer = qifIsBracketed(t.value(QVTImportKey::category))
                                  || (!t.contains(QVTImportKey::category) && t.contains(QVTImportKey::checkNumber));
            if (transfer)
                t.insert(QVTImportKey::transactionTypeName, QStringLiteral("Transfer"));
            else
                t.insert(QVTImportKey::transactionTypeName, qifIsPositive(t.value(QVTImportKey::amount))
                                                                ? QStringLiteral("Deposit")
                                                                : QStringLiteral("Withdrawal"));
        }
        const QString typeName = t.value(QVTImportKey::transactionTypeName).toString();
        // A symbol of "*" is dropped here, so associateSecuritiesWithTransactions later sees a
        // security listed that way as having none.
        if (t.value(QVTImportKey::symbol).toString() == QLatin1String("*"))
            t.remove(QVTImportKey::symbol);
        if (typeName == QLatin1String("Withdrawal"))
            t.remove(QVTImportKey::securityName);
        const QVariant amount = t.value(QVTImportKey::amount);
        // Money going out may be written without a sign: XOut with 500 becomes -500, and MiscExp,
        // which is typed Withdrawal, turns 25 into -25. An amount that is already negative stays
        // as it is.
        if ((original == QLatin1String("XOut") || typeName == QLatin1String("Withdrawal")) && qifIsPositive(amount))
            t.insert(QVTImportKey::amount, QVariant::fromValue(amount.value<Decimal>().negated()));
        else if (original == QLatin1String("WithdrwX") && typeName == QLatin1String("Move Shares")
                 && !t.contains(QVTImportKey::securityName) && qifIsPositive(amount))
            t.insert(QVTImportKey::amount, QVariant::fromValue(amount.value<Decimal>().negated()));
        // Shares moved in or out with a total and no price: the total is
        // their cost, so their price is the total a share.
        if (typeName == QLatin1String("Move Shares") && !t.contains(QVTImportKey::price)) {
            const Decimal total = t.value(QVTImportKey::amount).value<Decimal>();
            const Decimal shares = t.value(QVTImportKey::numberOfShares).value<Decimal>();
            // Both numbers must be there and be neither zero nor NaN, or the division would have
            // no meaning. Signs are left aside: -500 for -20 shares gives a price of 25.
            if (t.contains(QVTImportKey::amount) && t.contains(QVTImportKey::numberOfShares) && !total.isZero()
                && !total.isNaN() && !shares.isZero() && !shares.isNaN())
                t.insert(QVTImportKey::price,
                         QVariant::fromValue(qvtfDecimalNumberByDividingBy(total.abs(), shares.abs())));
        }
        // Worked out from the action as written, because the mapped type name loses the
        // difference: Sell gives 1 and SellX gives 2, yet both are typed Sell.
        t.insert(QVTImportKey::importSecurityDistributionType,
                 t.contains(kQifOriginalTransactionTypeName) ? securityDistributionForTransactionTypeName(original) : 0);
        transactions.push_back(std::move(m_dictionary));
    }

private:
    // One report per record: its first bad field.
    void report(const Line &line, const QString &code, QStringView text)
    {
        if (!m_problem)
            m_parser.m_problems.append(QVTImportProblem{line.number, code, text.toString()});
        m_problem = true;
    }

    // Gives the value of a line without its code letter. Category and split texts are also cut
    // down here, so every later test sees the shortened form.
    QString qifPart(QChar code, QStringView line) const
    {
        QString value = line.mid(1).toString();
        if (code == u'L') {
            // "L*Food" gives "Food", and "L/Trip[Savings]" gives "[Savings]", so the bracket test
            // for transfers still finds the account. A lone "*" or "/" is kept.
            if (value.size() > 1 && value.startsWith(u'*'))
                value.remove(0, 1);
            if (value.size() > 1 && value.startsWith(u'/') && value.endsWith(u']')) {
                const qsizetype bracket = value.indexOf(u'[');
                if (bracket >= 0)
                    value = value.mid(bracket);
            }
        }
        const std::optional<int> limit = m_parser.m_maxAccountNameLength;
        // The opening bracket counts toward the limit, and a closing one is put back so that the
        // text still reads as a transfer: with a limit of 5, "[Savings]" becomes "[Savi]".
        if ((code == u'L' || code == u'S') && limit && line.size() > 2 && line[1] == u'[' && value.size() > *limit)
            value = value.left(*limit) + u']';
        return value;
    }

    void scanAccountString(QStringView line)
    {
        if (line.size() <= 1)
            return;
        if (line[0] == u'N')
        {
            const QString name = qifPart(u'N', line);
            // The info map keeps the name as written, while accountName is trimmed; the trimmed
            // one is what the transactions of a named register carry.
            m_account.info.insert(QVTImportKey::name, name);
            m_account.accountName = name.trimmed();
        }
        else if (line[0] == u'B') {
            // A number the decimal cannot hold leaves the balance missing.
            if (const std::optional<Decimal> balance = exactDecimalFromCurrencyString(line.mid(1).toString()))
                m_account.info.insert(QVTImportKey::balance, QVariant::fromValue(*balance));
            else
                m_account.info.remove(QVTImportKey::balance);
        }
    }

    // Whether an amount field can be read: false, with a report, when it
    // holds no digit.
    bool amountReads(const Line &line, QStringView value)
    {
        if (!value.trimmed().isEmpty() && !qifHasDigit(value)) {
            report(line, QStringLiteral("amount"), value);
            return false;
        }
        return true;
    }

    void scanTransactionString(const Line &line)
    {
        const QStringView text = line.text;
        if (text.size() < 2) {
            // A bare S line is a split without a category. It has to be stored all the same, or
            // the $ line after it would find no S and complete no split.
            if (text == u"S")
                m_dictionary.insert(QStringLiteral("S"), QString());
            return;
        }
        const QChar code = text[0];
        const QStringView rest = text.mid(1);
        // Text without any digit costs the whole record and is reported, while a number the
        // decimal cannot hold loses just its field further down. Blank text passes this test.
        if (qifIsAmountCode(code) && !rest.trimmed().isEmpty() && !qifHasDigit(rest)) {
            report(line, QStringLiteral("amount"), rest);
            return;
        }
        const QString value = qifPart(code, text);
        // In a bank section "NBuy" turns code 0 into 4, so the line is read as an action and not
        // as a check number. The switch holds for the records after it too, and parseItem writes
        // it into the register's type.
        if (code == u'N' && securityActionTypes().contains(value))
            m_parser.m_currentParsingCode = kQifInvestmentCode;
        const bool investmentMode = m_parser.m_currentParsingCode == kQifInvestmentCode;
        const QString key = qifDictionaryKeyForQIFKey(code, investmentMode);
        QVariantMap &t = m_dictionary;

        if (key == QVTImportKey::transactionTypeName) {
            const QString restText = rest.toString();
            // The action as written is kept beside the mapped name, since finishInto has to tell
            // XOut from XIn and both are typed Transfer.
            t.insert(kQifOriginalTransactionTypeName, restText);
            const QString typeName = transactionTypeNameForQIFName(value);
            t.insert(QVTImportKey::transactionTypeName, typeName);
            if (typeName == QLatin1String("Split"))
                t.insert(QVTImportKey::calculateStockSplitQuantity, true);
            // Outside an investment section the text of a V line is itself the type name, so it
            // replaces the mapped one.
            if (!investmentMode)
                t.insert(QVTImportKey::transactionTypeName, value);
            else if (restText == QLatin1String("ShrsOut") || restText == QLatin1String("SellX")
                     || restText == QLatin1String("ShtSell") || restText == QLatin1String("ShrtSell"))
                t.insert(kQifFlipQuantitySign, true);
            return;
        }
        // With no date format the date falls through to the end of this method and is stored as
        // text, which firstDate then finds as the example.
        if (key == QVTImportKey::date && !m_parser.m_dateFormat.isNull()) {
            interpretDateString(line, value);
            return;
        }
        if (key == QVTImportKey::amount || key == QVTImportKey::price || key == QVTImportKey::commission) {
            const std::optional<Decimal> read = qifAmountFromText(value);
            if (!read)
                return; // a number the decimal cannot hold: the field is missing
            Decimal number = *read;
            // Commission is stored as a cost, so 9.95 becomes -9.95.
            if (key == QVTImportKey::commission)
                number = number.negated();
            // The type table makes Cash a withdrawal; a positive number after it turns the record
            // into a deposit. The action has to be read before the number for this to happen.
            if (number.sign() > 0
                && t.value(kQifOriginalTransactionTypeName).toString().compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0)
                t.insert(QVTImportKey::transactionTypeName, QStringLiteral("Deposit"));
            t.insert(key, QVariant::fromValue(number));
            return;
        }
        if (key == QVTImportKey::checkNumber) {
            const int number = qifLeadingInteger(value);
            t.insert(key, number);
            // Text without leading digits gives 0 and leaves the type as it was; finishInto fills
            // it in if it is still missing.
            if (number > 0)
                t.insert(QVTImportKey::transactionTypeName, QStringLiteral("Check"));
            return;
        }
        if (key == QVTImportKey::numberOfShares) {
            const std::optional<Decimal> read = qifAmountFromText(value);
            if (!read)
                return; // a number the decimal cannot hold: the field is missing
            const Decimal quantity = *read;
            // Shares sold leave the account, so a Sell of 10 is stored as -10. The mark is used up
            // here as well, because SellX is typed Sell and carries it too.
            if (t.value(QVTImportKey::transactionTypeName).toString() == QLatin1String("Sell") && quantity.sign() > 0) {
                t.insert(key, QVariant::fromValue(quantity.negated()));
                t.remove(kQifFlipQuantitySign);
            } else {
                t.insert(key, QVariant::fromValue(quantity));
            }
            // Reached by actions not typed Sell: ShrsOut with 10 is typed Move Shares, stored as
            // 10 just above and replaced by -10 here.
            if (t.value(kQifFlipQuantitySign).toBool()) {
                t.insert(key, QVariant::fromValue(quantity.negated()));
                t.remove(kQifFlipQuantitySign);
            }
            return;
        }
        t.insert(key, value);
    }

    void interpretDateString(const Line &line, const QString &value)
    {
        // The cache goes by the text as written and keeps failures too, as invalid values. A bad
        // date that comes again is then reported for its own record without being read a second
        // time.
        auto cached = m_dateCache.constFind(value);
        if (cached == m_dateCache.constEnd()) {
            QString text = value;
            text.replace(u'\'', u'/');
            QVariant date;
            if (m_dates) {
                // The day is stored as the instant it starts in the parser's time zone.
                // exampleDateString converts back in the same zone, so the day does not shift.
                if (const std::optional<QDate> day = m_dates->date(text))
                    date = day->startOfDay(m_parser.m_timeZone);
            }
            cached = m_dateCache.insert(value, date);
        }
        if (!cached->isValid()) {
            report(line, QStringLiteral("date"), value);
            return;
        }
        m_dictionary.insert(QVTImportKey::date, *cached);
    }

    // Makes one entry of the splits list as soon as both an S and a $ value are stored, in
    // whichever order they came. An E memo belongs to the split when its line came before the one
    // that completes the pair.
    void checkDictionaryForSplits(const Line &line)
    {
        QVariantMap &t = m_dictionary;
        if (m_problem || !t.contains(QStringLiteral("S")) || !t.contains(QStringLiteral("$")))
            return;
        // Taking both values out lets the next S or $ line start a new split and keeps the raw
        // letters out of the finished record.
        const QString written = t.take(QStringLiteral("S")).toString();
        const QString dollars = t.take(QStringLiteral("$")).toString();
        if (!amountReads(line, dollars))
            return;
        // A number the decimal cannot hold leaves the split without amount.
        const std::optional<Decimal> amount = qifAmountFromText(dollars);
        QVariantMap split;
        const QString category = convertToMirvoTransferCategory(written);
        split.insert(QVTImportKey::category, category);
        // Text that the conversion changed is taken for a transfer: "[Savings]" becomes "Savings"
        // and is marked, while "Food" stays the same and is not.
        if (category != written)
            split.insert(QVTImportKey::transfer, true);
        if (amount)
            split.insert(QVTImportKey::amount, QVariant::fromValue(*amount));
        // Taken out and not copied, so that the memo does not pass on to the next split.
        if (t.contains(QStringLiteral("E")))
            split.insert(QVTImportKey::memo, t.take(QStringLiteral("E")));
        split.insert(QVTImportKey::isSplit, true);
        m_splits.append(split);
    }

    void scanCategoryString(QStringView line)
    {
        // "I" (income) and "E" (expense) stand alone on their lines.
        if (line.size() == 1 && (line[0] == u'I' || line[0] == u'E'))
            m_dictionary.insert(QString(line[0]), true);
        if (line.size() < 2)
            return;
        const QChar code = line[0];
        const QString value = qifPart(code, line);
        if (code == u'N')
            m_dictionary.insert(QVTImportKey::name, value);
        else if (code == u'D')
            m_dictionary.insert(kQifDescription, value);
        else
            m_dictionary.insert(QString(code), value);
    }

    // In the security list the letters mean other things than in a transaction: S is the symbol
    // and T the kind of security, so the digit test for amounts does not apply to them.
    void scanSecurityString(QStringView line)
    {
        if (line.size() < 2)
            return;
        const QChar code = line[0];
        const QString value = qifPart(code, line);
        if (code == u'N')
            m_dictionary.insert(QVTImportKey::name, qifTrimmedOfSpacesAndTabs(value));
        else if (code == u'S')
            m_dictionary.insert(QVTImportKey::symbol, qifTrimmedOfSpacesAndTabs(value));
        else if (code == u'T')
            m_dictionary.insert(kQifSecurityType, value);
        else
            m_dictionary.insert(QString(code), value);
    }

    QIFUtilities &m_parser;
    QIFRegister &m_account;
    const QVTImportDateReader *m_dates;
    QHash<QString, QVariant> &m_dateCache;
    QVariantMap m_dictionary;
    QVariantList m_splits;
    // Set by the first bad field and not cleared again; the remaining lines are still read, but
    // finishInto then adds nothing to the register.
    bool m_problem = false;
};

QIFUtilities::QIFUtilities(QString qifString, QString dateFormat)
    : m_qifString(std::move(qifString)), m_dateFormat(std::move(dateFormat))
{
}

std::optional<QIFUtilities> QIFUtilities::fromFileAtPath(const QString &path, const QString &dateFormat,
                                                         mirvo::Error *error)
{
    QVTImportText read;
    if (!qvtReadImportTextFile(path, &read, error))
        return std::nullopt;
    QIFUtilities parser(read.text, dateFormat);
    // A null format, unlike an empty one, means that none was given. The text is then read at once
    // with its dates left as text, which yields an example date. With a format the caller starts
    // the reading itself.
    if (dateFormat.isNull())
        parser.parseWithNoCallback();
    return parser;
}

QString QIFUtilities::stringFromFileAtPath(const QString &path)
{
    QVTImportText read;
    // A null string stands for a failed reading; the reason is not passed on.
    if (!qvtReadImportTextFile(path, &read, nullptr))
        return QString();
    return read.text;
}

// One of these on an N line shows that an investment register is being read even where no header
// said so. Letter case counts in the comparison.
const QStringList &QIFUtilities::securityActionTypes()
{
    static const QStringList types{QStringLiteral("ReinvInt"), QStringLiteral("Buy"), QStringLiteral("BuyX"),
                                   QStringLiteral("XIn")};
    return types;
}

QString QIFUtilities::convertToMirvoTransferCategory(const QString &category)
{
    QString converted = category;
    if (converted.size() > 2 && converted.startsWith(u'[') && converted.endsWith(u']'))
        converted = converted.mid(1, converted.size() - 2);
    // Blanks inside the brackets go too, so "[ Savings ]" gives "Savings".
    return converted.trimmed();
}

// The rows are tried from the top and the first match wins. Rows that ignore letter case catch
// spellings the exact ones miss: "BUY" passes the exact Buy row and is found near the end, while
// "buyx" matches nothing and comes back as written.
QString QIFUtilities::transactionTypeNameForQIFName(const QString &action)
{
    struct Entry
    {
        std::initializer_list<QLatin1StringView> actions;
        Qt::CaseSensitivity cs;
        QLatin1StringView typeName;
    };
    using L = QLatin1StringView;
    static const Entry table[] = {
        {{L("StkSplit"), L("SS")}, Qt::CaseSensitive, L("Split")},
        {{L("BuyX"), L("Buy")}, Qt::CaseSensitive, L("Buy")},
        {{L("Sell"), L("SellX")}, Qt::CaseSensitive, L("Sell")},
        {{L("ShrsIn"), L("ShrsOut"), L("WithdrwX")}, Qt::CaseSensitive, L("Move Shares")},
        {{L("CGShort"), L("CGShortX"), L("CGMid"), L("CGMidX"), L("ReinvSh"), L("ReinvMd")}, Qt::CaseSensitive,
         L("Cap. Gains Short")},
        {{L("CGLong"), L("CGLongX"), L("ReinvLg")}, Qt::CaseSensitive, L("Cap. Gains Long")},
        {{L("MiscInc"), L("MiscIncX")}, Qt::CaseSensitive, L("Deposit")},
        {{L("MiscExp"), L("MiscExpX"), L("MargInt"), L("MargIntX")}, Qt::CaseSensitive, L("Withdrawal")},
        {{L("ContribX")}, Qt::CaseSensitive, L("Deposit")},
        {{L("RtrnCap"), L("RtrnCapX")}, Qt::CaseSensitive, L("Cap. Distribution")},
        {{L("IntInc"), L("ReinvInt"), L("IntIncX")}, Qt::CaseSensitive, L("Interest Income")},
        {{L("Div"), L("DivX"), L("ReinvDiv")}, Qt::CaseSensitive, L("Dividend")},
        {{L("WITHD")}, Qt::CaseInsensitive, L("Withdrawal")},
        {{L("Cash")}, Qt::CaseSensitive, L("Withdrawal")},
        {{L("Check")}, Qt::CaseInsensitive, L("Check")},
        {{L("ShtSell"), L("ShrtSell")}, Qt::CaseInsensitive, L("Sell to Open")},
        {{L("CvrShrt")}, Qt::CaseInsensitive, L("Buy to Close")},
        {{L("DEP")}, Qt::CaseInsensitive, L("Deposit")},
        {{L("Deposit")}, Qt::CaseSensitive, L("Deposit")},
        {{L("XIn"), L("XOut")}, Qt::CaseSensitive, L("Transfer")},
        {{L("EFT")}, Qt::CaseSensitive, L("Transfer")},
        {{L("BUY")}, Qt::CaseInsensitive, L("Buy")},
        {{L("SELL")}, Qt::CaseInsensitive, L("Sell")},
        {{L("DIV")}, Qt::CaseInsensitive, L("Dividend")},
        {{L("XFR")}, Qt::CaseInsensitive, L("Transfer")},
    };
    for (const Entry &entry : table) {
        for (const QLatin1StringView name : entry.actions) {
            if (action.compare(name, entry.cs) == 0)
                return QString(entry.typeName);
        }
    }
    qCDebug(qvtImportLog).noquote() << QStringLiteral("didn't get conversion of tran type name %1").arg(action);
    return action;
}

// The order of the tests matters: the exact names give 1, then an x anywhere gives 2, then Reinv
// gives 3. So CGLong is 1, CGLongX is 2, ReinvDiv is 3 and IntInc is 0, and an action with both an
// x and Reinv would be 2.
int QIFUtilities::securityDistributionForTransactionTypeName(const QString &action)
{
    static const QStringList cash{QStringLiteral("Sell"),  QStringLiteral("Buy"),    QStringLiteral("CGShort"),
                                  QStringLiteral("CGMid"), QStringLiteral("CGLong"), QStringLiteral("Div")};
    if (cash.contains(action))
        return 1;
    if (action.contains(u'x', Qt::CaseInsensitive))
        return 2;
    if (action.contains(QLatin1StringView("Reinv"), Qt::CaseInsensitive))
        return 3;
    return 0;
}

// The records are read one at a time into one reused buffer: a long file
// never holds all its records' lines at once.
void QIFUtilities::forEachItem(const std::function<void(const Item &)> &visit)
{
    Item item;
    const auto finishItem = [&item] {
        // The line feeds put between the lines matter for the searches: without them a header
        // could be found that is really the end of one line and the start of the next.
        if (!item.hasMarks)
            return;
        item.text.clear();
        for (const Line &line : item.lines) {
            item.text += u'\n';
            item.text += line.text;
        }
        item.text += u'\n';
    };
    const auto reset = [&item] {
        item.lines.clear();
        item.hasMarks = false;
    };
    const QStringView text = m_qifString;
    const qsizetype size = text.size();
    qsizetype start = 0;
    int number = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        // Counted before empty lines are passed over, so the numbers in the reports match the
        // lines of the text.
        ++number;
        const QStringView line = text.mid(start, end - start);
        // A carriage return with a line feed after it is one line end; taken as two, it would add
        // an empty line to the count.
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
        if (line.isEmpty())
            continue;
        // Blanks may stand before the "^". The record is visited even when it holds no lines at
        // all.
        if (line.front() == u'^' || line.trimmed().startsWith(u'^')) {
            finishItem();
            visit(item);
            reset();
            continue;
        }
        item.lines.push_back(Line{line, number});
        if (line.contains(u'!'))
            item.hasMarks = true;
    }
    // A last record with fields that no "^" ends is not trusted whole.
    const auto isField = [](const Line &line) {
        return !line.text.trimmed().isEmpty() && !line.text.startsWith(u'!');
    };
    // Headers and blank lines are not fields, so a text that stops after a bare header reports
    // nothing.
    if (std::any_of(item.lines.begin(), item.lines.end(), isField)) {
        const Line &lastLine = item.lines.back();
        m_problems.append(QVTImportProblem{lastLine.number, QStringLiteral("unterminated"), lastLine.text.toString()});
        reset();
    }
    finishItem();
    // This visit is made in every case, with an empty item when nothing follows the last "^", so
    // each visitor has to cope with one. parseItem gets no fields from it and adds no transaction.
    visit(item);
}

void QIFUtilities::parseItem(const Item &item, QIFRegister &account)
{
    ItemReader reader(*this, account, m_dateReader.get(), m_dateCache);
    reader.read(item);
    reader.finishInto(account.transactions);
    // Written again after each record, so a register ends up with the section code that its last
    // record left behind.
    account.info.insert(QVTImportKey::registerType, m_currentParsingCode);
}

namespace QIFUtilitiesDetail {

// A new account section begins at this record, unless the current register
// has nothing yet (an account item and its section fill one register).
bool qifStartingToParseNewSection(const QIFUtilities::Item &item, const QIFRegister *current)
{
    // An account record adds no transaction, so the "!Type:Bank" record after it finds the
    // register still empty and goes on filling it, keeping the name and balance just read.
    if (current && current->transactions.empty())
        return false;
    if (!item.hasMarks)
        return false;
    if (qifContainsAny(item.text, kQifPossibleRegisterTypes))
        return true;
    if (!item.contains(QLatin1StringView("!Account")))
        return false;
    const bool autoSwitch = item.contains(QLatin1StringView("!Option:AutoSwitch"));
    const bool clearAutoSwitch = item.contains(QLatin1StringView("!Clear:AutoSwitch"));
    // With just one of the two AutoSwitch lines an account record is no plain start: the clearing
    // one opens no register, and the other opens one when the record also has lines beginning with
    // N and T.
    if (!autoSwitch && !clearAutoSwitch)
        return true;
    if (autoSwitch && clearAutoSwitch)
        return true;
    if (autoSwitch) {
        // The first entry of an account list.
        const auto startsWith = [&item](QChar code) {
            return std::any_of(item.lines.begin(), item.lines.end(), [code](const auto &line) {
                return !line.text.isEmpty() && line.text[0].toUpper() == code;
            });
        };
        return startsWith(u'N') && startsWith(u'T');
    }
    return false;
}

bool qifBeginningUnsupportedSection(const QIFUtilities::Item &item)
{
    // An account line in the same record takes precedence, and the record then goes to the normal
    // reading.
    return item.hasMarks && qifContainsAny(item.text, kQifUnsupportedRegisterTypes)
           && !item.contains(QLatin1StringView("!Account"), Qt::CaseInsensitive);
}

QIFRegister qifAccountDictionary()
{
    return QIFRegister();
}

} // namespace QIFUtilitiesDetail

void QIFUtilities::scanMainQIFString()
{
    std::optional<QIFRegister> current;
    bool pendingInvestment = false;
    bool inCategoryList = false;
    // Cleared here but not in scanMainQIFStringForLastParse, so the categories found remain when
    // that method reads the text again.
    m_categoryList.clear();
    forEachItem([&](const Item &item) {
        // After this mark a "!Type:Invst" header belongs to the register already open and must not
        // start another. The mark lasts until a new register begins.
        if (item.contains(QLatin1StringView("!InvstBnk"), Qt::CaseInsensitive))
            pendingInvestment = true;
        bool newSection = qifStartingToParseNewSection(item, current ? &*current : nullptr);
        if (item.contains(QLatin1StringView("!Type:Invst"), Qt::CaseInsensitive) && pendingInvestment)
            newSection = false;
        if (newSection) {
            if (current && !current->transactions.empty())
                m_registers.push_back(std::move(*current));
            pendingInvestment = false;
            current = qifAccountDictionary();
        }
        if (newSection)
            inCategoryList = false;
        if (qifBeginningUnsupportedSection(item)) {
            // A register that has no transactions by now is given up, together with any name and
            // balance it has.
            if (current && !current->transactions.empty())
                m_registers.push_back(std::move(*current));
            current.reset();
            inCategoryList = item.contains(QLatin1StringView("!Type:Cat"));
            // The category list names the kinds of the categories the
            // import makes; every other such section is left out, and said so.
            if (!inCategoryList)
                noteSectionLeftOut(item);
        }
        // Without a current register the records are passed over until a section opens one. The
        // record with the category header may hold the first entry itself, so it is handed on as
        // well.
        if (current)
            parseItem(item, *current);
        else if (inCategoryList)
            noteCategoryListItem(item);
    });
    // The register still open is kept even without transactions, so parseQIFString finds the list
    // empty when no register was opened or when those opened were given up.
    if (current)
        m_registers.push_back(std::move(*current));
}

void QIFUtilities::noteSectionLeftOut(const Item &item)
{
    // Looks for the header line itself, so that the report carries its number and text and not
    // those of a field beside it.
    for (const Line &line : item.lines) {
        if (!line.text.trimmed().startsWith(QLatin1StringView("!Type:"), Qt::CaseInsensitive))
            continue;
        m_problems.append(QVTImportProblem{line.number, QVTImportProblemCode::Section, line.text.trimmed().toString()});
        return;
    }
}

// An entry is simpler than a register's record: the name and the letters I, E and T standing alone
// are kept, and other lines are ignored. An entry without a name is left out.
void QIFUtilities::noteCategoryListItem(const Item &item)
{
    QVariantMap entry;
    for (const Line &line : item.lines) {
        const QStringView text = line.text;
        if (text.startsWith(u'N') && text.size() > 1)
            entry.insert(QVTImportKey::name, qifTrimmedOfSpacesAndTabs(text.mid(1).toString()));
        else if (text == u"I" || text == u"E" || text == u"T")
            entry.insert(text.toString(), true);
    }
    if (entry.contains(QVTImportKey::name))
        m_categoryList.append(entry);
}

// Used when no section header led to a register. One register is open from the start and the code
// is that of a bank section, so a text of bare records is read as bank transactions until a header
// or an action switches it.
void QIFUtilities::scanMainQIFStringForLastParse()
{
    std::optional<QIFRegister> current = qifAccountDictionary();
    m_currentParsingCode = 0;
    forEachItem([&](const Item &item) {
        if (qifBeginningUnsupportedSection(item))
            current.reset();
        if (current)
            parseItem(item, *current);
    });
    if (current)
        m_registers.push_back(std::move(*current));
    m_triedLastParse = true;
}

void QIFUtilities::parseQIFString()
{
    // A cached date depends on the format it was read with, so the cache has to be emptied before
    // each reading. m_registers is not cleared here; continueParse does that before it reads
    // again.
    m_problems.clear();
    m_dateCache.clear();
    m_dateReader.reset();
    if (!m_dateFormat.isNull()) {
        // The apostrophe of 1/ 5'01 is read as a slash, in the format too.
        QString format = m_dateFormat;
        format.replace(u'\'', u'/');
        auto reader = std::make_shared<QVTImportDateReader>(QVTImportDateReader::normalizedPattern(format),
                                                            QVTImportDateReader::Style::Pattern, m_today);
        reader->setMinimumDate(kQifMinimumDate);
        m_dateReader = std::move(reader);
    }
    scanMainQIFString();
    if (m_registers.empty() && !m_triedLastParse) {
        // The whole text is read again: only the second reading's reports hold.
        m_problems.clear();
        scanMainQIFStringForLastParse();
    }
    // Done once all registers are read, because a security list may stand behind the transactions
    // that use it.
    associateSecuritiesWithTransactions();
    m_exampleDate = firstDate();
}

// The first pass gathers the listed symbols by security name, the second hands them to the
// transactions. Names must match exactly, letter case included. A name listed twice has two values
// here, so its transactions are left alone, there being no telling which is meant.
void QIFUtilities::associateSecuritiesWithTransactions()
{
    QHash<QString, QList<QVariant>> symbolsByName;
    for (const QIFRegister &account : m_registers) {
        if (account.info.value(QVTImportKey::registerType).toInt() != kQifSecurityCode
            || !account.info.contains(QVTImportKey::registerType))
            continue;
        for (const QVariantMap &security : account.transactions) {
            if (security.contains(QVTImportKey::name))
                symbolsByName[security.value(QVTImportKey::name).toString()].append(
                    security.value(QVTImportKey::symbol));
        }
    }
    if (symbolsByName.isEmpty())
        return;
    for (QIFRegister &account : m_registers) {
        if (account.info.contains(QVTImportKey::registerType)
            && account.info.value(QVTImportKey::registerType).toInt() == kQifSecurityCode)
            continue;
        for (QVariantMap &transaction : account.transactions) {
            const auto found = symbolsByName.constFind(transaction.value(QVTImportKey::securityName).toString());
            if (!transaction.contains(QVTImportKey::securityName) || found == symbolsByName.constEnd()
                || found->size() != 1)
                continue;
            // A security listed without a symbol decides as well: a symbol the transaction brought
            // along is removed.
            if (found->constFirst().isValid())
                transaction.insert(QVTImportKey::symbol, found->constFirst());
            else
                transaction.remove(QVTImportKey::symbol);
        }
    }
}

// With no format given this is the first of two steps: the dates stay text, the first of them is
// kept as the example, and M/d/yy is set as the format for continueParse. The finished callback
// does not run on that path.
void QIFUtilities::beginParsing()
{
    m_triedLastParse = false;
    parseQIFString();
    if (!m_dateFormat.isNull()) {
        parsingFinishedSuccessfully(true);
        return;
    }
    m_qifDateString = exampleDateString();
    m_dateFormat = QStringLiteral("M/d/yy");
}

// Unlike beginParsing this leaves the registers as they were read, without sorting or cleanup,
// calls no callback, and does not set a format where there was none.
void QIFUtilities::parseWithNoCallback()
{
    m_triedLastParse = false;
    parseQIFString();
    if (m_dateFormat.isNull())
        m_qifDateString = exampleDateString();
}

void QIFUtilities::continueParse()
{
    m_triedLastParse = false;
    // The next reading adds to the list, so the registers of the first one, whose dates may still
    // be text, have to go before it starts.
    m_registers.clear();
    parseQIFString();
    parsingFinishedSuccessfully(true);
}

// An invalid value means that no date was found. Otherwise it is a date and time after a reading
// with a format, and the text as written after one without.
QVariant QIFUtilities::firstDate() const
{
    for (const QIFRegister &account : m_registers) {
        if (account.info.value(QVTImportKey::registerType).toInt() == kQifCategoryCode
            && account.info.contains(QVTImportKey::registerType))
            continue;
        for (const QVariantMap &transaction : account.transactions) {
            const QVariant date = transaction.value(QVTImportKey::date);
            if (date.isValid())
                return date;
        }
    }
    return QVariant();
}

QString QIFUtilities::exampleDateString() const
{
    const QVariant date = exampleDate();
    if (date.typeId() == QMetaType::QDateTime)
        return date.toDateTime().toTimeZone(m_timeZone).date().toString(Qt::ISODate);
    return date.toString();
}

// The order of the steps counts: registers must have their names before noteTransferAccountTypes
// looks accounts up by name, and the callback gets the result of all of them.
void QIFUtilities::parsingFinishedSuccessfully(bool success)
{
    if (!success)
        return;
    // A register that only carries an account's balance has nothing to import.
    std::erase_if(m_registers, [](const QIFRegister &account) {
        // Such a record has a B line, stored under its own letter, and neither payee nor date.
        // Registers without any transactions are not touched.
        if (account.transactions.size() != 1)
            return false;
        const QVariantMap &only = account.transactions.front();
        return only.contains(QStringLiteral("B")) && !only.contains(QVTImportKey::payee)
               && !only.contains(QVTImportKey::date);
    });
    // Registers without a kind or a name come last in each order.
    std::stable_sort(m_registers.begin(), m_registers.end(), [](const QIFRegister &a, const QIFRegister &b) {
        const QVariant ta = a.info.value(QVTImportKey::registerType);
        const QVariant tb = b.info.value(QVTImportKey::registerType);
        // Two registers without a type give false both ways and so count as equal, as the strict
        // ordering that std::stable_sort relies on requires.
        if (!ta.isValid() || !tb.isValid())
            return ta.isValid() && !tb.isValid();
        return ta.toInt() > tb.toInt();
    });
    nameRegistersByTheirOpeningBalance();
    if (m_removesTransfers)
        removeTransferTransactions();
    noteTransferAccountTypes();
    // This sort sets the final order, names descending by character code, so Savings comes before
    // Checking. Being stable, it keeps registers of the same name in the order they had.
    std::stable_sort(m_registers.begin(), m_registers.end(), [](const QIFRegister &a, const QIFRegister &b) {
        const QVariant na = a.info.value(QVTImportKey::name);
        const QVariant nb = b.info.value(QVTImportKey::name);
        if (!na.isValid() || !nb.isValid())
            return na.isValid() && !nb.isValid();
        return na.toString().compare(nb.toString()) > 0;
    });
    if (m_finished)
        m_finished(*this, registers());
}

// Builds separate maps with the transactions under a key of their own, so changing the result does
// not change m_registers.
QVariantList QIFUtilities::registers() const
{
    QVariantList list;
    list.reserve(qsizetype(m_registers.size()));
    for (const QIFRegister &account : m_registers) {
        QVariantMap dictionary = account.info;
        QVariantList transactions;
        transactions.reserve(qsizetype(account.transactions.size()));
        for (const QVariantMap &transaction : account.transactions)
            transactions.append(transaction);
        dictionary.insert(QVTImportKey::transactions, transactions);
        list.append(dictionary);
    }
    return list;
}

void QIFUtilities::nameRegistersByTheirOpeningBalance()
{
    // Programs that export one register write its opening balance first,
    // or last when the newest transaction comes first, with the register's
    // own account in its brackets under the name that program knows it by.
    auto namedByOpeningBalance = [](const QVariantMap &transaction) {
        if (transaction.value(QVTImportKey::payee).toString().trimmed().compare(QLatin1String("Opening Balance"),
                                                                               Qt::CaseInsensitive)
            != 0)
            return QString();
        const QVariant category = transaction.value(QVTImportKey::category);
        return qifIsBracketed(category) ? convertToMirvoTransferCategory(category.toString()) : QString();
    };
    // Only a bracket naming another register of the file is a transfer there.
    QSet<QString> namedRegisters;
    // Collected before any register is named below, so a name given there does not count as
    // another register for those that follow.
    for (const QIFRegister &account : std::as_const(m_registers)) {
        if (!account.accountName.trimmed().isEmpty())
            namedRegisters.insert(account.accountName.trimmed().toCaseFolded());
    }
    for (QIFRegister &account : m_registers) {
        const QVariant kind = account.info.value(QVTImportKey::registerType);
        const bool holdsMoney = !kind.isValid()
                                || (kind.toInt() != kQifCategoryCode && kind.toInt() != kQifSecurityCode
                                    && kind.toInt() != kQifPricesCode);
        if (!holdsMoney || account.transactions.empty())
            continue;
        QVariantMap *opening = &account.transactions.front();
        QString name = namedByOpeningBalance(*opening);
        // The last transaction is tried when the first gives no name. The pointer stays valid to
        // the end of the loop body, since no transaction is added or removed there.
        if (name.isEmpty()) {
            opening = &account.transactions.back();
            name = namedByOpeningBalance(*opening);
        }
        if (name.isEmpty())
            continue;
        const QString ownName = account.accountName.trimmed();
        // The transactions of an unnamed register got no account entry when they were read, so
        // they receive it here together with the name.
        if (ownName.isEmpty()) {
            account.info.insert(QVTImportKey::name, name);
            account.accountName = name;
            for (QVariantMap &transaction : account.transactions)
                transaction.insert(kQifAccount, name);
        } else if (ownName.compare(name, Qt::CaseInsensitive) != 0
                   && namedRegisters.contains(name.toCaseFolded())) {
            // In a register named Checking, "[Savings]" is a real transfer if the file also names
            // a Savings register, and the transaction is kept as it is. If it names none, the
            // bracket is taken for the register's own account under another name, and the category
            // goes.
            continue;
        }
        opening->remove(QVTImportKey::category);
        opening->remove(QVTImportKey::categoryIsTransfer);
        // Typed a transfer for its brackets alone: now a deposit or a withdrawal.
        if (opening->value(QVTImportKey::transactionTypeName).toString() == QLatin1String("Transfer")
            && !opening->contains(kQifOriginalTransactionTypeName))
            opening->insert(QVTImportKey::transactionTypeName, qifIsPositive(opening->value(QVTImportKey::amount))
                                                                    ? QStringLiteral("Deposit")
                                                                    : QStringLiteral("Withdrawal"));
    }
}

void QIFUtilities::noteTransferAccountTypes()
{
    // The file's own accounts by name (letter case aside), each with the
    // type its section kind stands for.
    QHash<QString, qint32> types;
    for (const QIFRegister &account : m_registers) {
        const QString name = account.info.value(QVTImportKey::name).toString().trimmed().toCaseFolded();
        const QVariant kind = account.info.value(QVTImportKey::registerType);
        // The first register that has both a name and a type found in the table settles that name;
        // later ones do not change it.
        if (name.isEmpty() || !kind.isValid() || types.contains(name))
            continue;
        static const QHash<int, qint32> accountTypes{{0, 0}, {1, 2}, {4, 4}, {6, 8}, {7, 7}, {8, 9}};
        // Codes 2, 3 and 9 are not in the table, so category, price and security registers add no
        // account name.
        if (accountTypes.contains(kind.toInt()))
            types.insert(name, accountTypes.value(kind.toInt()));
    }
    if (types.isEmpty())
        return;
    auto note = [&types](QVariantMap &record) {
        const QString name = record.value(QVTImportKey::category).toString().trimmed().toCaseFolded();
        if (!name.isEmpty() && types.contains(name))
            record.insert(QVTImportKey::transferAccountType, types.value(name));
    };
    for (QIFRegister &account : m_registers) {
        for (QVariantMap &transaction : account.transactions) {
            if (transaction.value(QVTImportKey::categoryIsTransfer).toBool())
                note(transaction);
            const auto splitsAt = transaction.constFind(QVTImportKey::splits);
            if (splitsAt == transaction.cend() || splitsAt->toList().isEmpty())
                continue;
            QVariantList splits = splitsAt->toList();
            bool changed = false;
            for (QVariant &entry : splits) {
                QVariantMap split = entry.toMap();
                if (!split.value(QVTImportKey::transfer).toBool())
                    continue;
                // Splits lost their brackets when they were read, so a category such as "Savings"
                // can be looked up by name directly.
                note(split);
                // The split is a copy out of the list, and the list a copy out of the transaction,
                // so both have to be put back for the change to last.
                entry = split;
                changed = true;
            }
            if (changed)
                transaction.insert(QVTImportKey::splits, splits);
        }
    }
}

void QIFUtilities::removeTransferTransactions()
{
    QIFTransferCleanup(m_registers).removeTransferTransactions();
}
