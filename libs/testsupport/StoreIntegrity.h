#pragma once

#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace testsupport {

// SQLite's own check of a store file opened afresh, as a second program
// reads it: "ok" when whole. A store left by a crash is opened for writing
// (`SQLITE_OPEN_READWRITE`), so that its journal is applied as any next
// open would apply it.
inline QString integrityOf(const QString &store, int openFlags = SQLITE_OPEN_READONLY)
{
    sqlite3 *db = nullptr;
    QString answer = QStringLiteral("(cannot be opened)");
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, openFlags, nullptr) == SQLITE_OK) {
        sqlite3_stmt *check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return answer;
}

} // namespace testsupport
