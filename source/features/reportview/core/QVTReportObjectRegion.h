#pragma once

#include "xml/XMLParser.h"

#include <QRectF>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QVTReportLayout;

// One rectangle of a report layout: a leaf names the report object that fills
// it, a group stacks its sub-regions or sets them side by side. While its
// element is open in a layout file, the region reads its own params and
// sub-regions.
class QVTReportObjectRegion : public mirvo::XMLParserDelegate
{
public:
    using Regions = std::vector<std::unique_ptr<QVTReportObjectRegion>>;

    explicit QVTReportObjectRegion(QString reportObjectId);
    ~QVTReportObjectRegion() override;
    QVTReportObjectRegion(const QVTReportObjectRegion &) = delete;
    QVTReportObjectRegion &operator=(const QVTReportObjectRegion &) = delete;

    QVTReportObjectRegion *superregion() const { return m_superregion; } // not owned
    void setSuperregion(QVTReportObjectRegion *region) { m_superregion = region; }
    QVTReportLayout *reportLayout() const { return m_reportLayout; } // not owned
    // Sets the layout of the whole subtree, so that a tree built first and
    // added afterwards knows its layout everywhere.
    void setReportLayout(QVTReportLayout *layout);

    const QString &reportObjectId() const { return m_reportObjectId; }

    // Above 1: points. 1 or less: the fraction of the width offered.
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double maxHeight() const { return m_maxHeight; }
    void setMaxHeight(double height) { m_maxHeight = height; }
    double remainingHeight() const { return m_remainingHeight; }
    void setRemainingHeight(double height) { m_remainingHeight = height; }
    double expanse() const { return m_expanse; }
    void setExpanse(double expanse) { m_expanse = expanse; }
    bool constrainsHeight() const { return m_constrainsHeight; }
    void setConstrainsHeight(bool value) { m_constrainsHeight = value; }
    bool layoutHorizontal() const { return m_layoutHorizontal; }
    void setLayoutHorizontal(bool value) { m_layoutHorizontal = value; }
    bool repeatable() const { return m_repeatable; }
    void setRepeatable(bool value) { m_repeatable = value; }
    double leftMargin() const { return m_leftMargin; }
    void setLeftMargin(double margin) { m_leftMargin = margin; }
    double rightMargin() const { return m_rightMargin; }
    void setRightMargin(double margin) { m_rightMargin = margin; }
    double topMargin() const { return m_topMargin; }
    void setTopMargin(double margin) { m_topMargin = margin; }
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double margin) { m_bottomMargin = margin; }
    bool drawBackground() const { return m_drawBackground; }
    void setDrawBackground(bool value) { m_drawBackground = value; }

    const Regions &subregions() const { return m_subregions; }
    // Takes the region, makes the receiver its superregion; answers it.
    QVTReportObjectRegion *addSubregion(std::unique_ptr<QVTReportObjectRegion> region);
    void setSubregions(Regions regions);

    // A width of exactly 1 is the whole width offered, not one point.
    bool widthAbsolute() const { return m_width > 1.0; }
    bool isGroupRegion() const { return !m_subregions.empty(); }

    QRectF insetRectWithMargins(const QRectF &rect) const;

    // Sets the property a layout file's param names. A value converts to the
    // property's type as the file format defines; false for a name that is
    // no layout property or a value that is none, which change nothing.
    bool setLayoutProperty(const QString &name, const QVariant &value);

    void didStartElement(mirvo::XMLParser &parser, const QString &name,
                         const QMap<QString, QString> &attributes) override;
    void didEndElement(mirvo::XMLParser &parser, const QString &name) override;

private:
    QVTReportObjectRegion *m_superregion = nullptr;
    QVTReportLayout *m_reportLayout = nullptr;
    QString m_reportObjectId;
    double m_width = 0;
    double m_maxHeight = 0;
    double m_remainingHeight = 0;
    double m_expanse = 0;
    bool m_constrainsHeight = false;
    bool m_layoutHorizontal = false;
    bool m_repeatable = false;
    double m_leftMargin = 0;
    double m_rightMargin = 0;
    double m_topMargin = 0;
    double m_bottomMargin = 0;
    Regions m_subregions;
    bool m_drawBackground = false;
};
