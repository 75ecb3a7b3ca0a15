#include "readers/QVTQIFReadOperation.h"

#include "readers/QVTQIFDateFormatParser.h"

#include "runloop/ThreadCalls.h"

#include <memory>

QVTQIFReadOperation::QVTQIFReadOperation(QString text, QString savedFormat, Finished finished)
    : m_text(std::move(text)), m_savedFormat(std::move(savedFormat)), m_finished(std::move(finished))
{
    setName(QStringLiteral("Reading a QIF file"));
}

QVTQIFReadOperation::Result QVTQIFReadOperation::read(const QString &text, const QString &savedFormat)
{
    const QString format = savedFormat.isEmpty() ? QVTQIFDateFormatParser(text).formatByParsing() : savedFormat;
    QIFUtilities parser(text, format);
    parser.beginParsing();
    Result result{format, {}, {}, {}};
    if (format.isNull()) {
        result.waitingParser = std::move(parser);
        return result;
    }
    // The parser's own copy of what it read goes here, on the reading thread.
    result.registers = parser.registers();
    result.problems = parser.problems();
    return result;
}

void QVTQIFReadOperation::main()
{
    if (isCancelled())
        return;
    auto result = std::make_shared<Result>(read(m_text, m_savedFormat));
    if (isCancelled() || !m_finished)
        return;
    // Queued, not waited for: the dictionaries change threads whole, and
    // only the main thread touches them from here on.
    mirvo::performOnMainThread([finished = std::move(m_finished), result] { finished(std::move(*result)); }, false);
}
