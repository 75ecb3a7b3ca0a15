#pragma once

#include "core/Error.h"
#include "migration/QVTDocumentConversion.h"
#include "runloop/Operation.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// The conversion road as an operation of the new-document queue: it runs on
// the queue's worker, reports its progress as it goes, and tells its
// delegate on the main thread when it has ended, whatever the end. A run
// that did not convert always leaves its error set, so the delegate never
// goes on to read a package that was not made.
class QVTMigrationOperation : public mirvo::Operation
{
public:
    using Finished = std::function<void(QVTMigrationOperation *operation)>;

    QString sourceURL;
    QString destinationURL; // the new package's folder
    std::optional<QString> password;
    QVTDocumentConversion::Progress progress; // called on the worker
    Finished migrationDidFinish;              // called on the main thread

    // Read by the delegate once it has been told.
    mirvo::Error error() const;
    QVTConversionResult result() const;
    // Whether the run ended because it was asked to stop.
    bool wasCancelled() const;

    // Asks the conversion to stop and leave nothing behind; from any
    // thread. False once the new package is being put in place: then the
    // run ends as it would have without the request.
    bool requestCancel();

protected:
    void main() override;

private:
    mutable std::mutex m_mutex;
    mirvo::Error m_error;
    QVTConversionResult m_result;
    bool m_cancelRequested = false;
    bool m_placing = false;
};
