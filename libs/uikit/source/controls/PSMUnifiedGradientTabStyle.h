#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// What the tab style needs to know of one tab: its frame in the (top-down)
// tab bar and what it shows.
struct PSMTabCellDescription
{
    QRectF frame;
    QString title;
    bool hasCloseButton = false;
    bool closeButtonSuppressed = false;
    bool closeButtonPressed = false;
    bool closeButtonOver = false;
    QPixmap icon;
    int count = 0;
    bool indicatorVisible = false;
    bool selected = false;
    // Under the mouse.
    bool highlighted = false;

    bool showsCloseButton() const { return hasCloseButton && !closeButtonSuppressed; }
    bool hasIcon() const { return !icon.isNull(); }
};

// Light grey gradient tabs with rounded upper corners on a blue-grey
// gradient bar. The geometry answers are pure functions of a tab's
// description, so the tab bar and the tests ask the same questions.
class PSMUnifiedGradientTabStyle
{
public:
    PSMUnifiedGradientTabStyle();

    // Chosen by the name "UnifiedGradient", it calls itself "Unified".
    QString name() const { return QStringLiteral("Unified"); }

    float leftMarginForTabBarControl() const { return m_leftMargin; }
    void setLeftMarginForTabBarControl(float margin) { m_leftMargin = margin; }
    float rightMarginForTabBarControl() const { return 24; }

    QPixmap closeButtonImage() const { return m_closeButton; }
    QPixmap closeButtonPressedImage() const { return m_closeButtonDown; }
    QPixmap closeButtonRolloverImage() const { return m_closeButtonOver; }
    QPixmap addTabButtonImage() const { return m_addTabButton; }
    QPixmap addTabButtonPressedImage() const { return m_addTabButtonPressed; }
    QPixmap addTabButtonRolloverImage() const { return m_addTabButtonRollover; }

    QRectF closeButtonRectForTabCell(const PSMTabCellDescription &cell) const;
    QRectF iconRectForTabCell(const PSMTabCellDescription &cell) const;
    QRectF indicatorRectForTabCell(const PSMTabCellDescription &cell) const;
    QRectF objectCounterRectForTabCell(const PSMTabCellDescription &cell) const;
    qreal minimumWidthOfTabCell(const PSMTabCellDescription &cell) const;
    qreal desiredWidthOfTabCell(const PSMTabCellDescription &cell) const;

    // The count with the locale's grouping ("1,234"), in its font and colour.
    static QString objectCountText(int count);
    static QFont objectCountFont();
    static QColor objectCountColor() { return QColor::fromRgbF(1, 1, 1, 0.85f); }
    static QFont titleFont();
    static QColor titleColor() { return Qt::darkGray; }

    static QRectF tabRect(const QRectF &cellFrame);
    // 6, or half the tab's smaller side when that is less.
    static qreal cornerRadius(const QRectF &tabRect);
    static QPainterPath tabPath(const QRectF &cellFrame);
    struct Fill
    {
        QColor start;
        QColor end;
    };
    static Fill tabFill(bool selected, bool highlighted);
    static Fill barFill();
    static QColor strokeColor() { return QColor::fromRgbF(0.576f, 0.576f, 0.576f, 1.0f); }
    // Where the title goes for a title `titleHeight` high.
    QRectF labelRect(const PSMTabCellDescription &cell, qreal titleHeight) const;

    void drawTabBar(QPainter &painter, const QRectF &rect, const QList<PSMTabCellDescription> &cells,
                    const QString &placeholder) const;
    void drawTabCell(QPainter &painter, const PSMTabCellDescription &cell) const;
    void drawInteriorWithTabCell(QPainter &painter, const PSMTabCellDescription &cell) const;

private:
    qreal widthWithTitle(const PSMTabCellDescription &cell, qreal titleWidth) const;

    QPixmap m_closeButton;
    QPixmap m_closeButtonDown;
    QPixmap m_closeButtonOver;
    QPixmap m_addTabButton;
    QPixmap m_addTabButtonPressed;
    QPixmap m_addTabButtonRollover;
    float m_leftMargin = 5;
};
