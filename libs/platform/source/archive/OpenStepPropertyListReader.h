#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariant>

namespace mirvo {

// Reads the old ASCII property-list form: quoted or bare strings,
// ( arrays ), { dictionaries } with "key = value;" entries, <hex data>, the
// typed values <*I12> <*R1.5> <*BY> <*D2001-01-01 00:00:00 +0000>, and
// // and /* */ comments. A text that starts with "key" = begins a bare
// dictionary, as strings files are written; an empty text is an empty
// dictionary. Every value other than data and the typed ones is a string.
class OpenStepPropertyListReader
{
public:
    OpenStepPropertyListReader(QStringView text, int maxDepth);

    QVariant read(Error *error);

private:
    bool skipSpace();
    QVariant readValue(int depth);
    QVariant readDictionaryBody(int depth, QChar terminator);
    QVariant readArray(int depth);
    QVariant readData();
    QVariant readTyped();
    bool readString(QString *out);
    bool readQuoted(QString *out);
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void fail(const QString &why);

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_maxDepth;
    Error m_error;
};

} // namespace mirvo
