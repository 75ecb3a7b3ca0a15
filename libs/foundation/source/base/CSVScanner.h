#pragma once

// Splitting CSV text into rows of fields, as the CSV import reads files.

#include <QList>
#include <QStringList>
#include <QStringView>

// The separator of a CSV text: of ";", tab, "|" and ",", the one that splits
// its rows alike (most rows of one count of fields, more than one field),
// quoted stretches left whole. The most rows alike win; at a tie, the more
// fields; then the earlier in that list (a comma also stands inside amounts
// written with a decimal comma). "," when none splits a row.
// Linear in the text.
QChar csvSeparatorOf(QStringView text);

// The rows of the whole text, in order, split by csvSeparatorOf(text).
// Double quotes switch a quoted stretch on and off wherever
// they stand and are never kept; inside quotes two double quotes give one,
// and separators and line ends belong to the field. A run of line ends
// outside quotes ends the row; spaces and tabs after a separator are
// skipped. An empty last field is dropped, and a row without fields too, so
// blank lines give no rows. Linear in the text.
QList<QStringList> csvRows(QStringView text);
// The 1-based line on which each row of csvRows(text) begins.
QList<int> csvRowLines(QStringView text);
// The same two readings with the caller's separator.
QList<QStringList> csvRows(QStringView text, QChar separator);
QList<int> csvRowLines(QStringView text, QChar separator);

// One row of csvRowsWithLines: its fields and the 1-based line each begins on.
struct CSVRow
{
    QStringList fields;
    QList<int> lines;

    friend bool operator==(const CSVRow &, const CSVRow &) = default;
};

// The same reading with the caller's separator (a line end or the double
// quote, which cannot be one, stand for ","), each field with its line. Spaces
// and tabs after a separator are skipped unless the separator is one of
// them, so a tab-separated text keeps its empty fields.
QList<CSVRow> csvRowsWithLines(QStringView text, QChar separator);
