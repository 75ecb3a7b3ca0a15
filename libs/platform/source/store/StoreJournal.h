#pragma once

#include <QString>

namespace mirvo {

class StoreKey;

// The write-ahead log beside a store file, before anything opens the store
// to use it. SQLite applies any log whose frames are whole by its own
// header, whoever wrote it: another document's log copied into the folder,
// or one left from a later state of a store that was then put back from a
// backup, would be written into the store at its next checkpoint. A log is
// the store's own when the store read through it is whole (every page and
// index checks) and is still the same store (its metadata names the same
// store id as the file alone, at the same page size); a killed process's
// log is that. Any other is set aside unapplied.
class StoreJournal
{
public:
    enum class Verdict {
        None,      // no log, or an empty one
        InUse,     // a connection has the store open now: the log is its own
        Own,       // what a killed process left, whole and the store's
        NotItsOwn, // never to be applied
    };
    struct Finding
    {
        Verdict verdict = Verdict::None;
        QString reason; // for the log, when not the store's own
    };

    static QString logPath(const QString &storePath) { return storePath + QLatin1String("-wal"); }

    // Reads the store and its log without changing either (the store with
    // the log is read, never checkpointed). A log that cannot be judged
    // (the disk is full, the folder unreadable) counts as the store's own,
    // as SQLite would take it. Answers from memory while neither file
    // changed, so every step of one open pays for the check once.
    static Finding examine(const QString &storePath, const StoreKey *key);

    // Renames the log to a free name beside it ("<store>-wal.set-aside",
    // "…-2", …) and removes the shared-memory file that indexed it. The new
    // path, or empty when the log cannot be moved (it is then left as it was).
    static QString setAside(const QString &storePath);
};

} // namespace mirvo
