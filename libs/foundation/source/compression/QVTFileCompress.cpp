#include "compression/QVTFileCompress.h"

#include "base/QVTFLogging.h"
#include "notifications/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace QVTFileCompressDetail {

constexpr auto kZipTool = "/usr/bin/zip";
// A terminated tool is asked to stop first (zip then removes its temporary
// file); only one that does not is killed.
constexpr int kTerminateGraceMs = 3000;

// A name that stays one path component where it is appended.
bool isSinglePathComponent(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") && name != QStringLiteral("..");
}

} // namespace QVTFileCompressDetail

void QVTFileCompressDelegate::fileCompress(QVTFileCompress *, qint32) {}
void QVTFileCompressDelegate::fileUncompress(QVTFileCompress *, qint32) {}

QVTFileCompress::QVTFileCompress()
    : m_reportContext(std::make_unique<QObject>())
{
    // Delivered on this compressor's thread whoever posts it.
    m_cancelObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTCancelFileCompress), nullptr, m_reportContext.get(),
        [this](const mirvo::Notification &) { cancelTask(); });
}

QVTFileCompress::QVTFileCompress(const QString &sourcePath)
    : QVTFileCompress()
{
    m_sourcePath = sourcePath;
}

QVTFileCompress::~QVTFileCompress()
{
    m_cancelObserver.reset();
    releaseTask();
}

QString QVTFileCompress::absolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString QVTFileCompress::archivePath() const
{
    using namespace QVTFileCompressDetail;
    if (m_destinationPath.isEmpty())
        return {};
    QString path = absolutePath(m_destinationPath);
    if (!m_compressedFileName.isEmpty()) {
        if (!isSinglePathComponent(m_compressedFileName))
            return {};
        path = QDir(path).filePath(m_compressedFileName);
    }
    if (!m_hideZipPathExtension)
        path += QStringLiteral(".zip");
    if (!m_appendedPathExtension.isEmpty()) {
        if (!isSinglePathComponent(m_appendedPathExtension))
            return {};
        path += QLatin1Char('.') + m_appendedPathExtension;
    }
    return path;
}

void QVTFileCompress::compress()
{
    const QString archive = archivePath();
    const QString source = m_sourcePath.isEmpty() ? QString() : absolutePath(m_sourcePath);
    const QFileInfo sourceInfo(source);
    if (archive.isEmpty() || sourceInfo.fileName().isEmpty()) {
        failWithoutRunning(Operation::Compress);
        return;
    }
    // Run beside the source so that the archive holds it under its own
    // name; "--" keeps a name starting with "-" from reading as an option.
    const QString tool = QString::fromLatin1(QVTFileCompressDetail::kZipTool);
    if (QFileInfo(archive).fileName().contains(QLatin1Char('.'))) {
        // -FS drops entries of files that no longer exist from an archive
        // being updated.
        launch(Operation::Compress, tool,
               {QStringLiteral("-r"), QStringLiteral("-FS"), archive, QStringLiteral("--"), sourceInfo.fileName()},
               sourceInfo.absolutePath(), nullptr);
        return;
    }
    // zip gives an archive name without any extension ".zip", and would
    // write (or update) another file than the one asked for. A whole new
    // archive streamed into a file beside it replaces it instead.
    auto streamed = std::make_unique<QTemporaryFile>(archive + QStringLiteral(".XXXXXX"));
    if (!streamed->open()) {
        failWithoutRunning(Operation::Compress);
        return;
    }
    streamed->close();
    launch(Operation::Compress, tool,
           {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-"), QStringLiteral("--"), sourceInfo.fileName()},
           sourceInfo.absolutePath(), nullptr, std::move(streamed), archive);
}

void QVTFileCompress::cancelTask()
{
    if (isRunning())
        m_task->terminate();
}

bool QVTFileCompress::isRunning() const
{
    return m_task && m_task->state() != QProcess::NotRunning;
}

qint64 QVTFileCompress::taskProcessIdentifier() const
{
    return isRunning() ? m_task->processId() : 0;
}

void QVTFileCompress::launch(Operation operation, const QString &program, const QStringList &arguments,
                             const QString &workingDirectory, std::unique_ptr<QTemporaryDir> scratch,
                             std::unique_ptr<QTemporaryFile> streamedArchive, const QString &streamedArchiveTarget)
{
    releaseTask();
    qCInfo(qvtfLogCategory).noquote()
        << (operation == Operation::Compress ? QStringLiteral("starting compress") : QStringLiteral("starting uncompress"));

    m_task = std::make_unique<QProcess>();
    m_scratch = std::move(scratch);
    m_streamedArchive = std::move(streamedArchive);
    m_streamedArchiveTarget = streamedArchiveTarget;
    QProcess *task = m_task.get();
    task->setProgram(program);
    task->setArguments(arguments);
    task->setWorkingDirectory(workingDirectory);
    // Nothing may wait for an answer (unzip's overwrite question reads an
    // end of file and keeps the file); the list of names goes nowhere and
    // the tool's complaints to our own standard error.
    task->setStandardInputFile(QProcess::nullDevice());
    task->setStandardOutputFile(m_streamedArchive ? m_streamedArchive->fileName() : QProcess::nullDevice());
    task->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // Queued, so that the end is always reported from the event loop, never
    // from inside compress(); a run replaced meanwhile reports nothing.
    const quint64 run = m_runSerial;
    QObject::connect(
        task, &QProcess::finished, m_reportContext.get(),
        [this, operation, run](int exitCode, QProcess::ExitStatus) {
            // After a crash exit the code is the number of the killing signal.
            if (run == m_runSerial)
                taskDidEnd(operation, exitCode);
        },
        Qt::QueuedConnection);
    QObject::connect(
        task, &QProcess::errorOccurred, m_reportContext.get(),
        [this, operation, run](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && run == m_runSerial)
                taskDidEnd(operation, kQVTFileCompressNotRunStatus);
        },
        Qt::QueuedConnection);
    task->start();
}

