#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDir;

struct icalcomponent_impl;

namespace mirvo {

// Event files saved on this thread into the store at one root while a batch
// lives are written to temporary files beside their targets without a sync
// each; the batch makes them durable together when it commits (or ends):
// every temporary file synced, then renamed over its target, then each
// folder synced once. A target on disk is always the old whole file or the
// new whole file. Until then the store reads the pending text, so a later
// look-up in the same batch sees its own saves, and a file saved twice is
// renamed into place once. A batch is also one look at the calendars: an
// event file, or the list of calendars, is read once in it. A batch opened
// inside another on the same root joins it: the outermost one commits.
class CalendarWriteBatch
{
public:
    explicit CalendarWriteBatch(const QString &rootPath);
    ~CalendarWriteBatch();
    CalendarWriteBatch(const CalendarWriteBatch &) = delete;
    CalendarWriteBatch &operator=(const CalendarWriteBatch &) = delete;

    // Makes every pending save durable; a joined batch leaves that to the
    // outermost one. False when a file could not be put in place (its
    // target keeps the old text).
    bool commit(Error *error);

    // The outermost batch open on this thread for that root, or null.
    static CalendarWriteBatch *activeBatch(const QString &rootPath);

    // The text saved for a target and that text parsed.
    struct Saved {
        QByteArray bytes;
        std::shared_ptr<icalcomponent_impl> parsed;
    };

    // Writes the text to a new temporary file beside `path`; nothing of
    // `path` changes until the commit.
    bool write(const QString &path, const Saved &saved, Error *error);
    // The text pending for `path`, or read from it in this batch, if any: a
    // look-up neither reads nor parses it again.
    const Saved *knownText(const QString &path) const;
    void rememberRead(const QString &path, const Saved &read);
    // The calendars' titles as first listed in the batch.
    const QStringList *knownTitles() const;
    void rememberTitles(const QStringList &titles);
    void forgetTitles();
    // Whether the batch removes `path` at the commit.
    bool removes(const QString &path) const;
    // The targets pending in that folder, as file names.
    QStringList pendingFileNames(const QString &folderPath) const;
    // Forgets a pending save of `path` (the event is removed or moved).
    void discard(const QString &path);
    // Removes `path` once the saves before it are in place: an event moved
    // to another calendar leaves its old file only then.
    void removeAfterCommit(const QString &path);

    // A temporary file older than this beside the events is what a batch
    // left when the program stopped before its commit.
    static constexpr qint64 kStaleTemporaryFileSeconds = 3600;

private:
    void discardAll();
    void removeStaleTemporaryFiles(const QDir &folder);

    QString m_givenRootPath;
    QString m_rootPath;
    CalendarWriteBatch *m_outer = nullptr;
    struct Pending {
        QString temporaryPath;
        Saved saved;
    };
    // By target path.
    QHash<QString, Pending> m_pending;
    QHash<QString, Saved> m_read;
    std::optional<QStringList> m_titles;
    QStringList m_removals;
    QSet<QString> m_sweptFolders;
};

} // namespace mirvo
