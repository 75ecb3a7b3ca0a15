#pragma once

#include "notifications/ObserverToken.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class QProcess;
class QTemporaryDir;
class QTemporaryFile;
class QVTFileCompress;

inline constexpr auto QVTFileCompressDidFinish = "QVTFileCompressDidFinish";
inline constexpr auto QVTFileCompressDidFail = "QVTFileCompressDidFail";
inline constexpr auto QVTFileUncompressDidFinish = "QVTFileUncompressDidFinish";
inline constexpr auto QVTFileUncompressDidFail = "QVTFileUncompressDidFail";
// Posted by anyone: every compressor terminates its running tool.
inline constexpr auto QVTCancelFileCompress = "CancelFileCompress";

// Told how a run ended. Both calls are optional; the defaults do nothing.
class QVTFileCompressDelegate
{
public:
    virtual ~QVTFileCompressDelegate() = default;
    virtual void fileCompress(QVTFileCompress *compressor, qint32 status);
    virtual void fileUncompress(QVTFileCompress *compressor, qint32 status);
};

// Packs a file or folder into a zip archive by running /usr/bin/zip, and
// reports the end on the event loop: the finish or failure notification
// (sent by the compressor), then the delegate. The status is the tool's
// exit code, the number of the signal that killed it, or -1 when the tool
// could not be run at all. One run at a time; a new run replaces it.
class QVTFileCompress
{
public:
    static constexpr qint32 kQVTFileCompressNotRunStatus = -1;

    QVTFileCompress();
    explicit QVTFileCompress(const QString &sourcePath);
    virtual ~QVTFileCompress();
    QVTFileCompress(const QVTFileCompress &) = delete;
    QVTFileCompress &operator=(const QVTFileCompress &) = delete;

    QString sourcePath() const { return m_sourcePath; }
    void setSourcePath(const QString &path) { m_sourcePath = path; }
    QString destinationPath() const { return m_destinationPath; }
    void setDestinationPath(const QString &path) { m_destinationPath = path; }
    QString compressedFileName() const { return m_compressedFileName; }
    void setCompressedFileName(const QString &name) { m_compressedFileName = name; }
    QString appendedPathExtension() const { return m_appendedPathExtension; }
    void setAppendedPathExtension(const QString &extension) { m_appendedPathExtension = extension; }
    bool hideZipPathExtension() const { return m_hideZipPathExtension; }
    void setHideZipPathExtension(bool hide) { m_hideZipPathExtension = hide; }
    // Not owned.
    QVTFileCompressDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTFileCompressDelegate *delegate) { m_delegate = delegate; }

    // Where packing writes: the destination, the name inside it, "zip"
    // unless hidden, then the further extension; absolute, and exactly
    // there even without any extension. Empty without a destination, or
    // when the name or extension would reach into another folder.
    QString archivePath() const;

    void compress();
    // Terminates the running tool, which then reports its status.
    void cancelTask();
    bool isRunning() const;
    // The running tool's process id; 0 when none runs.
    qint64 taskProcessIdentifier() const;

protected:
    enum class Operation { Compress, Uncompress };

    // Replaces any earlier run with `program` run in `workingDirectory`;
    // `scratch` (may be null) lives until the run has ended. With a
    // `streamedArchive` the tool's output goes there, and replaces the
    // file at `streamedArchiveTarget` once the run has succeeded.
    void launch(Operation operation, const QString &program, const QStringList &arguments,
                const QString &workingDirectory, std::unique_ptr<QTemporaryDir> scratch,
                std::unique_ptr<QTemporaryFile> streamedArchive = nullptr, const QString &streamedArchiveTarget = QString());
    // Reports a run that never started.
    void failWithoutRunning(Operation operation);
    static QString absolutePath(const QString &path);

private:
    void releaseTask();
    void taskDidEnd(Operation operation, qint32 status);

    QString m_sourcePath;
    QString m_destinationPath;
    QString m_compressedFileName;
    QString m_appendedPathExtension;
    bool m_hideZipPathExtension = false;
    QVTFileCompressDelegate *m_delegate = nullptr;

    std::unique_ptr<QProcess> m_task;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QTemporaryFile> m_streamedArchive;
    QString m_streamedArchiveTarget;
    // Context of the queued end reports: destroyed with the compressor, so
    // a report never reaches a compressor that is gone.
    std::unique_ptr<QObject> m_reportContext;
    mirvo::ObserverToken m_cancelObserver;
    // Counts runs, so that the end of a replaced run is not reported.
    quint64 m_runSerial = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
