#pragma once

#include "QVTReportObjectRegion.h"

#include "core/Error.h"
#include "xml/XMLParser.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A report's layout as its layout file describes it: the orientation, the
// file's own id and the tree of regions the report objects fill. While a
// file's top level is read, the layout is the parser's delegate and hands
// each region element to a region of its own.
class QVTReportLayout : public mirvo::XMLParserDelegate
{
public:
    using Regions = QVTReportObjectRegion::Regions;

    QVTReportLayout();
    ~QVTReportLayout() override;
    QVTReportLayout(const QVTReportLayout &) = delete;
    QVTReportLayout &operator=(const QVTReportLayout &) = delete;

    // Null when the file cannot be read or is not well-formed XML, with the
    // reason in `error`; never a partly read layout.
    static std::unique_ptr<QVTReportLayout> reportLayoutWithContentsOfURL(const QUrl &url,
                                                                          mirvo::Error *error = nullptr);
    static std::unique_ptr<QVTReportLayout> reportLayoutWithData(const QByteArray &data,
                                                                 mirvo::Error *error = nullptr);

    bool landscape() const { return m_landscape; }
    // None when the file names none.
    const std::optional<QString> &reportLayoutId() const { return m_reportLayoutId; }
    const Regions &regions() const { return m_regions; }

    // Takes the region and makes itself the region's layout; answers it.
    QVTReportObjectRegion *addRegion(std::unique_ptr<QVTReportObjectRegion> region);

    void didStartElement(mirvo::XMLParser &parser, const QString &name,
                         const QMap<QString, QString> &attributes) override;

private:
    bool m_landscape = false;
    std::optional<QString> m_reportLayoutId;
    Regions m_regions;
};

// The layout file's boolean words, "yes", "true", "no" and "false" in any
// case; none for any other text.
std::optional<bool> qvtReportLayoutBoolWord(const QString &text);
