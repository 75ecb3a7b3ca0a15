#pragma once

// Escaping text for XML with the standard entity table ("&" "&amp;", "<"
// "&lt;", ">" "&gt;", double quote "&quot;"; no apostrophe entity), to which
// callers may add entries or replace them.

#include <QHash>
#include <QString>
#include <QStringView>

// Extra entries: a character (one code point, as a string) to its entity text.
using QVTFEntityTable = QHash<QString, QString>;

// The text with unassigned code points, control characters (tab, line feed
// and carriage return among them) and lone surrogates removed, and every
// character of the table replaced by its entity text. "&" is escaped once:
// entity texts are never escaped again. Keys that are not one code point
// are ignored.
QString qvtfStringByEscapingEntities(QStringView receiver, const QVTFEntityTable &extraEntities = {});
// Every entity text of the table but "&amp;" replaced by its character,
// then every "&amp;" by "&": "&amp;lt;" gives "&lt;".
QString qvtfStringByUnescapingEntities(QStringView receiver, const QVTFEntityTable &extraEntities = {});

QString qvtfStringByEscapingStandardXMLEntities(QStringView receiver);
QString qvtfStringByUnescapingStandardXMLEntities(QStringView receiver);
