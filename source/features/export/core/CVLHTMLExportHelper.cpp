/*
 * Turns a list of securities into a page by putting generated script into a template. The script
 * has three parts: the page title, an array with one object per listed security, and the names of
 * the columns to show. The delegate supplies the securities and can supply the title; the options
 * are the helper's own or else come from the user defaults. Sorting, filtering and adding indices
 * run in that order and decide the positions in the array. The folder to save in is made only when
 * a path is first asked for.
 */
#include "CVLHTMLExportHelper.h"

#include "QVTExportFileSaver.h"
#include "QVTExportText.h"

#include "primary/QVTAccountModelErrors.h"

#include "defaults/UserDefaults.h"
#include "predicate/KeyValueCoding.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QLatin1StringView kMarker("/*REPLACE WITH DYNAMIC CODE*/");

// The keys of a row in the order the page's script reads them.
const char *const kRowKeys[] = {"symbol", "coName", "notes", "shares", "cost", "atrisk", "val",
                                "gainLoss", "gainLossPercent", "quote", "c1", "p2"};

QString scriptValue(const QVariant &value)
{
    // Integers are written bare and a bool as 1 or 0. Everything else becomes a string literal,
    // fractional numbers too: 42 stays 42, while 1.5 is passed on as the text "1.5".
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QString::number(value.toLongLong());
    default: return QVTExportText::scriptStringLiteral(value.toString());
    }
}

