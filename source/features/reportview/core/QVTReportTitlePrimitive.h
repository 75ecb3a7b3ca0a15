#pragma once

#include "QVTAttributedString.h"
#include "QVTTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QVTWrappedAttributedString;

// The title of a chart or table: one text wrapped to a width, limited to a
// number of lines, measured and drawn. Not a view; the object that shows the
// title lays it out for its width and draws it inside its own drawing.
// Copies share nothing that changes.
class QVTReportTitlePrimitive
{
public:
    QVTReportTitlePrimitive();
    ~QVTReportTitlePrimitive();
    QVTReportTitlePrimitive(const QVTReportTitlePrimitive &);
    QVTReportTitlePrimitive &operator=(const QVTReportTitlePrimitive &);

    // A null title draws as an empty one.
    const QString &titleString() const { return m_titleString; }
    void setTitleString(const QString &title);

    // The system face at 13 until one is set.
    QFont titleFont() const;
    void setTitleFont(const QFont &font);
    // Black until one is set.
    QColor titleColor() const;
    void setTitleColor(const QColor &color);
    QVTTextAlignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(QVTTextAlignment alignment);
    // 0 shows every line.
    quint64 maxTitleLines() const { return m_maxTitleLines; }
    void setMaxTitleLines(quint64 lines);

    // Lays out again for the width, also when it is the current one.
    void layoutWithWidth(qreal width);
    // Lays out again only for another width.
    void setTitleWidth(qreal width);
    qreal titleWidth() const { return m_titleSize.width(); }
    void setNeedsLayout();

    QVTAttributedString titleAttributedString() const;
    // The width laid out for and the height the lines take, in whole units.
    QSizeF titleSize() const;
    // Draws the title with its top left at the point (y grows downwards);
    // a title cut by its line limit ends in an ellipsis.
    void drawTitleAtPoint(QPainter &painter, QPointF point) const;

private:
    void layoutIfNeeded() const;

    QString m_titleString;
    mutable std::optional<QFont> m_titleFont;
    mutable std::optional<QColor> m_titleColor;
    QVTTextAlignment m_titleAlignment = QVTTextAlignment::Left;
    quint64 m_maxTitleLines = 0;
    mutable QSizeF m_titleSize;
    // The layout cache: the styled title and its lines at the width.
    mutable std::optional<QVTAttributedString> m_titleAttributedString;
    mutable std::shared_ptr<const QVTWrappedAttributedString> m_lines;
};
