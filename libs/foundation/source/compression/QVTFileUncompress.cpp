#include "compression/QVTFileUncompress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace QVTFileUncompressDetail {

constexpr auto kUnzipTool = "/usr/bin/unzip";

} // namespace QVTFileUncompressDetail

void QVTFileUncompress::uncompress()
{
    if (sourcePath().isEmpty() || destinationPath().isEmpty()) {
        failWithoutRunning(Operation::Uncompress);
        return;
    }
    // unzip reads its archive argument as a wildcard pattern and tries
    // ".zip" after a missing name; a link of a plain name in a private
    // folder makes it open exactly the archive asked for.
    auto scratch = std::make_unique<QTemporaryDir>();
    const QString link = scratch->isValid() ? scratch->filePath(QStringLiteral("archive.zip")) : QString();
    if (link.isEmpty() || !QFile::link(absolutePath(sourcePath()), link)) {
        failWithoutRunning(Operation::Uncompress);
        return;
    }
    launch(Operation::Uncompress, QString::fromLatin1(QVTFileUncompressDetail::kUnzipTool), {link},
           absolutePath(destinationPath()), std::move(scratch));
}
