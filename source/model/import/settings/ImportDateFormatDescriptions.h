#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Turns the date-format descriptions that the import windows show (such as
// mm/dd/yy, written with the date words of the user's language) into the
// pattern-style formats the readers use, and percent-style formats into
// descriptions.
class ImportDateFormatDescriptions
{
public:
    // The localised text of a date-word key ("yyyy", "yy", "y", "dd", "d",
    // "mm", "m"); a key without a translation stands for itself.
    using DateWords = std::function<QString(const QString &key)>;

    // The application's string table.
    static DateWords localizedDateWords();
    // A table of its own; keys it lacks stand for themselves.
    static DateWords dateWordsFromTable(const QHash<QString, QString> &table);

    // A null description gives a null format.
    static QString dateFormatForDateDescription(const QString &description,
                                                const DateWords &words = localizedDateWords());
    // A null format gives a null description; a pattern-style format has no
    // percent signs and comes back unchanged.
    static QString dateDescriptionForDateFormat(const QString &format, const DateWords &words = localizedDateWords());

    // The pop-up entry that shows a stored format: the first entry (other
    // than the custom one, tagged kCustomEntryTag) whose title is the
    // format's description or whose description gives that format; else
    // the custom entry; -1 when the format is empty or nothing fits.
    static constexpr int kCustomEntryTag = -1;
    static int indexOfEntryForFormat(const QStringList &titles, const QList<int> &tags, const QString &format,
                                     const DateWords &words = localizedDateWords());
};
