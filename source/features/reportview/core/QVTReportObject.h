#pragma once

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QVTReportCoordinator;
class QVTReportObject;
class QVTReportObjectRegion;
class QVTReportStyle;

// One piece of a region's content, as laid out onto one page. A group piece
// holds one entry per sub-region (null for a sub-region not laid out yet); a
// leaf piece holds none.
class QVTReportLayoutInfo
{
public:
    QVTReportLayoutInfo() = default;
    explicit QVTReportLayoutInfo(QSizeF size) : m_size(size) {}
    virtual ~QVTReportLayoutInfo() = default;
    QVTReportLayoutInfo(const QVTReportLayoutInfo &) = delete;
    QVTReportLayoutInfo &operator=(const QVTReportLayoutInfo &) = delete;

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size) { m_size = size; }

    QVTReportObject *reportObject() const { return m_reportObject; } // not owned
    void setReportObject(QVTReportObject *object) { m_reportObject = object; }

    QVTReportObjectRegion *region() const { return m_region; } // not owned
    void setRegion(QVTReportObjectRegion *region) { m_region = region; }

    using Pieces = std::vector<std::shared_ptr<QVTReportLayoutInfo>>;
    const std::optional<Pieces> &sublayoutInfos() const { return m_sublayoutInfos; }
    void setSublayoutInfos(std::optional<Pieces> pieces) { m_sublayoutInfos = std::move(pieces); }

    // Gives the piece back: its sub-pieces first, in order, then the piece
    // itself to the object that made it, which can lay the content out again.
    void removeFromLayout();

private:
    QSizeF m_size;
    QVTReportObject *m_reportObject = nullptr;
    QVTReportObjectRegion *m_region = nullptr;
    std::optional<Pieces> m_sublayoutInfos;
};

// The content of one leaf region: a text, a table or a chart. The paged view
// asks it, page after page, for the next piece that fits; a piece stays
// tentative until it is drawn or given back.
//
// Views of pieces belong to the widgets above this library; they draw a piece
// through drawLayoutInfo, so printing, PDF and the screen share one drawing.
class QVTReportObject
{
public:
    explicit QVTReportObject(QString objectId);
    virtual ~QVTReportObject();
    QVTReportObject(const QVTReportObject &) = delete;
    QVTReportObject &operator=(const QVTReportObject &) = delete;

    // The next piece that fits into `size`, at most `slopHeight` taller than
    // asked; none when not even the smallest unit of the content fits.
    virtual std::shared_ptr<QVTReportLayoutInfo> layoutInfoForSize(QSizeF size, qreal slopHeight);
    // The piece goes onto its page: what making its view commits, so that
    // the next request continues after it. Nothing by default.
    virtual void placeLayoutInfo(QVTReportLayoutInfo &info);
    // Draws a piece with its top left at the painter's origin.
    virtual void drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const;
    virtual void removeLayoutWithInfo(QVTReportLayoutInfo &info);
    // Forgets every piece made so far; the next request starts at the top.
    virtual void invalidateLayout();

    const QString &objectId() const { return m_objectId; }

    bool hasUnlaydoutData() const { return m_hasUnlaydoutData; }
    void setHasUnlaydoutData(bool value) { m_hasUnlaydoutData = value; }

    const std::shared_ptr<QVTReportStyle> &reportStyle() const { return m_reportStyle; }
    void setReportStyle(std::shared_ptr<QVTReportStyle> style) { m_reportStyle = std::move(style); }

    QVTReportCoordinator *reportCoordinator() const { return m_reportCoordinator; } // not owned
    void setReportCoordinator(QVTReportCoordinator *coordinator) { m_reportCoordinator = coordinator; }

    double expanse() const { return m_expanse; }
    void setExpanse(double expanse) { m_expanse = expanse; }

    bool layoutHorizontal() const { return m_layoutHorizontal; }
    void setLayoutHorizontal(bool horizontal) { m_layoutHorizontal = horizontal; }

private:
    QString m_objectId;
    bool m_hasUnlaydoutData = true;
    bool m_layoutHorizontal = false;
    double m_expanse = 0;
    std::shared_ptr<QVTReportStyle> m_reportStyle;
    QVTReportCoordinator *m_reportCoordinator = nullptr;
};
