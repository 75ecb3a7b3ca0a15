/*
 * Gathers event saves into one commit; a thread-local list of open batches lets code on the same
 * thread find the batch for a root. A save goes to a temporary file and into m_pending, and
 * look-ups are answered from there first, then from texts read earlier. commit() syncs the
 * temporaries, renames them, carries out the deferred removals and syncs the touched folders, in
 * that order. A batch that finds another open for its root passes its calls to that outer one,
 * which must therefore outlive it.
 */
#include "CalendarWriteBatch.h"

#include "CalendarStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace mirvo {

namespace {

// A long pass commits on the way, so that it never leaves more temporary
// files than this beside the calendars.
constexpr qsizetype kMaximumPendingFiles = 2000;

// Holds outermost batches only, since a joined batch never adds itself. A batch must be destroyed
// on the thread that made it, or its pointer stays behind in that thread's list.
thread_local QList<CalendarWriteBatch *> tOpenBatches;

// Works on the text of the path: "/a/b/../c/" and "/a/c" give the same key, but symbolic links are
// not resolved, so a link to a root counts as another root.
QString batchRootKey(const QString &rootPath)
{
    return QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath());
}

Error batchError(const QString &text)
{
    return Error(QString::fromLatin1(kCalendarStoreErrorDomain), CalendarStoreWriteFailed, text);
}

// Reads errno, so call it straight after the failing system call, before anything else can change
// it.
QString systemErrorText()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// A rename is a change to the folder's entries, so it is durable only once the folder itself is
// synced, not just the file.
bool syncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file's size is part of its data; its other attributes are not needed back.
    const bool synced = (folder ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    ::close(fd);
    return synced;
}

} // namespace

CalendarWriteBatch::CalendarWriteBatch(const QString &rootPath) : m_givenRootPath(rootPath), m_rootPath(batchRootKey(rootPath))
{
    // Looked up before this batch joins the list, or it would find itself and take itself for its
    // outer batch.
    m_outer = activeBatch(m_rootPath);
    if (!m_outer)
        tOpenBatches.append(this);
}

CalendarWriteBatch::~CalendarWriteBatch()
{
    if (m_outer)
        return;
    // A destructor can't return the failure, so it is only logged; a caller that must handle it
    // calls commit() first, after which this call finds nothing pending.
    Error error;
    if (!commit(&error))
        qWarning("%s", qPrintable(error.localizedDescription()));
    tOpenBatches.removeOne(this);
}

CalendarWriteBatch *CalendarWriteBatch::activeBatch(const QString &rootPath)
{
    if (tOpenBatches.isEmpty())
        return nullptr;
    // Stores are mostly made from the very path the batch was opened with.
    for (CalendarWriteBatch *batch : std::as_const(tOpenBatches))
        if (batch->m_givenRootPath == rootPath)
            return batch;
    // Catches the same root spelled differently, such as with a trailing slash.
    const QString key = batchRootKey(rootPath);
    for (CalendarWriteBatch *batch : std::as_const(tOpenBatches))
        if (batch->m_rootPath == key)
            return batch;
    return nullptr;
}

bool CalendarWriteBatch::write(const QString &path, const Saved &saved, Error *error)
{
    if (m_outer)
        return m_outer->write(path, saved, error);
    const QByteArray &bytes = saved.bytes;
    // With 2000 files pending, the next save first commits them all, so a long batch is not
    // all-or-nothing. If that commit fails, this save is refused too.
    if (m_pending.size() >= kMaximumPendingFiles && !commit(error))
        return false;

    const QFileInfo target(path);
    removeStaleTemporaryFiles(target.dir());
    QFile temporary;
    for (int attempt = 0; attempt < 8 && !temporary.isOpen(); ++attempt) {
        // A dot file that does not end in the event suffix: no reader takes it for an event.
        temporary.setFileName(target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                                        .arg(target.fileName())
                                                        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))));
        // Only a name taken already is worth another try.
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) && !temporary.exists())
            break;
    }
    if (!temporary.isOpen()) {
        setError(error, batchError(QStringLiteral("The event couldn't be saved: %1").arg(temporary.errorString())));
        return false;
    }
    // The file is unbuffered, so a full disk shows up here as a short write rather than later at
    // close().
    if (temporary.write(bytes) != bytes.size()) {
        setError(error, batchError(QStringLiteral("The event couldn't be saved: %1").arg(temporary.errorString())));
        temporary.remove();
        return false;
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Writing starts now, so the syncs at the commit mostly find it done.
    ::sync_file_range(temporary.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    // The rename brings the temporary file's own permissions with it, so those of an existing
    // target are copied over first.
    if (target.exists())
        temporary.setPermissions(QFile::permissions(path));
    temporary.close();

    // Reached only when the new text is fully written; after a failure above, an earlier save of
    // the same path is still pending.
    if (const auto replaced = m_pending.constFind(path); replaced != m_pending.constEnd())
        QFile::remove(replaced->temporaryPath);
    m_pending.insert(path, Pending{temporary.fileName(), saved});
    m_read.remove(path);
    // Saving a path cancels its removal; otherwise the commit would put the new file in place and
    // then delete it.
    m_removals.removeAll(path);
    return true;
}

void CalendarWriteBatch::removeStaleTemporaryFiles(const QDir &folder)
{
    // Once a batch a folder: temporary files of this program's own naming
    // whose batch never committed. A live batch's files are never this old.
    const QString key = folder.absolutePath();
    if (m_sweptFolders.contains(key))
        return;
    m_sweptFolders.insert(key);
    // Must match the names write() makes: for target "a.ics" and random value 255 that is
    // ".a.ics.00000000000000ff.tmp", zero-padded to 16 digits.
    static const QRegularExpression ownNaming(QStringLiteral("^\\..+\\.[0-9a-f]{16}\\.tmp$"));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryFileSeconds);
    const QFileInfoList candidates =
        folder.entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : candidates)
        if (ownNaming.match(file.fileName()).hasMatch() && file.lastModified().toUTC() < staleBefore)
            QFile::remove(file.absoluteFilePath());
}

