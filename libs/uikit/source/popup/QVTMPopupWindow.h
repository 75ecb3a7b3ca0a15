#pragma once

#include "popup/QVTMPopupWindowLayout.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QAction;
class QScrollArea;
class QVariantAnimation;

// A borderless, translucent window that points at one spot of a parent
// window (or of the screen) with an arrow. It carries one content view
// inside a margin, draws its outline once into an image whenever a setting,
// its size or its place changes, places itself on a chosen or automatically
// chosen side of the spot, keeps the spot when the user drags it, follows
// its parent window, and opens with a short scale-in animation.
//
// The point is given in the parent window's widget coordinates, or in global
// coordinates without a parent window. With a parent window the pop-up is a
// tool window of it, so it stays in front of it and goes away with it.
class QVTMPopupWindow : public QWidget
{
    Q_OBJECT

public:
    // The window takes `view` as its content (and becomes its Qt parent).
    explicit QVTMPopupWindow(QWidget *view, const QPointF &point = {}, QWidget *window = nullptr,
                             int side = QVTMPositionAutomatic, float distance = 0.0f);
    // Content of a fixed size and no view yet; position 12 stays unresolved.
    QVTMPopupWindow(const QRectF &contentRect, const QPointF &point, QWidget *window, int side, float distance);
    // The form a window built by a form file takes: no point, no parent,
    // position 12, distance 10.
    QVTMPopupWindow();
    ~QVTMPopupWindow() override;

    QWidget *contentView() const { return m_view; }
    // Puts `view` in place of the current content and lays out again.
    void setContentView(QWidget *view);

    // Shows the window in front, active, with the opening animation (at
    // once where the screen shows no translucency).
    void popup();
    // True where the screen shows no translucency: the window is then cut
    // to its outline and arrow (its mask) and drawn opaque.
    bool isShaped() const { return m_shaped; }
    bool isAnimating() const { return m_animationStage != Stage::Idle; }

    void setPoint(const QPointF &point, int side, QWidget *parentWindow);
    void setPoint(const QPointF &point, int side);
    QPointF point() const { return m_point; }
    // The current side; resolved unless the window was made with position
    // 12 and a content rectangle. A window without room on the side it was
    // given shows on another (see QVTMPopupWindowLayout::placement).
    int side() const { return m_shownSide; }
    float distance() const { return m_distance; }
    // The window in whose coordinates the point is given.
    void setParentWindow(QWidget *window);
    QWidget *parentWindow() const { return m_window; }

    // The content view's frame inside the window: the part of it shown
    // when the screen has no room for the whole.
    QRectF viewFrame() const { return m_viewFrame; }
    // True while the content is larger than the screen's room and scrolls.
    bool scrollsContent() const;
    // The outline, in window coordinates.
    QPainterPath backgroundPath() const;
    // The rendered outline the window shows as its background.
    const QImage &backgroundImage() const { return m_backgroundImage; }

    void setBackgroundColor(const QColor &color);
    QColor windowBackgroundColor() const { return m_fillColor; }
    // Fills the outline with the image as a pattern; a null image is ignored.
    void setBackgroundImage(const QImage &image);
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderWidth(float width);
    float borderWidth() const { return m_layout.borderWidth; }
    void setViewMargin(float margin);
    float viewMargin() const { return m_layout.viewMargin; }
    void setCornerRadius(float radius);
    float cornerRadius() const { return m_layout.cornerRadius; }
    void setArrowBaseWidth(float width);
    float arrowBaseWidth() const { return m_layout.arrowBaseWidth; }
    void setArrowHeight(float height);
    float arrowHeight() const { return m_layout.arrowHeight; }
    // The flags take and answer numbers; the stored value is truncated, so
    // 0.5 means no.
    void setHasArrow(float value);
    float hasArrow() const { return m_layout.hasArrow ? 1.0f : 0.0f; }
    void setDrawsRoundCornerBesideArrow(float value);
    float drawsRoundCornerBesideArrow() const { return m_layout.drawsRoundCornerBesideArrow ? 1.0f : 0.0f; }
    void setPreferredWindowPosition(int position) { m_preferredWindowPosition = position; }
    int preferredWindowPosition() const { return m_preferredWindowPosition; }

    const QVTMPopupWindowLayout &layoutParameters() const { return m_layout; }

    // Menu commands issued while the pop-up is active act on its parent
    // window, so the parent validates them: through its own
    // validateMenuItem(QAction*) when it has one. Without a parent window,
    // or one without validation, an item is valid when it is enabled.
    Q_INVOKABLE bool validateMenuItem(QAction *item) const;

public Q_SLOTS:
    // The close command of the pop-up closes its parent window when it has one.
    void performClose();

Q_SIGNALS:
    void animationFinished();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Stage { Idle, Growing, Shrinking, Settling };

    void setUp(QWidget *view, const QPointF &point, QWidget *window, int side, float distance, bool resolve);
    // Translucent where the screen shows it, else shaped; chosen anew
    // until the window system has made the window.
    void chooseTranslucency();
    QSizeF contentSize() const;
    QPointF screenPoint() const;
    QRectF screenArea() const;
    // The widget that shows the content in the window: the view itself, or
    // the scroll area that holds it.
    QWidget *shownContent() const;
    void placeContent(bool scrolls);
    int bestSideForAutomaticPosition() const;
    void updateGeometry();
    void updateBackground();
    void redisplay();
    void watchParent(QWidget *window);

    void runStage(qreal toScale, int milliseconds);
    void stageFinished();
    void cleanupAndRestoreViews();
    int stageDuration(int milliseconds) const;

    QVTMPopupWindowLayout m_layout;
    QColor m_borderColor = Qt::white;
    QColor m_fillColor;
    QImage m_fillImage;
    int m_preferredWindowPosition = 0;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_watchedWindow;
    QPointer<QWidget> m_watchedTopLevel;
    QPointF m_point;
    int m_side = QVTMPositionAutomatic;
    int m_shownSide = QVTMPositionAutomatic;
    qreal m_arrowShift = 0;
    QPointer<QScrollArea> m_scrollArea;
    float m_distance = 0.0f;
    QSizeF m_fixedContentSize;
    QRectF m_viewFrame;
    QImage m_backgroundImage;
    bool m_shaped = false;

    // Where our own layout last put the window; any other move is the user's
    // and carries the point along.
    QPoint m_laidOutOrigin;
    bool m_resizing = false;
    QPoint m_dragOffset;
    bool m_dragging = false;

    Stage m_animationStage = Stage::Idle;
    QVariantAnimation *m_animation = nullptr;
    QPixmap m_snapshot;
    QRectF m_savedFrame;
    QPointer<QWidget> m_savedFocus;
    qreal m_animationScale = 1.0;
    bool m_restoring = false;
};
