#pragma once

#include "QVTAttributedString.h"

#include <QString>

#include <vector>

// The styled text of a report text: paragraphs of attributed text as the
// report style makes them. Appended text is split at line ends, each piece
// keeping its character formats and its paragraph format. Every edit bumps
// the revision, which tells the text object to lay out again.
class QVTReportTextStorage
{
public:
    // Edits between the two calls count as one change.
    void beginEditing() { ++m_editingDepth; }
    void endEditing();

    void appendAttributedString(const QVTAttributedString &text);
    void setAttributedString(const QVTAttributedString &text);
    void clear();

    const std::vector<QVTAttributedString> &paragraphs() const { return m_paragraphs; }
    // The characters of every paragraph, joined by line feeds.
    QString string() const;
    bool isEmpty() const { return m_paragraphs.empty(); }

    quint64 revision() const { return m_revision; }

private:
    void changed();

    std::vector<QVTAttributedString> m_paragraphs;
    quint64 m_revision = 0;
    int m_editingDepth = 0;
    bool m_changedWhileEditing = false;
};
