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

void QVTMigrationOperation::main()
{
    mirvo::Error error;
    const std::optional<QVTConversionResult> result = QVTDocumentConversion::convert(sourceURL, destinationURL, password, progress, &error);
    {
        std::lock_guard lock(m_mutex);
        if (result) {
            m_result = *result;
        } else {
            qCWarning(qvtfLogCategory) << "could't migrate";
            m_error = error.isNull() ? mirvo::Error(QStringLiteral("Migration Failed"), 420, QVariantMap()) : error;
        }
    }
    if (migrationDidFinish) {
        auto self = std::static_pointer_cast<QVTMigrationOperation>(shared_from_this());
        mirvo::performOnMainThread([self] { self->migrationDidFinish(self.get()); }, false);
    }
}
