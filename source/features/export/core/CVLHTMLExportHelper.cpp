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

namespace {

const QLatin1StringView kMarker("/*REPLACE WITH DYNAMIC CODE*/");

// The keys of a row in the order the page's script reads them.
const char *const kRowKeys[] = {"symbol", "coName", "notes", "shares", "cost", "atrisk", "val",
                                "gainLoss", "gainLossPercent", "quote", "c1", "p2"};

QString scriptValue(const QVariant &value)
{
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

bool isIndex(const CVLHTMLExportSecurity &security)
{
    static const mirvo::Predicate indices = mirvo::Predicate::parse(QStringLiteral("isIndex==1 || type == 6"));
    return indices.evaluate(QVariant(security.values()));
}

} // namespace

QString CVLHTMLExportSecurity::HTMLString() const
{
    QStringList fields;
    for (const char *key : kRowKeys) {
        const QString name = QString::fromLatin1(key);
        // The company name column is the security's name.
        const QVariant value = name == QLatin1String("coName") ? m_values.value(QStringLiteral("name")) : m_values.value(name);
        if (value.isValid() && !value.isNull())
            fields.append(name + QLatin1Char(':') + scriptValue(value));
    }
    for (const char *key : {"isIndex", "type"}) {
        const QVariant value = m_values.value(QLatin1String(key));
        fields.append(QLatin1String(key) + QLatin1Char(':') + QString::number(value.toLongLong()));
    }
    return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1String("};\n");
}

CVLHTMLExportOptions CVLHTMLExportOptions::fromUserDefaults(const mirvo::UserDefaults &defaults)
{
    CVLHTMLExportOptions options;
    const QVariant title = defaults.objectForKey(QStringLiteral("pageTitle"));
    if (title.isValid() && !title.isNull())
        options.pageTitle = title.toString();
    options.includeIndices = defaults.integerForKey(QStringLiteral("includeIndices"));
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
    return m_options ? *m_options : CVLHTMLExportOptions::fromUserDefaults(mirvo::UserDefaults::standardUserDefaults());
}

QString CVLHTMLExportHelper::shippedTemplate()
{
    QFile file(QStringLiteral(":/export/mirvo_config.js"));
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
    QList<CVLHTMLExportSecurity> list = all;
    if (!m_sortDescriptors.isEmpty()) {
        std::stable_sort(list.begin(), list.end(), [this](const CVLHTMLExportSecurity &a, const CVLHTMLExportSecurity &b) {
            for (const mirvo::SortDescriptor &sort : m_sortDescriptors) {
                const int order = compareValues(mirvo::valueForKeyPath(QVariant(a.values()), sort.keyPath),
                                                mirvo::valueForKeyPath(QVariant(b.values()), sort.keyPath));
                if (order != 0)
                    return sort.ascending ? order < 0 : order > 0;
            }
            return false;
        });
    }
    if (m_filterPredicate)
        list.removeIf([this](const CVLHTMLExportSecurity &s) { return !m_filterPredicate->evaluate(QVariant(s.values())); });
    if (options().includeIndices == 1) {
        for (const CVLHTMLExportSecurity &security : all) {
            if (!isIndex(security))
                continue;
            const bool listed = std::any_of(list.cbegin(), list.cend(), [&security](const CVLHTMLExportSecurity &s) {
                return s.values() == security.values();
            });
            if (!listed)
                list.append(security);
        }
    }
    return list;
}

QString CVLHTMLExportHelper::displayParametersString() const
{
    const CVLHTMLExportOptions o = options();
    QStringList columns{o.showName ? QStringLiteral("coName") : QStringLiteral("symbol")};
    const std::pair<bool, const char *> optional[] = {
        {o.showNotes, "notes"},       {o.includeNumberOfShares, "shares"}, {o.includeCost, "cost"},
        {o.includeAtRisk, "atrisk"},  {o.includeValue, "val"},           {o.includeGainLoss, "gainLoss"},
        {o.includeGainLossPercentage, "gainLossPercent"}};
    for (const auto &[on, name] : optional) {
        if (on)
            columns.append(QString::fromLatin1(name));
    }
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
    if (page.isNull())
        return QString();
    QString script = QLatin1String("var pageTitle = ") + QVTExportText::scriptStringLiteral(pageTitle())
        + QLatin1String(";\nvar stocks = new Array();\n");
    const QList<CVLHTMLExportSecurity> securities = listedSecurities();
    for (qsizetype i = 0; i < securities.size(); ++i)
        script += QStringLiteral("stocks[%1] = ").arg(i) + securities.at(i).HTMLString();
    script += displayParametersString();
    QString result = page;
    result.replace(kMarker, script, Qt::CaseInsensitive);
    return result;
}

QString CVLHTMLExportHelper::savePath() const
{
    if (m_savePath.isEmpty())
        m_savePath = QVTExportFileSaver::makePrivateTemporaryFolder(nullptr);
    return m_savePath;
}

QString CVLHTMLExportHelper::fullSavePath() const
{
    const QString folder = savePath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(usableFileName());
}
