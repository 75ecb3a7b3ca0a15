#pragma once

#include "readers/QIFUtilities.h"
#include "readers/QVTImportProblem.h"
#include "readers/QVTQIFReadOperation.h"
#include "routing/QVTImportFileRoute.h"
#include "routing/QVTQIFRegisterRouting.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QVTAccountsPackage;
class QVTImportReviewController;
class QVTPrimaryAccount;

// The balance a bank reported with its statement.
struct ImportLedgerBalance
{
    std::optional<mirvo::Decimal> ledgerBalance;
    QDateTime ledgerBalanceDate;
};

// The Import… command's road from a chosen file to its open reviews,
// without a window. The document's importer takes these steps one at a time
// with its alerts, sheets and tabs between them (the QIF text read on a
// queue thread, the date sheet answered later, the tabs opened half a
// second after a reader answered); importFile() takes the same steps at
// once, on this thread, for a caller that holds every answer already. What
// each review's finish may do is the review's own
// (QVTImportReviewController::canImport()).
namespace QVTImportFileSteps {

// What a reader made of a file's text.
struct Reading
{
    // The one sentence shown instead of a review.
    std::optional<QString> alert;
    // The QIF reader waiting for the date sheet's answer; the sheet shows
    // its example date.
    std::optional<QIFUtilities> dateSheet;
    // Otherwise the registers to review, and the records the reader left
    // out (listed in an alert beside the reviews).
    QVariantList registers;
    QVTImportProblems problems;
};

// One review of import dictionaries: a statement's (a QFX or OFX file), or
// a CSV file's rows.
struct StatementReview
{
    QList<QVariantMap> transactions;
    std::optional<ImportLedgerBalance> balance;
    QVTPrimaryAccount *account = nullptr;
    // The statement's account type, the tab's label while the opener's
    // own; empty for the usual label.
    QString label;
};

// What a statement file's bytes come to.
struct StatementReading
{
    // Why nothing is imported ("It holds no OFX or QFX statement."); none
    // when the file reads.
    std::optional<QString> unreadable;
    // A file of at most one account goes the road of its download: the
    // transactions and the statement's balance information.
    QVariantList downloadedTransactions;
    QVariantMap ledgerBalanceInfo;
    bool download = false;
    // A file of several accounts: a review per account that has
    // transactions, without balance (a file's balances cannot be told
    // apart by review).
    QList<StatementReview> reviews;
};

// What the CSV column sheet's answer comes to.
struct CSVReading
{
    // The date chooser's sample (the date column's last text), when the
    // column's dates tell no format and nothing answered the chooser.
    std::optional<QString> dateChooserSample;
    // Otherwise one import dictionary per row that is a transaction, and
    // the rows left out (a header, a footer, an amount that is no number).
    QList<QVariantMap> transactions;
    QVTImportProblems leftOut;
};

// The answers of the sheets on the road, given in advance.
struct SheetAnswers
{
    // The QIF date sheet's format, or the CSV date chooser's.
    std::optional<QString> dateFormat;
    // The CSV column sheet's codes, one per column.
    std::optional<QList<int>> columns;
};

// Where the whole road ends before any review finishes.
struct Outcome
{
    std::optional<QString> alert;
    // The date sheet's example date (or the CSV date chooser's sample),
    // when it waits for an answer.
    std::optional<QString> dateSheetExample;
    // The reviews to open, in tab order: a QIF or bank-text file's, or a
    // statement file's.
    QList<QVTQIFRegisterReview> reviews;
    QList<StatementReview> statementReviews;
    QVTImportProblems problems;
};

// The account an import is for: the one selected when it started, when it
// is a source account. A category or nothing selected imports for none
// (each review then takes the account its file names, or waits for one).
QVTPrimaryAccount *accountForImport(QVTPrimaryAccount *selected);

// The sentence refusing a text its reader cannot take (a picture named
// .qif); none when the reader takes it.
std::optional<QString> refusalOfText(QVTImportFileRoute::Reader reader, const QString &text, const QString &fileName);

// What a QIF reading comes to: a file without a transaction is refused;
// dates that decide no format wait on the date sheet unless
// `dateSheetAnswer` answers it (as its Continue button does).
Reading afterQIFReading(QVTQIFReadOperation::Result read, const QString &fileName,
                        const std::optional<QString> &dateSheetAnswer = std::nullopt);

// One-line bank text read with the bank's layout; dates are days of `zone`.
Reading readTCFText(const QString &text, const QTimeZone &zone = QTimeZone::systemTimeZone());

// A QFX or OFX file's bytes read as an OFX answer, its transactions turned
// into import dictionaries by the built-in key mapping.
StatementReading readStatement(const QByteArray &data, QVTImportFileRoute::Encoding encoding);

// A download's balance information as a review shows it: the amount only
// when it is exactly a number.
ImportLedgerBalance ledgerBalanceOf(const QVariantMap &ledgerBalanceInfo);

// The reviews a download's transactions open for the account: none without
// a transaction, else one with the bank's balance.
QList<StatementReview> reviewsForDownload(const QVariantList &transactions, const QVariantMap &ledgerBalanceInfo,
                                          QVTPrimaryAccount *account);

// Fills a freshly made review of a statement as its tab does: the items
// (none: filled later), the account when it is a source account, the
// bank's balance.
void openStatementReview(QVTImportReviewController &review, const StatementReview &route);

// The tab's label of a statement's review: the statement's account type
// when it gives one, else the account's name ("Import" without one).
QString statementTabLabel(const QVTImportReviewController &review, const QString &label);

// The date format a CSV date column's texts tell (the older-style formats
// allowed); empty when they tell none.
QString guessedCSVDateFormat(const QStringList &dateTexts);

// The CSV column sheet's codes for the rows: the date column's format is
// the one `guess` finds, else the date chooser's answer (none asked for
// without a date column); then the rows as import dictionaries, amounts in
// the account's currency. `rowLines` are the rows' lines in the file.
CSVReading afterCSVColumns(const QList<QStringList> &rows, const QList<int> &codes, QVTPrimaryAccount *account,
                           QVTAccountsPackage *package, const std::function<QString(const QStringList &)> &guess,
                           const std::optional<QString> &dateChooserAnswer = std::nullopt,
                           const QList<int> &rowLines = {});

// The reviews a file's registers open, in tab order, for the account the
// import is for.
QList<QVTQIFRegisterReview> reviewsForRegisters(const QVariantList &registers, QVTPrimaryAccount *account,
                                                QVTAccountsPackage *package);

// Fills a freshly made review as its tab does: the file's account it holds,
// its account (which prepares the items), then the registers.
void openReview(QVTImportReviewController &review, const QVTQIFRegisterReview &route);

// The chosen file through every step for the account selected: false with
// the reading error when the file cannot be read, or when a CSV file's
// columns are not answered. A file the reader cannot take, or one without
// transactions, ends with its alert; dates without a format end with the
// date sheet (the CSV date chooser) unless `answers` answers it;
// otherwise the reviews. A statement file of one account opens the review
// its download would; a CSV file one review of its rows.
bool importFile(const QString &path, QVTPrimaryAccount *selected, QVTAccountsPackage *package,
                const SheetAnswers &answers, const QTimeZone &zone, Outcome *outcome, mirvo::Error *error);

} // namespace QVTImportFileSteps
