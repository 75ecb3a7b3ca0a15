/*
 * Translates between date descriptions written with localized day, month and year words and date
 * format strings, and finds the list entry that stands for a format. The words come from a lookup
 * function passed in by the caller, backed by the application's localization or by a fixed table.
 * The two translations are not inverses: one produces letter patterns such as "M/d/yyyy", the
 * other reads percent patterns such as "%m/%d/%Y".
 */
#include "settings/ImportDateFormatDescriptions.h"

#include "primary/QVTAccountModelErrors.h"

namespace ImportDateFormatDescriptionsDetail {

// Replaces every occurrence; whether anything was replaced.
bool replaceAll(QString &text, const QString &before, const QString &after, Qt::CaseSensitivity cs)
{
    // An empty word must be stopped here, since QString::replace would insert the new text around
    // every character. The result means "found": replacing "yy" by "yy" changes nothing and still
    // returns true.
    if (before.isEmpty() || !text.contains(before, cs))
        return false;
    text.replace(before, after, cs);
    return true;
}

} // namespace ImportDateFormatDescriptionsDetail

ImportDateFormatDescriptions::DateWords ImportDateFormatDescriptions::localizedDateWords()
{
    return [](const QString &key) { return qvtLocalizedString(key); };
}

ImportDateFormatDescriptions::DateWords ImportDateFormatDescriptions::dateWordsFromTable(const QHash<QString, QString> &table)
{
    // The table is captured by value, so the function can outlive the argument. A key without an
    // entry stands for itself.
    return [table](const QString &key) { return table.value(key, key); };
}

QString ImportDateFormatDescriptions::dateFormatForDateDescription(const QString &description, const DateWords &words)
{
    if (description.isNull())
        return {};
    const auto replace = ImportDateFormatDescriptionsDetail::replaceAll;
    QString format = description;
    replace(format, words(QStringLiteral("yyyy")), QStringLiteral("yyyy"), Qt::CaseInsensitive);
    // Double letters go before single ones, or "dd" would have each half replaced and stay "dd".
    // With English words "mm/dd/yyyy" becomes "mm/d/yyyy", then "M/d/yyyy".
    const bool hadTwoLetterDay = replace(format, words(QStringLiteral("dd")), QStringLiteral("d"), Qt::CaseInsensitive);
    replace(format, words(QStringLiteral("mm")), QStringLiteral("M"), Qt::CaseInsensitive);
    const bool hadTwoLetterYear = replace(format, words(QStringLiteral("yy")), QStringLiteral("yy"), Qt::CaseInsensitive);
    // A lone "m" is a month only when no "dd" said which letters are days.
    if (!hadTwoLetterDay) {
        replace(format, words(QStringLiteral("d")), QStringLiteral("d"), Qt::CaseInsensitive);
        replace(format, words(QStringLiteral("m")), QStringLiteral("M"), Qt::CaseInsensitive);
    }
    // With English words "yyyy" contains "yy" and so counts as found, which skips this step for
    // four-letter years as well.
    if (!hadTwoLetterYear)
        replace(format, words(QStringLiteral("y")), QStringLiteral("y"), Qt::CaseSensitive);
    return format;
}

QString ImportDateFormatDescriptions::dateDescriptionForDateFormat(const QString &format, const DateWords &words)
{
    if (format.isNull())
        return {};
    const auto replace = ImportDateFormatDescriptionsDetail::replaceAll;
    QString description = format;
    // "%Y" has to go first and in exact case: the "%y" step below ignores case and would turn it
    // into a two-digit year.
    replace(description, QStringLiteral("%Y"), words(QStringLiteral("yyyy")), Qt::CaseSensitive);
    const bool hadDay = replace(description, QStringLiteral("%d"), words(QStringLiteral("dd")), Qt::CaseInsensitive);
    replace(description, QStringLiteral("%m"), words(QStringLiteral("mm")), Qt::CaseInsensitive);
    if (!hadDay)
        replace(description, QStringLiteral("%e"), words(QStringLiteral("d")), Qt::CaseInsensitive);
    replace(description, QStringLiteral("%y"), words(QStringLiteral("yy")), Qt::CaseInsensitive);
    return description;
}

int ImportDateFormatDescriptions::indexOfEntryForFormat(const QStringList &titles, const QList<int> &tags,
                                                        const QString &format, const DateWords &words)
{
    if (format.isEmpty())
        return -1;
    const QString description = dateDescriptionForDateFormat(format, words);
    int custom = -1;
    for (int i = 0; i < titles.size(); ++i) {
        // The first custom entry is remembered as the fallback and its title is not compared, so a
        // later entry that matches still wins. Without a custom entry the fallback is -1.
        if (tags.value(i) == kCustomEntryTag) {
            if (custom < 0)
                custom = i;
            continue;
        }
        // The two comparisons cover both styles of format. For the title "mm/dd/yyyy" in English,
        // "%m/%d/%Y" matches through its description, and "M/d/yyyy" through the format made from
        // the title.
        if (titles.at(i) == description || dateFormatForDateDescription(titles.at(i), words) == format)
            return i;
    }
    return custom;
}
