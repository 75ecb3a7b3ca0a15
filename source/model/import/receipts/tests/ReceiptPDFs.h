#pragma once

// Receipt PDFs as a scanner's software leaves them: a page drawn by
// QPdfWriter, then the document's creator and keywords written by exiftool,
// a program of its own that edits PDF files in place. Needs a
// QGuiApplication for the page's text.

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ReceiptPDFs {

inline bool haveExiftool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

// Writes a one-page PDF at `path`; with a creator or keywords, exiftool sets
// them (keywords as one PDF text, exactly as given). False when a step failed.
inline bool write(const QString &path, const QString &creator, const QString &keywords)
{
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        QPainter painter(&writer);
        if (!painter.isActive())
            return false;
        painter.drawText(QPointF(72, 72), QStringLiteral("Receipt"));
    }
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                          QStringLiteral("-sep"), QStringLiteral("\x1f")}; // keeps commas inside the one text
    arguments << QStringLiteral("-PDF:Creator=%1").arg(creator);
    arguments << QStringLiteral("-PDF:Keywords=%1").arg(keywords);
    arguments << path;
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), arguments);
    return exiftool.waitForFinished(20000) && exiftool.exitStatus() == QProcess::NormalExit && exiftool.exitCode() == 0;
}

// What pdfinfo, poppler's own command-line reader, says of the field ("Creator", "Keywords").
inline QString pdfinfoField(const QString &path, const QString &field)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(20000))
        return {};
    const QStringList lines = QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines)
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

} // namespace ReceiptPDFs