void QVTFileCompress::failWithoutRunning(Operation operation)
{
    releaseTask();
    qCInfo(qvtfLogCategory).noquote()
        << (operation == Operation::Compress ? QStringLiteral("starting compress") : QStringLiteral("starting uncompress"));
    const quint64 run = m_runSerial;
    QMetaObject::invokeMethod(
        m_reportContext.get(),
        [this, operation, run] {
            if (run == m_runSerial)
                taskDidEnd(operation, kQVTFileCompressNotRunStatus);
        },
        Qt::QueuedConnection);
}

void QVTFileCompress::releaseTask()
{
    ++m_runSerial;
    if (m_task) {
        m_task->disconnect();
        if (m_task->state() != QProcess::NotRunning) {
            m_task->terminate();
            if (!m_task->waitForFinished(QVTFileCompressDetail::kTerminateGraceMs)) {
                m_task->kill();
                m_task->waitForFinished();
            }
        }
        m_task.reset();
    }
    m_scratch.reset();
    m_streamedArchive.reset();
}

void QVTFileCompress::taskDidEnd(Operation operation, qint32 status)
{
    ++m_runSerial;
    // Kept until the report is done: an observer may delete the compressor.
    std::unique_ptr<QProcess> task = std::move(m_task);
    m_scratch.reset();
    if (const std::unique_ptr<QTemporaryFile> streamed = std::move(m_streamedArchive); streamed && status == 0) {
        if (std::rename(QFile::encodeName(streamed->fileName()).constData(),
                        QFile::encodeName(m_streamedArchiveTarget).constData()) == 0)
            streamed->setAutoRemove(false);
        else
            status = kQVTFileCompressNotRunStatus;
    }
    const bool compressing = operation == Operation::Compress;
    const bool failed = status != 0;
    qCInfo(qvtfLogCategory).noquote() << (failed ? QStringLiteral("Task failed.") : QStringLiteral("Task succeeded."));
    const char *name = compressing ? (failed ? QVTFileCompressDidFail : QVTFileCompressDidFinish)
                                   : (failed ? QVTFileUncompressDidFail : QVTFileUncompressDidFinish);
    const std::weak_ptr<bool> alive = m_alive;
    mirvo::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), this);
    if (alive.expired() || !m_delegate)
        return;
    if (compressing)
        m_delegate->fileCompress(this, status);
    else
        m_delegate->fileUncompress(this, status);
}
