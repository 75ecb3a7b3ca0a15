/*
 * Runs one document conversion on a worker and keeps its outcome for the delegate. The flags
 * m_cancelRequested and m_placing, both under m_mutex, settle a race: whichever is set first keeps
 * the other from being set. The outcome is stored before the delegate is called.
 */
#include "migration/QVTMigrationOperation.h"

#include "base/QVTFLogging.h"
#include "runloop/ThreadCalls.h"

mirvo::Error QVTMigrationOperation::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

QVTConversionResult QVTMigrationOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

bool QVTMigrationOperation::wasCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelRequested && !m_placing;
}

bool QVTMigrationOperation::requestCancel()
{
    std::lock_guard lock(m_mutex);
    if (m_placing)
        return false;
    m_cancelRequested = true;
    return true;
}

void QVTMigrationOperation::main()
{
    mirvo::Error error;
    // One lock decides between a late request and the package taking its
    // place, so that a run told "cancelled" has placed nothing.
    const auto shouldCancel = [this](bool lastChance) {
        std::lock_guard lock(m_mutex);
        if (m_cancelRequested)
            return true;
        if (lastChance)
            m_placing = true;
        return false;
    };
    // The mutex is not held here, because shouldCancel locks it from inside the conversion and a
    // std::mutex cannot be locked twice by one thread.
    const std::optional<QVTConversionResult> result =
        QVTDocumentConversion::convert(sourceURL, destinationURL, password, progress, &error, shouldCancel);
    {
        std::lock_guard lock(m_mutex);
        if (result) {
            m_result = *result;
        } else {
            if (!m_cancelRequested)
                qCWarning(qvtfLogCategory) << "could't migrate";
            // A conversion that fails without filling in its error still leaves a non-null one for
            // the delegate.
            m_error = error.isNull() ? mirvo::Error(QStringLiteral("Migration Failed"), 420, QVariantMap()) : error;
        }
    }
    if (migrationDidFinish) {
        // The captured shared pointer keeps the operation alive until the main thread has run the
        // callback, so the operation has to be owned by a shared_ptr.
        auto self = std::static_pointer_cast<QVTMigrationOperation>(shared_from_this());
        mirvo::performOnMainThread([self] { self->migrationDidFinish(self.get()); }, false);
    }
}
