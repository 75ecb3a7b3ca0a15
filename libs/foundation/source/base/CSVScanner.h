#pragma once

// Splitting CSV text into rows of fields, as the CSV import reads files.

#include <QList>
#include <QStringList>
#include <QStringView>

// The rows of the whole text, in order. The separator is "," unless the text
// holds a double quote, a semicolon and a double quote in a row anywhere;
// then it is ";". Double quotes switch a quoted stretch on and off wherever
// they stand and are never kept; inside quotes two double quotes give one,
// and separators and line ends belong to the field. A run of line ends
// outside quotes ends the row; spaces and tabs after a separator are
// skipped. An empty last field is dropped, and a row without fields too, so
// blank lines give no rows. Linear in the text.
QList<QStringList> csvRows(QStringView text);
// The 1-based line on which each row of csvRows(text) begins.
QList<int> csvRowLines(QStringView text);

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
