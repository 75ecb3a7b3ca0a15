#include "QVTImportFileSteps.h"

#include "QVTImportReviewController.h"

#include "readers/TextImportUtility.h"

#include "primary/QVTPrimaryAccount.h"

#include <QFileInfo>

namespace QVTImportFileSteps {

namespace {

// The error of a file whose reader needs its window's answer.
constexpr auto kImportErrorDomain = "QVTImportErrorDomain";
constexpr int kNeedsItsWindow = 23;

} // namespace

QVTPrimaryAccount *accountForImport(QVTPrimaryAccount *selected)
{
    return selected && selected->accountRole() == 1 ? selected : nullptr;
}

std::optional<QString> refusalOfText(QVTImportFileRoute::Reader reader, const QString &text, const QString &fileName)
{
    if (reader == QVTImportFileRoute::Reader::None || QVTImportFileRoute::textSuitsReader(reader, text))
        return std::nullopt;
    return QVTImportFileRoute::notSuitedText(reader, fileName);
}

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
        reading.dateSheet = std::move(read.waitingParser);
        return reading;
    }
    if (read.waitingParser)
        read = QVTQIFReadOperation::readInChosenFormat(*read.waitingParser, *dateSheetAnswer);
    reading.registers = std::move(read.registers);
    reading.problems = std::move(read.problems);
    return reading;
}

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

bool reviewsWithoutWindow(QVTImportFileRoute::Reader reader)
{
    return reader == QVTImportFileRoute::Reader::QIF || reader == QVTImportFileRoute::Reader::TCF;
}

QList<QVTQIFRegisterReview> reviewsForRegisters(const QVariantList &registers, QVTPrimaryAccount *account,
                                                QVTAccountsPackage *package)
{
    return QVTQIFRegisterRouting::reviewsForRegisters(registers, accountForImport(account), package);
}

void openReview(QVTImportReviewController &review, const QVTQIFRegisterReview &route)
{
    review.setFileAccount(route.fileAccountName, route.fileAccountType);
    review.setSelectedAccount(route.account);
    review.setRegistrars(route.registers);
}

bool importFile(const QString &path, QVTPrimaryAccount *selected, QVTAccountsPackage *package,
                const std::optional<QString> &dateSheetAnswer, const QTimeZone &zone, Outcome *outcome,
                mirvo::Error *error)
{
    *outcome = Outcome();
    const QVTImportFileRoute::Reader reader = QVTImportFileRoute::readerForImportCommand(path);
    if (!reviewsWithoutWindow(reader)) {
        if (error)
            *error = mirvo::Error(QString::fromLatin1(kImportErrorDomain), kNeedsItsWindow,
                                  QStringLiteral("This file is reviewed only in its window."));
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
    QVTPrimaryAccount *account = accountForImport(selected);
    Reading reading = reader == QVTImportFileRoute::Reader::QIF
                          ? afterQIFReading(QVTQIFReadOperation::read(
                                                read.text, QVTQIFReadOperation::savedDateFormat(account), zone),
                                            fileName, dateSheetAnswer)
                          : readTCFText(read.text, zone);
    if (reading.alert) {
        outcome->alert = reading.alert;
        return true;
    }
    if (reading.dateSheet) {
        outcome->dateSheetExample = reading.dateSheet->QIFDateString();
        return true;
    }
    outcome->reviews = reviewsForRegisters(reading.registers, account, package);
    outcome->problems = std::move(reading.problems);
    return true;
}

} // namespace QVTImportFileSteps
