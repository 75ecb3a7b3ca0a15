#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>

// The text of an import file and the encoding it was read in.
struct QVTImportText
{
    QString text;     // without a byte-order mark
    QString encoding; // "UTF-8", "UTF-16LE", "UTF-16BE", "windows-1252", "macintosh"
};

// Every import file's bytes become text here, so all readers agree on what a
// file says. A byte-order mark decides first; UTF-16 without one shows by its
// NUL bytes; then strict UTF-8; otherwise the file is one of the two
// single-byte encodings banks write, and the one that reads more accented
// letters (à to ÿ) wins, Windows-1252 on a tie. Any bytes give some text.
QVTImportText qvtImportTextFromData(const QByteArray &bytes);

// Reads the file whole. On failure *result is untouched and *error says why in
// the platform's file-reading codes: 260 missing, 257 no permission, 256 other.
bool qvtReadImportTextFile(const QString &path, QVTImportText *result, mirvo::Error *error);
