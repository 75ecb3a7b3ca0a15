#pragma once

#include <QList>
#include <QString>

// A record a reader could not read: it is skipped, and the import lists it
// so the user knows what did not come in.
struct QVTImportProblem
{
    int line = 0;  // 1-based, of the offending field (of the record's last line when unterminated)
    QString code;  // "date", "amount", "unterminated", "orphan", "section" (a kind of record not imported)
    QString text;  // the field's text as read

    friend bool operator==(const QVTImportProblem &, const QVTImportProblem &) = default;
};

using QVTImportProblems = QList<QVTImportProblem>;

namespace QVTImportProblemCode {
inline const QString Date = QStringLiteral("date");
inline const QString Amount = QStringLiteral("amount");
inline const QString Unterminated = QStringLiteral("unterminated");
inline const QString Orphan = QStringLiteral("orphan");
inline const QString Section = QStringLiteral("section");
} // namespace QVTImportProblemCode
