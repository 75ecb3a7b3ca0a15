#pragma once

#include "core/Error.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A named list of colours under keys, as the report palettes ship: a text of
// one colour a line, the key and then the colour as #rrggbb ("01 Ocean
// #1f5fa8"). Blank lines are skipped. Charts take the colours in the order of
// their keys compared as plain strings, so "10" comes before "2".
class QVTReportColorList
{
public:
    QVTReportColorList() = default;
    QVTReportColorList(QString name, QList<std::pair<QString, QColor>> entries);

    // Nothing, with the error set, for a text with a line that is not a key
    // and a colour, or with a key given twice.
    static std::optional<QVTReportColorList> fromText(const QString &name, const QString &text,
                                                      mirvo::Error *error);
    static std::optional<QVTReportColorList> fromFile(const QString &name, const QString &path,
                                                      mirvo::Error *error);

    const QString &name() const { return m_name; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype count() const { return m_keys.size(); }
    // Sorted by plain string comparison.
    const QStringList &keys() const { return m_keys; }
    // Invalid for a key the list does not hold.
    QColor colorForKey(const QString &key) const;
    // The colour under the key at position n modulo the count, so indexes
    // wrap around; a neutral grey for an empty list, so charts stay drawable.
    QColor colorAtIndex(quint64 n) const;

    static QColor neutralColor() { return QColor(0x80, 0x80, 0x80); }

private:
    QString m_name;
    QStringList m_keys;
    QList<QColor> m_colors; // in the order of m_keys
};

inline constexpr auto kQVTReportColorListErrorDomain = "QVTReportColorList";
enum QVTReportColorListErrorCode { QVTReportColorListUnreadable = 1, QVTReportColorListMalformed = 2 };
