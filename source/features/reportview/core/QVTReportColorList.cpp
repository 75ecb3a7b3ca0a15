/*
 * Reads colour palettes from text and looks colours up by key or position. fromFile hands the
 * file's whole content to fromText, which gives up at the first bad line, so no partial list comes
 * out. The constructor sorts the pairs once and splits them into two parallel lists, where the
 * same index gives a key and its colour.
 */
#include "QVTReportColorList.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

QVTReportColorList::QVTReportColorList(QString name, QList<std::pair<QString, QColor>> entries)
    : m_name(std::move(name))
{
    // Sorting has to come before the split, while key and colour are still paired. Duplicate keys
    // are refused in fromText but not here, and std::sort leaves the order of equal keys open.
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return QString::compare(a.first, b.first) < 0; });
    m_keys.reserve(entries.size());
    m_colors.reserve(entries.size());
    for (auto &[key, color] : entries) {
        m_keys.append(std::move(key));
        m_colors.append(color);
    }
}

std::optional<QVTReportColorList> QVTReportColorList::fromText(const QString &name, const QString &text,
                                                               mirvo::Error *error)
{
    // The key is matched lazily up to the white space before the final colour, so it may contain
    // spaces: "01 Ocean #1f5fa8" gives "01 Ocean" and "1f5fa8".
    static const QRegularExpression line(QStringLiteral("^(\\S.*?)\\s+#([0-9A-Fa-f]{6})$"));
    QList<std::pair<QString, QColor>> entries;
    QStringList seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Trimming also removes the carriage return of Windows line ends, which would keep the
        // pattern from matching.
        const QString trimmed = lines.at(index).trimmed();
        if (trimmed.isEmpty())
            continue;
        const QRegularExpressionMatch match = line.match(trimmed);
        const QString key = match.hasMatch() ? match.captured(1) : QString();
        // Keys differing only in case count as different. The line number reported starts at 1 and
        // includes blank lines.
        if (!match.hasMatch() || seen.contains(key)) {
            mirvo::setError(error, mirvo::Error(kQVTReportColorListErrorDomain, QVTReportColorListMalformed,
                                                QStringLiteral("Line %1 of the colour list \"%2\" is not a new key "
                                                               "followed by a colour #rrggbb.")
                                                    .arg(index + 1)
                                                    .arg(name)));
            return std::nullopt;
        }
        seen.append(key);
        entries.append({key, QColor(QLatin1Char('#') + match.captured(2))});
    }
    return QVTReportColorList(name, std::move(entries));
}

std::optional<QVTReportColorList> QVTReportColorList::fromFile(const QString &name, const QString &path,
                                                               mirvo::Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        mirvo::setError(error, mirvo::Error(kQVTReportColorListErrorDomain, QVTReportColorListUnreadable,
                                            QStringLiteral("The colour list \"%1\" could not be read: %2")
                                                .arg(name, file.errorString())));
        return std::nullopt;
    }
    return fromText(name, QString::fromUtf8(file.readAll()), error);
}

QColor QVTReportColorList::colorForKey(const QString &key) const
{
    const qsizetype index = m_keys.indexOf(key);
    return index < 0 ? QColor() : m_colors.at(index);
}

QColor QVTReportColorList::colorAtIndex(quint64 n) const
{
    if (m_colors.isEmpty())
        return neutralColor();
    // The remainder is taken unsigned before the cast, so a huge n stays in range: with 3 colours,
    // n = 7 gives index 1.
    return m_colors.at(qsizetype(n % quint64(m_colors.size())));
}
