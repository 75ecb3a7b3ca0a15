#pragma once

#include <QString>

// Builds tab-separated text, as report tables put themselves on the
// pasteboard: every cell, the last of a row included, is followed by a tab
// (one more for each further column it spans), and rows end with newlines.
class QVTFTabularDataWriter
{
public:
    QVTFTabularDataWriter() = default;

    // A span of 0 writes nothing.
    void writeColumnValue(const QString &value, unsigned span);
    // `count` newlines ("\n").
    void writeNewRow(unsigned count);

    // The text written so far; a null QString before the first write.
    QString string() const { return m_string; }

    // The value as it goes into a cell: a value holding a double quote, a
    // tab, a carriage return or a line feed is enclosed in double quotes with each inner double quote doubled
    // (a"b becomes "a""b"); any other value is unchanged.
    static QString encodeValue(const QString &value);

private:
    void ensureStarted();

    QString m_string;
};
