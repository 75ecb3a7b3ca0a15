#pragma once

#include "core/Error.h"

#include <QString>

// A save that failed, in the words a person is shown: one sentence that
// names the document and the cause (the disk is full or could not be
// written, the document may not be changed, its folder no longer exists or
// can no longer be written, another window or program saved it first).
// Where the store's error leaves the cause open, the folder as it is now
// says it (gone, or not writable). What the store
// itself said (its SQL step and SQLite's text) goes to the box's details
// and the log, never into the sentence.
class QVTSaveFailure
{
public:
    enum class Cause { None, DiskFull, DiskError, NotWritable, FolderGone, FolderNotWritable, SavedElsewhere, Other };

    // User-info key of the technical text a box keeps in its details.
    static constexpr auto kDetailsKey = "QVTErrorDetails";

    // Whether the error is a failed save of a document: one the package
    // answered while saving (whatever its cause), or a conflict only a save
    // meets. Its box is the document's one save-failure box.
    static bool isSaveFailure(const mirvo::Error &error);
    // The cause of a failed save; None for an error of no failed write of
    // a document (a refusal of the model, already in words; a failed open).
    static Cause causeOf(const mirvo::Error &error);
    // The document a failed save was writing, by its package's name, or
    // empty when the error does not say.
    static QString documentName(const mirvo::Error &error);
    // The error as the box shows it: the sentence as its description, the
    // store's text under kDetailsKey. An error of no failed write passes
    // unchanged.
    static mirvo::Error forPresentation(const mirvo::Error &error);

    // The sentence of a cause for the document of that name (empty: "the document").
    static QString sentence(Cause cause, const QString &documentName);

private:
    static Cause causeOfSaving(const mirvo::Error &error);
    // A cause the store's error leaves open, told by the folder now.
    static Cause causeOfTheFolder(Cause cause, const mirvo::Error &error);
};
