/*
 * Turns a statement or register file into reviews that a person checks before anything is booked,
 * or into an alert or an open question. importFile() goes the whole way: it picks a reader by
 * path, reads the text, refuses unsuited text, parses and fills an Outcome. The steps it uses
 * share no state; all passes through arguments and returned structs. When the date format cannot
 * be told, a step stops with an example date, and the caller runs it again with the answer.
 * Trouble with the content comes back as an alert, while an error means the file was not read.
 */
#include "QVTImportFileSteps.h"

#include "QVTImportReviewController.h"

#include "readers/QVTDateFormatInterpreter.h"
#include "readers/TextImportUtility.h"
#include "routing/QVTCSVImportConverter.h"

#include "base/CSVScanner.h"

#include "QVTOFXLogging.h"
#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"

#include <QFileInfo>

namespace QVTImportFileSteps {

namespace {

// The error of a file whose reader needs its window's answer.
constexpr auto kImportErrorDomain = "QVTImportErrorDomain";
// Goes out with the domain above when importFile() gets a CSV file and the answers hold no
// columns.
constexpr int kColumnsNotAnswered = 23;

// Nothing a statement file holds came out of the parse: the file is no OFX
// at all, though it parsed without an error (text without markup does).
bool holdsNoStatement(QVTOFXParser &parser)
{
    // Meaningful only after parse(). One part that is not empty is enough, so a statement with
    // sign-on details and no transactions still passes as a statement.
    return parser.signOnInfo().isEmpty() && parser.accounts().isEmpty() && parser.bankTransactions().isEmpty()
        && parser.investmentTransactions().isEmpty();
}

// An entry that is not a map becomes an empty one, so the result has as many items as the list.
QList<QVariantMap> dictionaries(const QVariantList &list)
{
    QList<QVariantMap> items;
    items.reserve(list.size());
    for (const QVariant &item : list)
        items.append(item.toMap());
    return items;
}

} // namespace

// Null stands both for no selection and for an account of another role, so callers have one case
// to handle: the review opens without an account.
QVTPrimaryAccount *accountForImport(QVTPrimaryAccount *selected)
{
    return selected && selected->accountRole() == 1 ? selected : nullptr;
}

// An empty result means the text may be parsed; otherwise it is the alert to show. Reader::None
// passes without a look at the text.
std::optional<QString> refusalOfText(QVTImportFileRoute::Reader reader, const QString &text, const QString &fileName)
{
    if (reader == QVTImportFileRoute::Reader::None || QVTImportFileRoute::textSuitsReader(reader, text))
        return std::nullopt;
    return QVTImportFileRoute::notSuitedText(reader, fileName);
}

// Ends in one of three ways: an alert, a parser waiting for a date format, or registers with their
// problems. The result is taken by value because its parts are moved on into the Reading.
Reading afterQIFReading(QVTQIFReadOperation::Result read, const QString &fileName,
                        const std::optional<QString> &dateSheetAnswer)
{
    Reading reading;
    // A file without a transaction (a list of categories or memorized
    // items only) has no dates to ask about and nothing to review.
    const QVariantList &registers = read.waitingParser ? read.waitingParser->registers() : read.registers;
    if (!QVTQIFRegisterRouting::holdsTransactions(registers)) {
        reading.alert = QVTImportFileRoute::nothingToImportText(fileName);
        return reading;
    }
    if (read.waitingParser && !dateSheetAnswer) {
        // The waiting parser itself is handed over, so a caller can take its example date and go
        // on from it once the format is chosen.
        reading.dateSheet = std::move(read.waitingParser);
        return reading;
    }
    // From here on the variable registers must not be used: it may refer into the result or the
    // parser that this assignment replaces.
    if (read.waitingParser)
        read = QVTQIFReadOperation::readInChosenFormat(*read.waitingParser, *dateSheetAnswer);
    reading.registers = std::move(read.registers);
    reading.problems = std::move(read.problems);
    return reading;
}

// The maps and the time zone have to be in place before parse(), which works with them. This road
// sets neither an alert nor a date question, so importFile() goes straight on to the reviews.
Reading readTCFText(const QString &text, const QTimeZone &zone)
{
    TextImportUtility reader(text);
    reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    reader.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
    reader.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
    reader.setTimeZone(zone);
    reader.parse();
    Reading reading;
    reading.registers = reader.registers();
    reading.problems = reader.problems();
    return reading;
}

// Fills one of three parts: unreadable with the reason, the download fields for a file with at
// most one account, or one review for each account that has transactions.
StatementReading readStatement(const QByteArray &data, QVTImportFileRoute::Encoding encoding)
{
    StatementReading reading;
    QVTOFXParser parser(data, QVTImportFileRoute::textEncodingOf(encoding));
    if (!parser.isValidOFX()) {
        reading.unreadable = qvtLocalizedString(QStringLiteral("It is a web page, not a statement."));
        return reading;
    }
    // Set before parsing, because the loop over several accounts below reads the transactions out
    // of each account's own map.
    parser.setPutTransactionsIntoAccounts(true);
    parser.parse();
    // Half a statement is not imported: the person would take the rest for gone.
    if (!parser.parseError().isNull()) {
        qCWarning(qvtOFXLog) << "Could not read the statement file:" << parser.parseError().localizedDescription();
        reading.unreadable = parser.parseError().localizedDescription();
        return reading;
    }
    if (holdsNoStatement(parser)) {
        reading.unreadable = qvtLocalizedString(QStringLiteral("It holds no OFX or QFX statement."));
        return reading;
    }
    mirvo::Error mappingError;
    const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn(&mappingError);
    if (!mappingError.isNull()) {
        reading.unreadable = mappingError.localizedDescription();
        return reading;
    }
    // Has to run before finalParsedOFXInfo() is read below, since that holds what this conversion
    // makes.
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(mapping);

    const QVariantList accounts = parser.accounts();
    // Zero counts as one: a file whose transactions stand outside an account takes the download
    // road too. With two or more accounts each is reviewed apart.
    if (accounts.size() <= 1) {
        reading.download = true;
        reading.downloadedTransactions = parser.finalParsedOFXInfo().value(QVTOFXFinalTransactions).toList();
        reading.ledgerBalanceInfo = parser.balanceInfo().value_or(QVariantMap());
        return reading;
    }
    for (const QVariant &entry : accounts) {
        const QVariantMap statementAccount = entry.toMap();
        // An account without transactions gets no review: of three accounts with 4, 0 and 2
        // transactions, two reviews are made.
        QList<QVariantMap> transactions = dictionaries(statementAccount.value(QVTOFXTransactions).toList());
        if (transactions.isEmpty())
            continue;
        // The balance is left out and the account is null here; importFile() puts the selected
        // account in. The trimmed account type becomes the tab's label, which tells the reviews of
        // one file apart.
        reading.reviews.append({std::move(transactions), std::nullopt, nullptr,
                                statementAccount.value(QStringLiteral("ACCTTYPE")).toString().trimmed()});
    }
    return reading;
}

// The amount may come as a Decimal, which is taken as it is without a trip through text, or as
// something with a text form, which is read strictly. An empty map leaves the amount missing and
// the date invalid.
ImportLedgerBalance ledgerBalanceOf(const QVariantMap &ledgerBalanceInfo)
{
    ImportLedgerBalance ledger;
    const QVariant amount = ledgerBalanceInfo.value(QStringLiteral("balance"));
    if (amount.metaType() == QMetaType::fromType<mirvo::Decimal>())
        ledger.ledgerBalance = amount.value<mirvo::Decimal>();
    else if (!amount.toString().isEmpty()) // missing unless exactly a number
        ledger.ledgerBalance = mirvo::Decimal::fromStringExactly(amount.toString());
    ledger.ledgerBalanceDate = ledgerBalanceInfo.value(QStringLiteral("date")).toDateTime();
    return ledger;
}

QList<StatementReview> reviewsForDownload(const QVariantList &transactions, const QVariantMap &ledgerBalanceInfo,
                                          QVTPrimaryAccount *account)
{
    // A balance alone opens no review.
    if (transactions.isEmpty())
        return {};
    // A single review with an empty label, so that statementTabLabel() names the tab after the
    // review's account.
    return {{dictionaries(transactions), ledgerBalanceOf(ledgerBalanceInfo), account, QString()}};
}

void openStatementReview(QVTImportReviewController &review, const StatementReview &route)
{
    // A review opened without items is filled later (a CSV file's, once its
    // columns are named).
    if (!route.transactions.isEmpty())
        review.setImportTransactions(route.transactions);
    // Only a source account takes imported items; any other waits for one.
    if (QVTPrimaryAccount *account = accountForImport(route.account))
        review.setSelectedAccount(account);
    // Without a balance the review keeps what it has. A balance that is present may still lack its
    // amount, when the text was not a number.
    if (route.balance) {
        review.setOnlineLedgerBalance(route.balance->ledgerBalance);
        review.setOnlineLedgerBalanceDate(route.balance->ledgerBalanceDate);
    }
}

// The file's own label goes first, then the label of the review's account, and "Import" as long as
// no account is selected.
QString statementTabLabel(const QVTImportReviewController &review, const QString &label)
{
    if (!label.isEmpty())
        return label;
    return review.selectedAccount() ? review.tabLabel() : qvtLocalizedString(QStringLiteral("Import"));
}

// An empty result means no format could be told; afterCSVColumns() takes it as the sign to ask.
QString guessedCSVDateFormat(const QStringList &dateTexts)
{
    QVTDateFormatInterpreter interpreter(dateTexts);
    interpreter.setUse10_4Style(true);
    return interpreter.dateFormatByParsing();
}

// The guess goes before the person's answer: the answer counts only where the guess comes back
// empty or no guess function is given. Without date texts nothing is asked, and the rows are read
// with an empty format.
CSVReading afterCSVColumns(const QList<QStringList> &rows, const QList<int> &codes, QVTPrimaryAccount *account,
                           QVTAccountsPackage *package, const std::function<QString(const QStringList &)> &guess,
                           const std::optional<QString> &dateChooserAnswer, const QList<int> &rowLines)
{
    CSVReading reading;
    QString dateFormat;
    const QStringList dateTexts = QVTCSVImportConverter::dateColumnTexts(rows, codes);
    if (!dateTexts.isEmpty()) {
        dateFormat = guess ? guess(dateTexts) : QString();
        if (dateFormat.isEmpty() && !dateChooserAnswer) {
            // The last text serves as the example: of three dates, the third.
            reading.dateChooserSample = dateTexts.constLast();
            return reading;
        }
        // An answer is sure to be there: an empty format without one has already returned above.
        if (dateFormat.isEmpty())
            dateFormat = *dateChooserAnswer;
    }
    // The line numbers go along with the rows, so that the converter can relate a row to its place
    // in the file.
    QVTCSVImportConverter::Reading rowsRead =
        QVTCSVImportConverter::forAccount(dateFormat, account, package).read(rows, codes, rowLines);
    reading.transactions = std::move(rowsRead.transactions);
    reading.leftOut = std::move(rowsRead.leftOut);
    return reading;
}

QList<QVTQIFRegisterReview> reviewsForRegisters(const QVariantList &registers, QVTPrimaryAccount *account,
                                                QVTAccountsPackage *package)
{
    // An account that cannot take imported items is passed on as null, just as if none were
    // selected.
    return QVTQIFRegisterRouting::reviewsForRegisters(registers, accountForImport(account), package);
}

void openReview(QVTImportReviewController &review, const QVTQIFRegisterReview &route)
{
    review.setFileAccount(route.fileAccountName, route.fileAccountType);
    // The account is set as the routing gave it, null included, where openStatementReview()
    // filters it first.
    review.setSelectedAccount(route.account);
    review.setRegistrars(route.registers);
}

// True means the outcome tells what happened, be it reviews, an alert or an example date to ask
// about. False means the columns are missing or the file could not be read; the outcome is then
// empty.
bool importFile(const QString &path, QVTPrimaryAccount *selected, QVTAccountsPackage *package,
                const SheetAnswers &answers, const QTimeZone &zone, Outcome *outcome, mirvo::Error *error)
{
    *outcome = Outcome();
    const QVTImportFileRoute::Reader reader = QVTImportFileRoute::readerForImportCommand(path);
    // Checked before the file is read, since without the columns there is nothing to do with its
    // rows.
    if (reader == QVTImportFileRoute::Reader::CSV && !answers.columns) {
        if (error)
            *error = mirvo::Error(QString::fromLatin1(kImportErrorDomain), kColumnsNotAnswered,
                                  QStringLiteral("A CSV file's columns are named on its set-up sheet."));
        return false;
    }
    QVTImportFileRoute::ReadText read;
    if (!QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::ImportCommand, &read, error))
        return false;
    const QString fileName = QFileInfo(path).fileName();
    if (const std::optional<QString> refused = refusalOfText(reader, read.text, fileName)) {
        outcome->alert = refused;
        return true;
    }
    // Filtered once here; the CSV, QFX, QIF and TCF roads below all use this account and not the
    // selection.
    QVTPrimaryAccount *account = accountForImport(selected);
    if (reader == QVTImportFileRoute::Reader::CSV) {
        // The review opens at once; the column sheet's answer fills it.
        const CSVReading csv = afterCSVColumns(csvRows(read.text), *answers.columns, account, package,
                                               guessedCSVDateFormat, answers.dateFormat, csvRowLines(read.text));
        // The question carries the example date alone. The caller runs the whole import again with
        // answers.dateFormat set, and the file is read afresh.
        if (csv.dateChooserSample) {
            outcome->dateSheetExample = csv.dateChooserSample;
            return true;
        }
        // Set before the test for an empty result, so the rows left out are reported even when
        // none remain to review.
        outcome->problems = csv.leftOut;
        // A file of only its header (or footer) holds nothing to review.
        if (csv.transactions.isEmpty())
            outcome->alert = QVTImportFileRoute::nothingToImportText(fileName);
        else
            outcome->statementReviews = {{csv.transactions, std::nullopt, account, QString()}};
        return true;
    }
    if (reader == QVTImportFileRoute::Reader::QFX) {
        // The OFX parser takes bytes, so the text is turned back into the encoding it was read in,
        // and the same encoding goes to the parser.
        const std::optional<QByteArray> data = QVTImportFileRoute::lossyData(read.text, read.encoding);
        if (!data) {
            outcome->alert = qvtLocalizedString(QStringLiteral("Error Converting File"));
            return true;
        }
        StatementReading statement = readStatement(*data, read.encoding);
        if (statement.unreadable) {
            outcome->alert = qvtLocalizedString(QStringLiteral("The file could not be imported."));
            return true;
        }
        if (statement.download) {
            outcome->statementReviews =
                reviewsForDownload(statement.downloadedTransactions, statement.ledgerBalanceInfo, account);
        } else {
            // The reviews came back without an account; each gets the selected one, or null when
            // the selection cannot take imports.
            for (StatementReview &review : statement.reviews)
                review.account = account;
            outcome->statementReviews = std::move(statement.reviews);
        }
        return true;
    }
    // A reader that is not CSV, QFX or QIF is treated as TCF. For QIF, a date format saved for the
    // account is tried, and an answer from the date sheet goes to afterQIFReading().
    Reading reading = reader == QVTImportFileRoute::Reader::QIF
                          ? afterQIFReading(QVTQIFReadOperation::read(
                                                read.text, QVTQIFReadOperation::savedDateFormat(account), zone),
                                            fileName, answers.dateFormat)
                          : readTCFText(read.text, zone);
    if (reading.alert) {
        outcome->alert = reading.alert;
        return true;
    }
    // Only the example date is kept; the waiting parser goes with this Reading, and the next call
    // parses the text from the start.
    if (reading.dateSheet) {
        outcome->dateSheetExample = reading.dateSheet->QIFDateString();
        return true;
    }
    // Reached with registers that need no further answer; a file with several registers may give
    // several reviews.
    outcome->reviews = reviewsForRegisters(reading.registers, account, package);
    outcome->problems = std::move(reading.problems);
    return true;
}

} // namespace QVTImportFileSteps
