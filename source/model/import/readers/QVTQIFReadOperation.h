#pragma once

#include "readers/QIFUtilities.h"

#include "runloop/Operation.h"

#include <QString>
#include <QTimeZone>

class QVTPrimaryAccount;
#include <QVariantList>

#include <functional>
#include <optional>

// Reads the text of a QIF file on a queue thread: guesses the date format
// (unless one is given), parses, cleans up and builds the register
// dictionaries, so the thread that asked for it keeps turning. It holds
// nothing but its text and its results, never a model object.
//
// When done, and not cancelled, it hands its Result to `finished` on the
// main thread through its event loop; a cancelled read hands over nothing.
class QVTQIFReadOperation : public mirvo::Operation
{
public:
    struct Result
    {
        // The format the text was read in; null when the dates decide none
        // and the person has to choose.
        QString dateFormat;
        // Read in a format: the registers and the records left out.
        QVariantList registers;
        QVTImportProblems problems;
        // Without a format: the parser, waiting for the person's choice.
        std::optional<QIFUtilities> waitingParser;
    };
    using Finished = std::function<void(Result result)>;

    // A null savedFormat lets the dates decide.
    QVTQIFReadOperation(QString text, QString savedFormat, Finished finished);

    // The reading itself, on the calling thread: what main() runs.
    // Dates are days of `zone` (the system's unless given).
    static Result read(const QString &text, const QString &savedFormat,
                       const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The date sheet's answer for a parser left waiting: the text read again
    // in that format ("M/d/yy" when none was typed).
    static Result readInChosenFormat(QIFUtilities &parser, const QString &chosenFormat);
    // The format an import for the account reads its dates in: the one
    // saved for it, else null (the dates decide). The account keeps its
    // settings record from its first QIF import on.
    static QString savedDateFormat(QVTPrimaryAccount *account);

protected:
    void main() override;

private:
    const QString m_text;
    const QString m_savedFormat;
    Finished m_finished;
};