// Nil first; numbers by value; everything else as text by code points.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNil = !a.isValid() || a.isNull();
    const bool bNil = !b.isValid() || b.isNull();
    // Two nils tie, which leaves the decision to the next sort key.
    if (aNil || bNil)
        return aNil == bNil ? 0 : (aNil ? -1 : 1);
    const auto isNumber = [](const QVariant &v) {
        const int id = v.typeId();
        return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong
            || id == QMetaType::Double || id == QMetaType::Bool;
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

// "isIndex==1 || type == 6", read straight from the values.
bool isIndex(const CVLHTMLExportSecurity &security)
{
    // A missing value, or text that is no number, gives nullopt, which equals neither 1 nor 6.
    // Text such as "1" does count as a number.
    const auto number = [&security](const QString &key) {
        bool ok = false;
        const double value = security.values().value(key).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    return number(QStringLiteral("isIndex")) == 1.0 || number(QStringLiteral("type")) == 6.0;
}

} // namespace

QString CVLHTMLExportSecurity::HTMLString() const
{
    QString row;
    row.reserve(160);
    row += QLatin1Char('{');
    for (const char *key : kRowKeys) {
        const QLatin1StringView name(key);
        // The company name column is the security's name.
        const auto found = m_values.constFind(name == QLatin1String("coName") ? QStringLiteral("name") : QString(name));
        // A key without a value is left out of the row altogether, so the script finds it
        // undefined and not empty.
        if (found == m_values.constEnd() || found->isNull())
            continue;
        row += name;
        row += QLatin1Char(':');
        row += scriptValue(*found);
        row += QLatin1Char(',');
    }
    // These two are written even when the values lack them, as 0. They also close the list after
    // the trailing comma of the pairs above: shares 10 and val 250 alone give
    // {shares:10,val:250,isIndex:0,type:0};
    row += QLatin1String("isIndex:") + QString::number(m_values.value(QStringLiteral("isIndex")).toLongLong());
    row += QLatin1String(",type:") + QString::number(m_values.value(QStringLiteral("type")).toLongLong());
    row += QLatin1String("};\n");
    return row;
}

CVLHTMLExportOptions CVLHTMLExportOptions::fromUserDefaults(const mirvo::UserDefaults &defaults)
{
    CVLHTMLExportOptions options;
    const QVariant title = defaults.objectForKey(QStringLiteral("pageTitle"));
    // Left unset when the defaults hold no title, so that pageTitle() can fall back to the
    // localized one. An empty title that is stored counts as a title.
    if (title.isValid() && !title.isNull())
        options.pageTitle = title.toString();
    // Read as a number, not as a flag: listedSecurities() adds indices only when it is exactly 1.
    options.includeIndices = defaults.integerForKey(QStringLiteral("includeIndices"));
    // A new column flag needs a row here and another in displayParametersString() to have an
    // effect.
    const std::pair<const char *, bool CVLHTMLExportOptions::*> flags[] = {
        {"showName", &CVLHTMLExportOptions::showName},
        {"showNotes", &CVLHTMLExportOptions::showNotes},
        {"includeNumberOfShares", &CVLHTMLExportOptions::includeNumberOfShares},
        {"includeCost", &CVLHTMLExportOptions::includeCost},
        {"includeAtRisk", &CVLHTMLExportOptions::includeAtRisk},
        {"includeValue", &CVLHTMLExportOptions::includeValue},
        {"includeGainLoss", &CVLHTMLExportOptions::includeGainLoss},
        {"includeGainLossPercentage", &CVLHTMLExportOptions::includeGainLossPercentage},
        {"includeChange", &CVLHTMLExportOptions::includeChange},
        {"includePercentChange", &CVLHTMLExportOptions::includePercentChange}};
    for (const auto &[key, flag] : flags)
        options.*flag = defaults.boolForKey(QString::fromLatin1(key));
    return options;
}

CVLHTMLExportOptions CVLHTMLExportHelper::options() const
{
    // Without options of its own the helper goes to the user defaults at each call, up to three
    // times for one page: for the title, the indices and the columns.
    return m_options ? *m_options : CVLHTMLExportOptions::fromUserDefaults(mirvo::UserDefaults::standardUserDefaults());
}

QString CVLHTMLExportHelper::shippedTemplate()
{
    QFile file(QStringLiteral(":/export/mirvo_config.js"));
    // A null string, as opposed to an empty one, tells HTMLString() that there is no template.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.readAll();
    // The encoding is told by a byte-order mark when there is one, else UTF-8.
    auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder(data);
}

QString CVLHTMLExportHelper::pageTitle() const
{
    // The delegate's name wins over the title in the options, and that one over the localized
    // default. Only an unset value passes the choice on; an empty name is used as it is.
    if (m_delegate) {
        if (const std::optional<QString> name = m_delegate->name())
            return *name;
    }
    if (const std::optional<QString> title = options().pageTitle)
        return *title;
    return qvtLocalizedString(QStringLiteral("Mirvo Portfolio"));
}

QList<CVLHTMLExportSecurity> CVLHTMLExportHelper::listedSecurities() const
{
    const QList<CVLHTMLExportSecurity> all = m_delegate ? m_delegate->securities() : QList<CVLHTMLExportSecurity>();
    // Positions in `all`: a security is listed once, whatever values it shares with another.
    std::vector<qsizetype> order(size_t(all.size()));
    std::iota(order.begin(), order.end(), 0);
    if (!m_sortDescriptors.isEmpty()) {
        // Each sort key read once per security, not once per comparison.
        const qsizetype keyCount = m_sortDescriptors.size();
        // One flat table, row after row: with two sort keys, key 1 of security 3 sits at 3 * 2 + 1
        // = 7. The comparison below has to use the same layout.
        std::vector<QVariant> keys(size_t(all.size() * keyCount));
        for (qsizetype i = 0; i < all.size(); ++i) {
            const QVariant object(all.at(i).values());
            for (qsizetype k = 0; k < keyCount; ++k)
                keys[size_t(i * keyCount + k)] = mirvo::valueForKeyPath(object, m_sortDescriptors.at(k).keyPath);
        }
        // Stable, so securities that tie on all keys keep the delegate's order.
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            for (qsizetype k = 0; k < keyCount; ++k) {
                const int compared = compareValues(keys[size_t(a * keyCount + k)], keys[size_t(b * keyCount + k)]);
                // A descending key turns the whole result round, nils included: they come first
                // when ascending and last when descending.
                if (compared != 0)
                    return m_sortDescriptors.at(k).ascending ? compared < 0 : compared > 0;
            }
            return false;
        });
    }
    // Erasing keeps the rest in sorted order, so the filter can follow the sort.
    if (m_filterPredicate)
        std::erase_if(order, [&](qsizetype i) { return !m_filterPredicate->evaluate(QVariant(all.at(i).values())); });
    // Indices that the filter dropped come back at the end, in the delegate's order and not the
    // sorted one. The marks keep an index that passed the filter from being listed twice. With
    // four securities, {2, 0} left after the filter and 1 an index, the list becomes {2, 0, 1}.
    if (options().includeIndices == 1) {
        std::vector<bool> listed(size_t(all.size()), false);
        for (qsizetype i : order)
            listed[size_t(i)] = true;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (!listed[size_t(i)] && isIndex(all.at(i)))
                order.push_back(i);
        }
    }
    QList<CVLHTMLExportSecurity> list;
    list.reserve(qsizetype(order.size()));
    for (qsizetype i : order)
        list.append(all.at(i));
    return list;
}

