#pragma once

#include <QList>
#include <QString>

// One line of a repair log: type 1 says a change was made, type 2 asks the
// user to check or correct something. Immutable once made.
class QVTMigrationIssue
{
public:
    enum Type : int { Change = 1, Warning = 2 };

    QVTMigrationIssue(int type, const QString &message) : m_type(type), m_message(message) {}

    int type() const { return m_type; }
    const QString &message() const { return m_message; }

    bool operator==(const QVTMigrationIssue &other) const = default;

private:
    int m_type;
    QString m_message;
};

using QVTMigrationIssues = QList<QVTMigrationIssue>;

// The log as it is saved: every message followed by a blank line.
QString qvtMigrationLogText(const QVTMigrationIssues &issues);