// Pending text wins over read text, as it is what the path will hold after the commit. The pointer
// leads into a hash, so use it before the batch next changes.
const CalendarWriteBatch::Saved *CalendarWriteBatch::knownText(const QString &path) const
{
    if (m_outer)
        return m_outer->knownText(path);
    if (const auto pending = m_pending.constFind(path); pending != m_pending.constEnd())
        return &pending->saved;
    const auto read = m_read.constFind(path);
    return read == m_read.constEnd() ? nullptr : &*read;
}

void CalendarWriteBatch::rememberRead(const QString &path, const Saved &read)
{
    if (m_outer)
        return m_outer->rememberRead(path, read);
    // Bounded like the pending files: past that, files are read again.
    if (m_read.size() < kMaximumPendingFiles)
        m_read.insert(path, read);
}

// Null means the titles were not listed yet; an empty list means there are none.
const QStringList *CalendarWriteBatch::knownTitles() const
{
    if (m_outer)
        return m_outer->knownTitles();
    return m_titles ? &*m_titles : nullptr;
}

void CalendarWriteBatch::rememberTitles(const QStringList &titles)
{
    if (m_outer)
        return m_outer->rememberTitles(titles);
    m_titles = titles;
}

void CalendarWriteBatch::forgetTitles()
{
    if (m_outer)
        return m_outer->forgetTitles();
    m_titles.reset();
}

bool CalendarWriteBatch::removes(const QString &path) const
{
    if (m_outer)
        return m_outer->removes(path);
    return m_removals.contains(path);
}

// A new event has no file at its target before the commit, so a folder listing alone would miss
// it. Targets that already exist are named too, so both lists can hold the same name.
QStringList CalendarWriteBatch::pendingFileNames(const QString &folderPath) const
{
    if (m_outer)
        return m_outer->pendingFileNames(folderPath);
    QStringList names;
    const QString folder = QDir::cleanPath(folderPath);
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const QFileInfo target(it.key());
        if (QDir::cleanPath(target.path()) == folder)
            names.append(target.fileName());
    }
    return names;
}

void CalendarWriteBatch::discard(const QString &path)
{
    if (m_outer)
        return m_outer->discard(path);
    m_read.remove(path);
    // take() gives an empty temporary path when nothing was pending. The file at the target itself
    // is left alone.
    const Pending pending = m_pending.take(path);
    if (!pending.temporaryPath.isEmpty())
        QFile::remove(pending.temporaryPath);
}

void CalendarWriteBatch::removeAfterCommit(const QString &path)
{
    if (m_outer)
        return m_outer->removeAfterCommit(path);
    // Without this, the commit would rename the pending text into place before deleting it.
    discard(path);
    if (!m_removals.contains(path))
        m_removals.append(path);
}

// Touches temporary files only. The removals are dropped as well, so a moved event whose new copy
// was not synced keeps its old file.
void CalendarWriteBatch::discardAll()
{
    for (const Pending &pending : std::as_const(m_pending))
        QFile::remove(pending.temporaryPath);
    m_pending.clear();
    m_removals.clear();
    m_read.clear();
    m_titles.reset();
}

// A failed sync comes before any rename, so the whole batch is dropped and every target stays as
// it was. A failed rename is noted and the loop goes on, so false can also mean that some files
// were replaced.
bool CalendarWriteBatch::commit(Error *error)
{
    if (m_outer || (m_pending.isEmpty() && m_removals.isEmpty()))
        return true;
    // Every new text is on disk before any target is replaced by it.
    for (const Pending &pending : std::as_const(m_pending)) {
        if (!syncPath(pending.temporaryPath, false)) {
            setError(error, batchError(QStringLiteral("The events couldn't be saved: %1").arg(systemErrorText())));
            discardAll();
            return false;
        }
    }
    QSet<QString> folders;
    QString failure;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // rename() replaces an existing target in one step, where QFile::rename() would refuse. It
        // needs both paths on one file system, hence temporaries beside their targets.
        if (::rename(QFile::encodeName(it->temporaryPath).constData(), QFile::encodeName(it.key()).constData()) != 0) {
            failure = systemErrorText();
            QFile::remove(it->temporaryPath);
            continue;
        }
        folders.insert(QFileInfo(it.key()).path());
    }
    m_pending.clear();
    m_read.clear();
    m_titles.reset();
    // A file already gone is no failure. Moving an event from one calendar to another puts both
    // folders in the set, each to be synced once.
    for (const QString &path : std::as_const(m_removals))
        if (QFile::remove(path))
            folders.insert(QFileInfo(path).path());
    m_removals.clear();
    for (const QString &folder : std::as_const(folders))
        if (!syncPath(folder, true) && failure.isEmpty())
            failure = systemErrorText();
    if (!failure.isEmpty()) {
        setError(error, batchError(QStringLiteral("The events couldn't be saved: %1").arg(failure)));
        return false;
    }
    return true;
}

} // namespace mirvo
