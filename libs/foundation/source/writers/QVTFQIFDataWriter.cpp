/*
 * Writes accounts, categories and transactions as QIF text, where each line starts with a tag
 * character and "^" closes a record. Record gathers the lines, and a single method encodes the
 * finished text and hands it to the stream. The public transaction methods are thin wrappers that
 * shape the category, account or missing fields for a few raw methods. The class does not check
 * the order of calls: the caller runs beginWriting first, starts a list before its records, and
 * follows each transaction and its split items with endTransaction.
 */
#include "writers/QVTFQIFDataWriter.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNSDecimalNumber_Utils.h"
#include "locale/TextEncoding.h"

#include <QBuffer>

#include <cerrno>

using mirvo::Decimal;
using mirvo::Error;

namespace {

using OptionalDecimal = std::optional<Decimal>;

// One record under construction; lines whose value is missing are skipped.
class Record
{
public:
    // Writes the line whatever it holds; callers use this form for lines that must not drop out,
    // such as the name or the closing "^".
    void line(const QString &text) { m_text += text + QLatin1Char('\n'); }
    void line(QLatin1Char tag, const QString &value)
    {
        // Only null counts as missing. An empty but non-null memo still gives a line with the bare
        // tag "M".
        if (!value.isNull())
            line(tag + value);
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Uses the Decimal's own text, so a formatter set with setAmountFormatter has no effect on these
// fields. A missing value gives null, which makes Record skip the line.
QString plain(const OptionalDecimal &value)
{
    return value ? value->toString() : QString();
}

// Brackets mark an account, so that an L or S line can tell a transfer from a category: "Savings"
// becomes "[Savings]". Null stays null, as otherwise a missing account would come out as "[]".
QString bracketed(const QString &account)
{
    return account.isNull() ? QString() : QLatin1Char('[') + account + QLatin1Char(']');
}

// Any value other than 1 or 2 writes no line at all.
void clearedLine(Record &record, std::int32_t cleared)
{
    if (cleared == 1)
        record.line(QStringLiteral("Cc"));
    else if (cleared == 2)
        record.line(QStringLiteral("CR"));
}

} // namespace

QVTFQIFDataWriter::QVTFQIFDataWriter() = default;
QVTFQIFDataWriter::~QVTFQIFDataWriter() = default;

// Without a stream from the caller, output collects in a memory buffer that can be fetched here
// after writing. Ownership is shared, so the device lives on while either side holds it.
std::shared_ptr<QIODevice> QVTFQIFDataWriter::stream()
{
    if (!m_stream)
        m_stream = std::make_shared<QBuffer>();
    return m_stream;
}

// The device is not opened here, so set it before beginWriting. Passing null drops the current
// one, and the next call to stream() makes a new buffer.
void QVTFQIFDataWriter::setStream(std::shared_ptr<QIODevice> stream)
{
    m_stream = std::move(stream);
}

const mirvo::DateFormatter &QVTFQIFDataWriter::dateFormatter()
{
    // Built on first use and then kept, so a later change of the current locale does not alter the
    // dates of this writer.
    if (!m_dateFormatter) {
        mirvo::DateFormatter formatter(mirvo::Locale::current());
        formatter.setDateStyle(mirvo::DateFormatter::Style::Short);
        formatter.setTimeStyle(mirvo::DateFormatter::Style::None);
        m_dateFormatter = std::move(formatter);
    }
    return *m_dateFormatter;
}

void QVTFQIFDataWriter::setDateFormatter(const mirvo::DateFormatter &formatter)
{
    m_dateFormatter = formatter;
}

const mirvo::NumberFormatter &QVTFQIFDataWriter::amountFormatter()
{
    if (!m_amountFormatter) {
        mirvo::NumberFormatter formatter(mirvo::NumberFormatter::Style::Decimal, mirvo::Locale::current());
        // Amounts have at least two decimals: 5 is written as 5.00 where the locale uses a decimal
        // point.
        formatter.setMinimumFractionDigits(2);
        m_amountFormatter = std::move(formatter);
    }
    return *m_amountFormatter;
}

void QVTFQIFDataWriter::setAmountFormatter(const mirvo::NumberFormatter &formatter)
{
    m_amountFormatter = formatter;
}

QString QVTFQIFDataWriter::formatted(const Decimal &amount)
{
    return amountFormatter().stringFromNumber(amount);
}

QString QVTFQIFDataWriter::formattedDate(const QDateTime &date)
{
    // An invalid date gives null, so its D line is left out of the record.
    return date.isValid() ? dateFormatter().format(date) : QString();
}

bool QVTFQIFDataWriter::wrtieStringToStream(const QString &string, Error *error)
{
    // An encoding number that is not known and text that the encoding cannot express both end in
    // the same error below, before any byte of this string reaches the device.
    const std::optional<mirvo::TextEncoding> encoding = mirvo::TextEncoding::fromNumber(m_encoding);
    const std::optional<QByteArray> bytes = encoding ? encoding->encode(string) : std::nullopt;
    if (!bytes) {
        mirvo::setError(error, Error(QString::fromLatin1(kCocoaErrorDomain), kInapplicableStringEncodingError,
                                     QVariantMap{{QString::fromLatin1(kStringEncodingErrorKey), m_encoding}}));
        return false;
    }
    QIODevice &device = *stream();
    // The device reports a failed write as -1, and its own message travels on in the error. Text
    // written by earlier calls stays in the stream.
    if (device.write(*bytes) == -1) {
        mirvo::setError(error, Error(QString::fromLatin1(kStreamErrorDomain), EIO, device.errorString()));
        return false;
    }
    return true;
}

bool QVTFQIFDataWriter::beginWriting(Error *error)
{
    Q_UNUSED(error);
    QIODevice &device = *stream();
    // A device the caller has already opened keeps its mode and position, so the export can follow
    // content that is already there.
    if (!device.isOpen())
        device.open(QIODevice::WriteOnly);
    return true;
}

// Leaves the device open; closing it is up to whoever holds the stream.
bool QVTFQIFDataWriter::endWriting(Error *error)
{
    Q_UNUSED(error);
    return true;
}

// Builds lines of the form "!Name:Type", such as "!Option:AutoSwitch".
bool QVTFQIFDataWriter::writeExportHeaderName(const QString &name, const QString &type, Error *error)
{
    return wrtieStringToStream(QLatin1Char('!') + name + QLatin1Char(':') + type + QLatin1Char('\n'), error);
}

bool QVTFQIFDataWriter::beginAccountList(Error *error)
{
    // The second header is written only when the first succeeded, so the error is that of the
    // first failure.
    return writeExportHeaderName(QStringLiteral("Option"), QStringLiteral("AutoSwitch"), error)
        && wrtieStringToStream(QStringLiteral("!Account\n"), error);
}

bool QVTFQIFDataWriter::writeAccountName(const QString &name, std::int32_t type, const QString &description,
                                         const OptionalDecimal &balance, const OptionalDecimal &creditLimit,
                                         const OptionalDecimal &salesTaxRate, Error *error)
{
    assertName(name, __func__, __LINE__);
    Record record;
    record.line(QLatin1Char('N') + name);
    record.line(QLatin1Char('T') + stringForAccountType(type));
    // Optional numbers are passed as null when missing and drop out, while the name and type lines
    // are always there.
    record.line(QLatin1Char('R'), plain(salesTaxRate));
    // Tested here because Record skips only null, and an empty description would leave a bare "D".
    if (!description.isEmpty())
        record.line(QLatin1Char('D') + description);
    record.line(QLatin1Char('L'), plain(creditLimit));
    record.line(QLatin1Char('$'), plain(balance));
    record.line(QStringLiteral("^"));
    return wrtieStringToStream(record.text(), error);
}

// Ends the AutoSwitch option that beginAccountList switched on, so the two calls belong together.
bool QVTFQIFDataWriter::endAccountList(Error *error)
{
    return wrtieStringToStream(QStringLiteral("!Clear:AutoSwitch\n"), error);
}

bool QVTFQIFDataWriter::beginCategoryList(Error *error)
{
    return wrtieStringToStream(QStringLiteral("!Type:Cat\n"), error);
}

bool QVTFQIFDataWriter::writeCategoryName(const QString &name, std::int32_t type, const QString &description,
                                          bool taxible, const QString &taxCode, Error *error)
{
    assertName(name, __func__, __LINE__);
    Record record;
    record.line(QLatin1Char('N') + name);
    // 1 marks income, 0 and 2 mark an expense; for any other type the record has neither line.
    if (type == 1)
        record.line(QStringLiteral("I"));
    else if (type == 0 || type == 2)
        record.line(QStringLiteral("E"));
    if (!description.isEmpty())
        record.line(QLatin1Char('D') + description);
    if (taxible)
        record.line(QStringLiteral("T"));
    record.line(QLatin1Char('R'), taxCode);
    record.line(QStringLiteral("^"));
    return wrtieStringToStream(record.text(), error);
}

// The list has no closing line, since each category record ends with its own "^".
bool QVTFQIFDataWriter::endCategoryList(Error *error)
{
    Q_UNUSED(error);
    return true;
}

// Names the account first and then opens its register, so that the transactions written next
// belong to it. For type 4 the account line is "TMutualFund" but the register header is
// "!Type:Invst".
bool QVTFQIFDataWriter::beginTransactionListAccountName(const QString &name, std::int32_t type, Error *error)
{
    assertName(name, __func__, __LINE__);
    // Mutual funds and retirement accounts are listed as investment registers.
    const std::int32_t registerType = (type == 4 || type == 5) ? 3 : type;
    Record record;
    record.line(QStringLiteral("!Account"));
    record.line(QLatin1Char('N') + name);
    record.line(QLatin1Char('T') + stringForAccountType(type));
    record.line(QStringLiteral("^"));
    record.line(QStringLiteral("!Type:") + stringForAccountType(registerType));
    return wrtieStringToStream(record.text(), error);
}

// Leaves the record open without "^", because split items may still follow; endTransaction closes
// it.
bool QVTFQIFDataWriter::writeRawNonInvesmtmentTransactionAmount(const OptionalDecimal &amount, const QDateTime &date,
                                                                std::int32_t cleared, const QString &refNum,
                                                                const QString &payee, const QString &memo,
                                                                const QString &address, const QString &lField,
                                                                Error *error)
{
    Q_UNUSED(address);
    Record record;
    record.line(QLatin1Char('D'), formattedDate(date));
    // Unlike the optional fields, the T line is always written; a missing amount falls back to a
    // default Decimal.
    record.line(QLatin1Char('T') + formatted(amount.value_or(Decimal())));
    clearedLine(record, cleared);
    record.line(QLatin1Char('N'), refNum);
    record.line(QLatin1Char('P'), payee);
    record.line(QLatin1Char('M'), memo);
    record.line(QLatin1Char('L'), lField);
    return wrtieStringToStream(record.text(), error);
}

bool QVTFQIFDataWriter::writeNonInvesmtmentTransactionAmount(const OptionalDecimal &amount, const QDateTime &date,
                                                             std::int32_t cleared, const QString &refNum,
                                                             const QString &payee, const QString &memo,
                                                             const QString &address, const QString &category,
                                                             Error *error)
{
    // The category goes into the L line without brackets, which sets it apart from a transfer.
    return writeRawNonInvesmtmentTransactionAmount(amount, date, cleared, refNum, payee, memo, address, category,
                                                   error);
}

bool QVTFQIFDataWriter::writeNonInvesmtmentTransferAmount(const OptionalDecimal &amount, const QDateTime &date,
                                                          std::int32_t cleared, const QString &refNum,
                                                          const QString &payee, const QString &memo,
                                                          const QString &address, const QString &account,
                                                          Error *error)
{
    return writeRawNonInvesmtmentTransactionAmount(amount, date, cleared, refNum, payee, memo, address,
                                                   bracketed(account), error);
}

bool QVTFQIFDataWriter::writeNonInvesmtmentSplitTransactionAmount(const OptionalDecimal &amount, const QDateTime &date,
                                                                  std::int32_t cleared, const QString &refNum,
                                                                  const QString &payee, const QString &memo,
                                                                  const QString &address, Error *error)
{
    // The null last field leaves out the L line, as each split item names its own category or
    // account in an S line. Write the items right after this call, then endTransaction.
    return writeRawNonInvesmtmentTransactionAmount(amount, date, cleared, refNum, payee, memo, address, QString(),
                                                   error);
}

bool QVTFQIFDataWriter::writeRawNonInvesmtmentSplitItemAmount(const OptionalDecimal &amount, const QString &memo,
                                                              const QString &sField, Error *error)
{
    Record record;
    // Split amounts change sign on the way out: an item passed as 30 is written as minus 30.
    // Callers must not negate them beforehand, while the transaction's own amount is written as
    // given.
    record.line(QLatin1Char('$') + formatted(qvtfDecimalNumberByNegatingNumber(amount.value_or(Decimal()))));
    record.line(QLatin1Char('E'), memo);
    record.line(QLatin1Char('S'), sField);
    return wrtieStringToStream(record.text(), error);
}

bool QVTFQIFDataWriter::writeNonInvesmtmentSplitItemAmount(const OptionalDecimal &amount, const QString &memo,
                                                           const QString &category, Error *error)
{
    return writeRawNonInvesmtmentSplitItemAmount(amount, memo, category, error);
}

bool QVTFQIFDataWriter::writeNonInvesmtmentSplitTransferItemAmount(const OptionalDecimal &amount, const QString &memo,
                                                                   const QString &account, Error *error)
{
    // The brackets make the S line name an account, just as they do in the L line of an unsplit
    // transfer.
    return writeRawNonInvesmtmentSplitItemAmount(amount, memo, bracketed(account), error);
}

bool QVTFQIFDataWriter::writeRawInvesmtmentTransactionType(std::int32_t type, const QString &security,
                                                           const QDateTime &date, const OptionalDecimal &price,
                                                           const OptionalDecimal &qField,
                                                           const OptionalDecimal &commission,
                                                           const OptionalDecimal &transactionAmount,
                                                           std::int32_t cleared, const QString &payee,
                                                           const QString &memo, const QString &lField,
                                                           const OptionalDecimal &lFieldAmount, Error *error)
{
    // A missing number here drops its line, where the cash transactions would write a default
    // amount. A stock split relies on this to leave out price, commission and total.
    const auto formattedOrMissing = [this](const OptionalDecimal &value) {
        return value ? formatted(*value) : QString();
    };
    Record record;
    record.line(QLatin1Char('D'), formattedDate(date));
    // In investment records the N line carries the action word, whereas cash transactions use it
    // for the reference number.
    record.line(QLatin1Char('N') + stringForInvestmentAction(type));
    record.line(QLatin1Char('Y'), security);
    record.line(QLatin1Char('I'), formattedOrMissing(price));
    record.line(QLatin1Char('Q'), formattedOrMissing(qField));
    record.line(QLatin1Char('T'), formattedOrMissing(transactionAmount));
    clearedLine(record, cleared);
    record.line(QLatin1Char('P'), payee);
    record.line(QLatin1Char('M'), memo);
    record.line(QLatin1Char('O'), formattedOrMissing(commission));
    record.line(QLatin1Char('L'), lField);
    // Written with the Decimal's own text, while the other amounts in this record go through the
    // amount formatter.
    record.line(QLatin1Char('$'), plain(lFieldAmount));
    return wrtieStringToStream(record.text(), error);
}

bool QVTFQIFDataWriter::writeInvesmtmentTransactionType(std::int32_t type, const QString &security,
                                                        const QDateTime &date, const OptionalDecimal &price,
                                                        const OptionalDecimal &quantity,
                                                        const OptionalDecimal &commission,
                                                        const OptionalDecimal &transactionAmount, std::int32_t cleared,
                                                        const QString &payee, const QString &memo, Error *error)
{
    // With no account and no transfer amount, the record has neither an L nor a "$" line.
    return writeRawInvesmtmentTransactionType(type, security, date, price, quantity, commission, transactionAmount,
                                              cleared, payee, memo, QString(), std::nullopt, error);
}

bool QVTFQIFDataWriter::writeInvesmtmentSplitSecurity(const QString &security, const QDateTime &date,
                                                      const OptionalDecimal &ratio, std::int32_t cleared,
                                                      const QString &memo, Error *error)
{
    // 34 is the index of "StkSplit" in the table of stringForInvestmentAction, so the two must
    // change together. The ratio takes the place of the quantity and ends up in the Q line.
    return writeRawInvesmtmentTransactionType(34, security, date, std::nullopt, ratio, std::nullopt, std::nullopt,
                                              cleared, QString(), memo, QString(), std::nullopt, error);
}

bool QVTFQIFDataWriter::writeInvesmtmentTransferType(std::int32_t type, const QString &security,
                                                     const QDateTime &date, const OptionalDecimal &price,
                                                     const OptionalDecimal &quantity, const OptionalDecimal &commission,
                                                     const OptionalDecimal &transactionAmount, std::int32_t cleared,
                                                     const QString &payee, const QString &memo, const QString &account,
                                                     const OptionalDecimal &transferAmount, Error *error)
{
    // Differs from the plain investment transaction only in the bracketed account on the L line
    // and the transfer amount on the "$" line.
    return writeRawInvesmtmentTransactionType(type, security, date, price, quantity, commission, transactionAmount,
                                              cleared, payee, memo, bracketed(account), transferAmount, error);
}

// Closes cash and investment transactions alike. Call it once per transaction, after any split
// items; without it the next transaction's lines would run into the same record.
bool QVTFQIFDataWriter::endTransaction(Error *error)
{
    return wrtieStringToStream(QStringLiteral("^\n"), error);
}

// Nothing marks the end of a register; the next list begins with a header of its own.
bool QVTFQIFDataWriter::endTransactionList(Error *error)
{
    Q_UNUSED(error);
    return true;
}

QString QVTFQIFDataWriter::stringForAccountType(std::int32_t type)
{
    // The position in the table is the type number. beginTransactionListAccountName relies on 3
    // being "Invst" and on 4 and 5 being the fund and retirement accounts, so the order must stay.
    static const char *const kWords[] = {"Bank", "Cash", "CCard", "Invst", "MutualFund", "401k/403B", "Oth A", "Oth L"};
    if (type < 0 || type >= std::int32_t(std::size(kWords)))
        return QStringLiteral("Bank");
    return QString::fromLatin1(kWords[type]);
}

QString QVTFQIFDataWriter::stringForInvestmentAction(std::int32_t action)
{
    static const char *const kWords[] = {
        "Cash",        "Buy",      "BuyX",     "Sell",     "SellX",   "BuyToCover", "BuyToCoverX", "SellShort",
        "SellShortX",  "CGLong",   "CGLongX",  "CGMid",    "CGMidX",  "CGShort",    "CGShortX",    "Div",
        "DivX",        "IntInc",   "IntIncX",  "MargInt",  "MargIntX", "RtnCap",    "RtnCapX",     "ReinvDiv",
        "ReinvInt",    "ReinvLg",  "ReinvMd",  "ReinvSh",  "XIn",     "XOut",       "MiscExp",     "MiscExpX",
        "MiscInc",     "MiscIncX", "StkSplit",
    };
    // Numbers outside 0 to 34 fall back to "Cash", which is also the word for 0, so the N line is
    // never without an action.
    if (action < 0 || action >= std::int32_t(std::size(kWords)))
        return QStringLiteral("Cash");
    return QString::fromLatin1(kWords[action]);
}

// Callers pass their own function name and line, so the report points at the method that got the
// empty name and not at this helper. A null name counts as empty too.
void QVTFQIFDataWriter::assertName(const QString &name, const char *method, int line)
{
    // When the handler returns, the record is written all the same.
    if (name.isEmpty()) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QString::fromLatin1(method), this, QStringLiteral("libs/foundation/source/writers/QVTFQIFDataWriter"), line,
            QStringLiteral("We have to have an account name"));
    }
}
