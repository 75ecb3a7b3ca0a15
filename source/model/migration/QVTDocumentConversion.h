#pragma once

#include "core/Error.h"
#include "migration/QVTMigrationIssue.h"

#include <QString>

#include <functional>
#include <optional>

// The end of a conversion: the repairs made and warned about, or, for an
// older document that kept a password, that the password is needed (or was
// wrong) and nothing was written.
struct QVTConversionResult
{
    QVTMigrationIssues issues;
    bool passwordNeeded = false;
};

// Converts an older document into a new package of the current model.
//
// `source` is an older store file, or a package folder holding one (with
// its `images` folder). The source is only ever read, from a read-only
// snapshot. The new package is built in a private folder beside
// `savePath` and renamed onto it last, so that a process killed at any
// moment leaves at `savePath` either what was there before or the whole
// converted document. The converted document is repaired once (the repair
// log is the answer's issues), brought to the current fix-up level and,
// when the old document had a password, protected by the same password.
//
// A source of the XML kind ("mirvoxml") and a store of our own builds need
// no conversion: the answer is empty and nothing is written.
class QVTDocumentConversion
{
public:
    // Told the fraction done (0 .. 1) and what is being done; called on the
    // converting thread.
    using Progress = std::function<void(double fraction, const QString &message)>;
    // Asked between the steps and while the store converts, on the
    // converting thread; true stops the conversion with the migration
    // domain's MigrationCancelled error and leaves nothing behind. The last
    // question (`lastChance`) comes right before the new package takes the
    // save path: after a false answer there the conversion can only end as
    // a success or a failure, no longer as cancelled.
    using ShouldCancel = std::function<bool(bool lastChance)>;

    static std::optional<QVTConversionResult> convert(const QString &source, const QString &savePath,
                                                      const std::optional<QString> &password,
                                                      const Progress &progress, mirvo::Error *error,
                                                      const ShouldCancel &shouldCancel = {});
};