QString CVLHTMLExportHelper::displayParametersString() const
{
    const CVLHTMLExportOptions o = options();
    // The first column is either the name or the symbol. The rows carry their values whatever is
    // chosen here; this list only names the columns to show, in order. With showName and
    // includeCost as the only flags on, it is "coName","cost","quote".
    QStringList columns{o.showName ? QStringLiteral("coName") : QStringLiteral("symbol")};
    const std::pair<bool, const char *> optional[] = {
        {o.showNotes, "notes"},       {o.includeNumberOfShares, "shares"}, {o.includeCost, "cost"},
        {o.includeAtRisk, "atrisk"},  {o.includeValue, "val"},           {o.includeGainLoss, "gainLoss"},
        {o.includeGainLossPercentage, "gainLossPercent"}};
    for (const auto &[on, name] : optional) {
        if (on)
            columns.append(QString::fromLatin1(name));
    }
    // Not tied to an option: the quote stands between the optional columns above and the two
    // change columns.
    columns.append(QStringLiteral("quote"));
    if (o.includeChange)
        columns.append(QStringLiteral("c1"));
    if (o.includePercentChange)
        columns.append(QStringLiteral("p2"));
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QLatin1Char('"') + column + QLatin1Char('"'));
    return QLatin1String("\n\n\nvar displayParams = new Array(") + quoted.join(QLatin1Char(',')) + QLatin1String(");\n\n\n");
}

QString CVLHTMLExportHelper::HTMLString() const
{
    const QString page = m_templateText ? *m_templateText : shippedTemplate();
    // No template means no page: the answer is null, and the delegate is not asked for its
    // securities.
    if (page.isNull())
        return QString();
    QString script = QLatin1String("var pageTitle = ") + QVTExportText::scriptStringLiteral(pageTitle())
        + QLatin1String(";\nvar stocks = new Array();\n");
    const QList<CVLHTMLExportSecurity> securities = listedSecurities();
    // The 200 characters per security are only an estimate to save reallocations; longer rows
    // still fit.
    script.reserve(script.size() + securities.size() * 200);
    for (qsizetype i = 0; i < securities.size(); ++i) {
        script += QLatin1String("stocks[") + QString::number(i) + QLatin1String("] = ");
        script += securities.at(i).HTMLString();
    }
    script += displayParametersString();
    QString result = page;
    // Each occurrence of the marker is replaced, in upper or lower case. A template without the
    // marker comes back unchanged.
    result.replace(kMarker, script, Qt::CaseInsensitive);
    return result;
}

QString CVLHTMLExportHelper::savePath() const
{
    // Made on the first call and then kept, so later calls name the same folder. An empty result
    // is not kept as an answer: the next call tries again.
    if (m_savePath.isEmpty())
        m_savePath = QVTExportFileSaver::makePrivateTemporaryFolder(nullptr);
    return m_savePath;
}

QString CVLHTMLExportHelper::fullSavePath() const
{
    const QString folder = savePath();
    // Without a folder the path is empty too; a bare file name would point into the working
    // directory.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(usableFileName());
}
