/*
 * Reads a QIF text in one step or in two, depending on whether a date format is known. With a
 * format, read() returns the registers and problems at once; without one, it returns the parser
 * itself, and readInChosenFormat() finishes the job on that same parser once a format is chosen.
 * main() puts read() between two checks for cancellation and passes the Result to the main thread.
 */
#include "readers/QVTQIFReadOperation.h"

#include "readers/QVTQIFDateFormatParser.h"
#include "settings/AccountImportAttributes.h"

#include "runloop/ThreadCalls.h"

#include <memory>

QVTQIFReadOperation::QVTQIFReadOperation(QString text, QString savedFormat, Finished finished)
    : m_text(std::move(text)), m_savedFormat(std::move(savedFormat)), m_finished(std::move(finished))
{
    setName(QStringLiteral("Reading a QIF file"));
}

QVTQIFReadOperation::Result QVTQIFReadOperation::read(const QString &text, const QString &savedFormat,
                                                      const QTimeZone &zone)
{
    // An empty saved format counts as none, just like a null one, and lets the dates decide.
    const QString format = savedFormat.isEmpty() ? QVTQIFDateFormatParser(text).formatByParsing() : savedFormat;
    QIFUtilities parser(text, format);
    parser.setTimeZone(zone);
    parser.beginParsing();
    Result result{format, {}, {}, {}};
    if (format.isNull()) {
        // The parser moves into the result with its text, so registers and problems stay empty
        // until readInChosenFormat() runs.
        result.waitingParser = std::move(parser);
        return result;
    }
    // The parser's own copy of what it read goes here, on the reading thread.
    result.registers = parser.registers();
    result.problems = parser.problems();
    return result;
}

QVTQIFReadOperation::Result QVTQIFReadOperation::readInChosenFormat(QIFUtilities &parser, const QString &chosenFormat)
{
    // Trimming serves only to detect a blank answer; any other format is passed on as it was
    // typed.
    parser.setDateFormat(chosenFormat.trimmed().isEmpty() ? QStringLiteral("M/d/yy") : chosenFormat);
    parser.continueParse();
    return Result{parser.dateFormat(), parser.registers(), parser.problems(), {}};
}

QString QVTQIFReadOperation::savedDateFormat(QVTPrimaryAccount *account)
{
    AccountImportAttributes *record =
        account ? AccountImportAttributes::recordForAccountCreatingIfNeeded(account) : nullptr;
    return record ? record->qifCustomDateFormat() : QString();
}

void QVTQIFReadOperation::main()
{
    if (isCancelled())
        return;
    // Shared ownership keeps the Result alive in the queued call after main() has returned.
    auto result = std::make_shared<Result>(read(m_text, m_savedFormat));
    if (isCancelled() || !m_finished)
        return;
    // Queued, not waited for: the dictionaries change threads whole, and
    // only the main thread touches them from here on.
    mirvo::performOnMainThread([finished = std::move(m_finished), result] { finished(std::move(*result)); }, false);
}
