#pragma once

#include "core/Error.h"

#include <QString>

enum class QVTReadOnlyCause;

// Why a file chosen for opening does not open as a document, in the one
// sentence a person is shown, naming the file: not a document of this
// application, damaged, or not readable to them. What the store itself said
// goes to the log. The window's open and the harness's share these, so both
// answer the same error.
namespace mirvo { class PersistentStoreCoordinator; }

class QVTOpenFailure
{
public:
    // The file's own name (the package's, for a data file chosen inside one).
    static QString shownName(const QString &path);

    static mirvo::Error notFound(const QString &path);
    static mirvo::Error notADocument(const QString &path);
    static mirvo::Error damaged(const QString &path);
    static mirvo::Error notReadable(const QString &path);
    // A document whose store cannot be read for want of room on its disk
    // (SQLite makes an index file beside a store it reads through its log).
    static mirvo::Error diskFull(const QString &path);

    // Whether the path is there at all, and whether this user may read it
    // (a folder: list and enter it).
    enum class Reach { Readable, Missing, Denied };
    static Reach reach(const QString &path);

    // A file whose name says it is a document of this application (a
    // package, or a data file): when it does not read as one, it is damaged
    // rather than something else.
    static bool carriesDocumentName(const QString &path);

    // What a failed read of the package at `packagePath` (chosen as `path`)
    // tells the person. A refused password passes unchanged: it is the
    // password sheet's to say.
    static mirvo::Error forReadFailure(const QString &path, const QString &packagePath, const mirvo::Error &readError);
};

// What a document that did open is told of as it opens: that it opened to
// be read only, and why; that a journal beside its store was not its own and
// was set aside unapplied. One sentence each, naming the document; the
// window shows them, and the harness's open answers them.
class QVTOpenNotice
{
public:
    // Empty when the document can be written.
    static QString readOnly(const QString &packagePath, QVTReadOnlyCause cause);
    // Empty when the open found no journal that was not the store's own.
    static QString journalSetAside(const QString &packagePath, const mirvo::PersistentStoreCoordinator &coordinator);
};
