#pragma once
// Writing an export to disk: whole or not at all, and nowhere others can read.

#include "core/Error.h"

#include <QByteArray>
#include <QString>

class QVTExportFileSaver
{
public:
    // Writes the UTF-8 text through a temporary file in the target's own
    // folder that then replaces the target; on failure nothing is left
    // behind and the target is unchanged. `bytes` (may be null) gets the size.
    static bool saveString(const QString &text, const QString &path, qint64 *bytes, mirvo::Error *error);
    static bool saveData(const QByteArray &data, const QString &path, mirvo::Error *error);

    // A folder only this user may enter (mode 0700) under the user's
    // temporary location, for a file proposed before the user chose a
    // place: a file of a fixed name in the shared temporary folder could be
    // planted or read by anyone. Empty with the error when none can be made.
    static QString makePrivateTemporaryFolder(mirvo::Error *error);
};
