#pragma once

#include <QString>

// One column's header pop-up: the title of its chosen item, shown in the
// header section followed by the pop-up's arrow.
class QVTTableHeaderPopUpButtonCell
{
public:
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // What the section shows.
    QString displayText() const { return m_title + QStringLiteral("  \u25BE"); }

private:
    QString m_title;
};
