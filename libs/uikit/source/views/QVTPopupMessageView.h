#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// How a balloon writes its message.
struct QVTPopupMessageAttributes
{
    QFont font;
    QColor color;
};

// A rounded, shaded orange balloon with a short centred message, laid over
// another view for a moment: the caller adds it with a frame, calls
// doPopAnimation() and beginFadeAway(), and the balloon fades and then
// deletes itself. Its timers and animations belong to it, so a balloon
// whose parent is deleted first simply goes with it.
class QVTPopupMessageView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTPopupMessageView(QWidget *parent = nullptr);
    ~QVTPopupMessageView() override;

    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QVTPopupMessageAttributes messageAttributes() const { return m_messageAttributes; }
    void setMessageAttributes(const QVTPopupMessageAttributes &attributes);
    QColor startGradientColor() const { return m_startGradientColor; }
    void setStartGradientColor(const QColor &color);
    QColor endGradientColor() const { return m_endGradientColor; }
    void setEndGradientColor(const QColor &color);
    // Seconds from beginFadeAway() until the fade starts.
    double fadeAwayTime() const { return m_fadeAwayTime; }
    void setFadeAwayTime(double seconds) { m_fadeAwayTime = seconds; }

    // Grows the balloon by 5 at the top and the bottom, then lets it shrink
    // back to its frame.
    void doPopAnimation();
    // Fades the balloon out after fadeAwayTime() and deletes it 3 seconds
    // after the call, whatever the fade time.
    void beginFadeAway();
    bool isFading() const { return m_fading; }

    // Geometry, y-up in a view of `bounds` size. The balloon is 8 wider and
    // 4 taller than the text, centred, then 2 lower.
    static QRectF balloonRect(const QSizeF &bounds, const QSizeF &textSize);
    // The rectangle the message is written in.
    static QRectF messageRect(const QRectF &balloon);
    // The size the message takes with the given attributes.
    static QSizeF messageSize(const QString &message, const QVTPopupMessageAttributes &attributes);

    static constexpr int removalDelayMilliseconds = 3000;
    static constexpr int popAnimationMilliseconds = 250;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startFading();

    QString m_message;
    QVTPopupMessageAttributes m_messageAttributes;
    QColor m_startGradientColor;
    QColor m_endGradientColor;
    double m_fadeAwayTime = 2.5;
    bool m_fading = false;
    QPointer<QPropertyAnimation> m_popAnimation;
};

// A small right-pointing arrow in the balloon's colours, set beside the row
// the balloon speaks of. It fades after 0.8 seconds.
class QVTSmallArrowView : public QVTPopupMessageView
{
    Q_OBJECT

public:
    explicit QVTSmallArrowView(QWidget *parent = nullptr);

    // Geometry, y-up in a view of `size`: the shaft and the head.
    static QRectF arrowShaftRect(const QSizeF &size);
    static QPolygonF arrowHeadPolygon(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawArrowInRect(QPainter &painter, const QRectF &rect) const;
};
