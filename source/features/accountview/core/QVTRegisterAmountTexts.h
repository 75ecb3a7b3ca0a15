#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The texts of the amounts of a register's rows, one row after the other in
// one flat text, written once per register and scanned at every search: a
// search of digits then costs one pass over the text instead of writing and
// comparing the amounts of every row again. A row holds any number of
// texts; a text searched for is found in a row when one of them holds it
// whole, never across the end of a text.
class QVTRegisterAmountTexts
{
public:
    // Adds a row; the next text added belongs to it.
    void beginRow();
    // Adds a text to the last row begun.
    void appendText(QStringView text);
    void clear();

    qsizetype rowCount() const { return qsizetype(m_rowEnds.size()); }
    bool isEmpty() const { return m_rowEnds.empty(); }

    // For each row, whether one of its texts contains the text, case and
    // accents respected. An empty text is found in no row.
    std::vector<bool> rowsContaining(QStringView text) const;

private:
    QString m_text;
    // Where each text ends in m_text, and how many texts each row has ended with.
    std::vector<qsizetype> m_textEnds;
    std::vector<qsizetype> m_rowEnds;
};
