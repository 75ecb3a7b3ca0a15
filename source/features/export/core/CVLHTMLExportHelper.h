#pragma once
// The text of an HTML page listing securities, from the page template among
// the application's resources: its script gets the page title, one entry
// per security and the columns to show. Makes text only.

#include "predicate/Predicate.h"
#include "store/FetchRequest.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mirvo {
class UserDefaults;
}

// One security of the page, by key: "symbol", "name", "isIndex", "type"
// and the column values ("notes", "shares", "cost", "atrisk", "val",
// "gainLoss", "gainLossPercent", "quote", "c1", "p2") it has.
class CVLHTMLExportSecurity
{
public:
    explicit CVLHTMLExportSecurity(QVariantMap values = {}) : m_values(std::move(values)) {}
    const QVariantMap &values() const { return m_values; }
    // Its script entry: an object literal and ";", every text a string
    // literal that cannot end the script element.
    QString HTMLString() const;

private:
    QVariantMap m_values;
};

class CVLHTMLExportHelperDelegate
{
public:
    virtual ~CVLHTMLExportHelperDelegate() = default;
    // The page title; none lets the defaults decide.
    virtual std::optional<QString> name() const = 0;
    virtual QList<CVLHTMLExportSecurity> securities() const = 0;
};

// The user defaults the page reads.
struct CVLHTMLExportOptions
{
    std::optional<QString> pageTitle;
    qint64 includeIndices = 0;
    bool showName = false;
    bool showNotes = false;
    bool includeNumberOfShares = false;
    bool includeCost = false;
    bool includeAtRisk = false;
    bool includeValue = false;
    bool includeGainLoss = false;
    bool includeGainLossPercentage = false;
    bool includeChange = false;
    bool includePercentChange = false;

    static CVLHTMLExportOptions fromUserDefaults(const mirvo::UserDefaults &defaults);
};

class CVLHTMLExportHelper
{
public:
    explicit CVLHTMLExportHelper(const CVLHTMLExportHelperDelegate *delegate = nullptr) : m_delegate(delegate) {}

    const CVLHTMLExportHelperDelegate *delegate() const { return m_delegate; }
    void setDelegate(const CVLHTMLExportHelperDelegate *delegate) { m_delegate = delegate; }
    const std::optional<mirvo::Predicate> &filterPredicate() const { return m_filterPredicate; }
    void setFilterPredicate(std::optional<mirvo::Predicate> predicate) { m_filterPredicate = std::move(predicate); }
    const QList<mirvo::SortDescriptor> &sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(QList<mirvo::SortDescriptor> sorts) { m_sortDescriptors = std::move(sorts); }
    qint32 exporterHelperType() const { return m_exporterHelperType; }
    void setExporterHelperType(qint32 type) { m_exporterHelperType = type; }

    // None: the standard user defaults at the time of the call.
    void setOptions(std::optional<CVLHTMLExportOptions> options) { m_options = std::move(options); }
    // None: the shipped template.
    void setTemplateText(std::optional<QString> text) { m_templateText = std::move(text); }
    static QString shippedTemplate();

    // The whole page; null when the template cannot be read.
    QString HTMLString() const;
    QString displayParametersString() const;
    // The securities in page order: sorted, filtered, then the indices
    // the filter took out when the defaults ask for them.
    QList<CVLHTMLExportSecurity> listedSecurities() const;
    QString pageTitle() const;

    static QString usableFileName() { return QStringLiteral("index.html"); }
    // A private folder under the user's temporary location, made on first
    // use and kept by this helper; empty when it cannot be made.
    QString savePath() const;
    QString fullSavePath() const;

private:
    CVLHTMLExportOptions options() const;

    const CVLHTMLExportHelperDelegate *m_delegate = nullptr;
    std::optional<mirvo::Predicate> m_filterPredicate;
    QList<mirvo::SortDescriptor> m_sortDescriptors;
    qint32 m_exporterHelperType = 0;
    std::optional<CVLHTMLExportOptions> m_options;
    std::optional<QString> m_templateText;
    mutable QString m_savePath;
};
