#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextLayout>

// Styled text as the report style makes it: the characters, the character
// formats over ranges of them, and the paragraph format of the whole.
struct QVTAttributedString
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QTextBlockFormat paragraph;

    bool isEmpty() const { return text.isEmpty(); }
};
