#pragma once

#include <QSizeF>
#include <QWidget>

#include <memory>

class QVTReportLayoutInfo;
class QVTReportObject;

// Shows one laid-out piece of a report object that draws itself (a text, a
// chart): the object draws the piece through its own drawing, at the
// page's zoom. The object must outlive the view.
class QVTReportPieceView : public QWidget
{
    Q_OBJECT

public:
    QVTReportPieceView(QVTReportObject &object, std::shared_ptr<QVTReportLayoutInfo> piece, QSizeF scale,
                       QWidget *parent = nullptr);

    const std::shared_ptr<QVTReportLayoutInfo> &layoutInfo() const { return m_piece; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVTReportObject &m_object;
    std::shared_ptr<QVTReportLayoutInfo> m_piece;
    QSizeF m_scale;
};

// The view of a group region's piece: a plain container of its parts that
// may draw the shaded rounded background of the group.
class QVTReportGroupView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTReportGroupView(QSizeF scale, QWidget *parent = nullptr);

    bool drawGroupBackground() const { return m_drawGroupBackground; }
    void setDrawGroupBackground(bool draw);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_scale;
    bool m_drawGroupBackground = false;
};
