#pragma once

#include "core/Error.h"
#include "locale/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The reader a file goes to, and the encodings its text is tried in, for the
// two roads into importing: the Import… command (extension compared whole,
// ignoring case) and a file handed over by path (a downloaded statement, a
// file the application was asked to open), which looks for the reader's
// name inside the extension.
namespace QVTImportFileRoute {

enum class Reader { None, QIF, QFX, CSV, TCF };

enum class Road {
    ImportCommand, // the open panel of Import…
    FilePath,      // importFileAtPath:forAccount:
};

// How the bytes of a file were read. Detected stands for the encoding the
// file announces itself by a byte-order mark.
enum class Encoding { Detected, UTF8, UTF16LittleEndian, UTF16BigEndian, ASCII, MacRoman, Windows1252 };

// The extensions the open panel offers, as they stand.
QStringList importPanelExtensions();

// The last extension of the file name ("statement.qfx.txt" is "txt").
QString pathExtension(const QString &path);

Reader readerForImportCommand(const QString &path);
// First match wins: "QIF"; "QFX" or "ofx"; "CSV"; "TXT" or "TCF".
Reader readerForFilePath(const QString &path);
Reader readerForRoad(Road road, const QString &path);

// The encoding a byte-order mark announces (UTF-8, UTF-16 either way);
// nullopt without one.
std::optional<Encoding> detectedEncoding(const QByteArray &bytes);

// The text of the bytes in one encoding, without its byte-order mark;
// nullopt when they are not valid text in it. Detected uses the mark.
std::optional<QString> decodedText(const QByteArray &bytes, Encoding encoding, Encoding *used = nullptr);

// The text as bytes in the encoding, a character the encoding cannot hold
// written as "?"; nullopt only when not even that can be written.
std::optional<QByteArray> lossyData(const QString &text, Encoding encoding);

// The encoding's name as the text converters call it ("UTF-8", "UTF-16LE",
// "UTF-16BE", "US-ASCII", "macintosh", "windows-1252").
QString encodingName(Encoding encoding);
// The text encoding of the platform layer for one of these; nullopt for Detected.
std::optional<mirvo::TextEncoding> textEncodingOf(Encoding encoding);
// The encoding of such a name; nullopt for one this route does not know.
std::optional<Encoding> encodingForName(const QString &name);
QString readerName(Reader reader); // "qif", "qfx", "csv", "tcf"; empty for None

// The outcome of reading a file for importing.
struct ReadText
{
    QString text;
    Encoding encoding = Encoding::UTF8; // the one that read it (never Detected)
};

// Both roads read through the import text reader (a byte-order mark, UTF-16
// by its NUL bytes, strict UTF-8, else Windows-1252 or Mac Roman by which
// gives more accented letters), so a Windows-1252 "Café" keeps its accent.
ReadText readText(const QByteArray &bytes);
// false with the reading error (a missing file, one without permission, or
// another read failure) and nothing in *result. The road is kept for the
// callers; it no longer changes how the text is read.
bool readFile(const QString &path, Road road, ReadText *result, mirvo::Error *error);

// Whether the text read from a file can be what the reader takes: text at
// all (no run of control bytes a binary file such as a picture holds), and
// for QIF a line that opens a section ("!Type:", "!Account", "!Option") or
// ends a record ("^"). OFX, CSV and TCF need text only (the OFX reader
// says itself why a text holds no statement).
bool textSuitsReader(Reader reader, const QString &text);
// The sentence that refuses a file the reader cannot take:
// "“statement.qif” is not a QIF file."
QString notSuitedText(Reader reader, const QString &fileName);
// The sentence for a file that holds no transaction (lists only):
// "“empty.qif” holds no transactions to import."
QString nothingToImportText(const QString &fileName);

} // namespace QVTImportFileRoute
