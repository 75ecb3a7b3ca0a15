/*
 * Joins a repair log's messages, in list order, into one text; an empty log gives an empty text.
 */
#include "migration/QVTMigrationIssue.h"

QString qvtMigrationLogText(const QVTMigrationIssues &issues)
{
    QString text;
    for (const QVTMigrationIssue &issue : issues)
        text += issue.message() + QStringLiteral("\n\n");
    return text;
}
