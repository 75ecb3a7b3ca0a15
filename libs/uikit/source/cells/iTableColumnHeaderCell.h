#pragma once

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

// A column header drawn in the older metal look: a brushed strip and an
// engraved title, centred over the whole table rather than over the cell.
class iTableColumnHeaderCell
{
public:
    explicit iTableColumnHeaderCell(const QString &text = QString());

    QString stringValue() const { return m_stringValue; }
    // The text measured for placing the title; none when made with an
    // empty text.
    const std::optional<QString> &title() const { return m_title; }

    bool drawsVerticalLineDivider() const { return m_drawsVerticalLineDivider; }
    void setDrawsVerticalLineDivider(bool draws) { m_drawsVerticalLineDivider = draws; }
    float tableWidth() const { return m_tableWidth; }
    void setTableWidth(float width) { m_tableWidth = width; }

    static QFont titleFont();
    // Where the engraved copy of the title goes: centred over the table's
    // width (over the cell's own place when the width is 0), 2 right and
    // 2 down; empty without a title.
    QRectF titleRect(const QRectF &cellFrame) const;
    static QRectF titleRect(const QRectF &cellFrame, float tableWidth, const QSizeF &titleSize);

    // Paints the cell over `cellFrame`; the table width is taken from
    // `controlView`'s width first.
    void drawWithFrame(QPainter &painter, const QRectF &cellFrame, const QWidget *controlView);

private:
    QPixmap m_metalBackground;
    float m_tableWidth = 0;
    QString m_stringValue;
    std::optional<QString> m_title;
    bool m_drawsVerticalLineDivider = false;
};
