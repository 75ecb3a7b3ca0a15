#pragma once

#include <QString>

namespace mirvo {

// Developers collect the texts to translate by running programs with
// MIRVO_RECORD_INTERFACE_KEYS naming a file: every lookup of a text in a
// translation table ("Localizable", a window's own) appends one
// "table<TAB>key" line to it (tabs, line ends and backslashes escaped as
// \t, \n and \\). Without the variable this does nothing. Thread-safe.
void recordTranslationKey(const QString &table, const QString &key);

// The text of `key` (its English) in `table`, as the installed translation
// has it, recorded as above: for the tables code looks its texts up in by
// a variable, which the tools that read the sources cannot see.
QString translatedText(const char *table, const char *key);

} // namespace mirvo
