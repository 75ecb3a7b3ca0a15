#pragma once

// Shared by the online-banking tests: readable failure messages for Qt texts.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *out) { *out << list.join(QLatin1Char(' ')).toStdString(); }

#include <QDebug>
#include <QVariant>

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    QString text;
    QDebug(&text) << value;
    *out << text.toStdString();
}
