#pragma once

#include "QVTCoverItem.h"
#include "QVTLayer.h"

#include "notifications/ObserverToken.h"

#include <QMatrix4x4>
#include <QPolygonF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QVTCoverFlowControllerDelegate;

// The modifier and key of the input the cover flow handles.
struct QVTCoverFlowEvent
{
    // Shift or Caps Lock: moves take 2 s instead of 0.5 s.
    bool slow = false;
    int keyCode = -1;
};

// The cover flow: a row of cards in perspective over their reflections, the
// selected card facing the user in the middle, its name and two subtitles
// above the row. It owns the layer tree (root, "header", "subheader",
// "subheader2", "mainBody" with the scrolling "body" laid out by
// QVTCoverItemLayout and the "mask" of three gradients), the cards and the
// selection, and handles the input a view forwards to it (QVTCoverFlowView
// paints the tree). Coordinates are the view's, y up. Main thread only.
class QVTCoverFlowController
{
public:
    explicit QVTCoverFlowController(const QSizeF &viewSize = QSizeF(640, 260));
    ~QVTCoverFlowController();
    QVTCoverFlowController(const QVTCoverFlowController &) = delete;
    QVTCoverFlowController &operator=(const QVTCoverFlowController &) = delete;

    QVTCoverFlowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTCoverFlowControllerDelegate *delegate) { m_delegate = delegate; }
    // Reloaded whenever one card is reloaded (the position graph).
    void setGraphReloader(std::function<void()> reload) { m_graphReloader = std::move(reload); }
    // Told after the layers changed, with the animation time of the change.
    void setChangeHandler(std::function<void(double)> handler) { m_changeHandler = std::move(handler); }

    // Places the fixed layers for a new view size and lays the cards out again.
    void setViewSize(const QSizeF &size);
    QSizeF viewSize() const { return m_viewSize; }

    void reloadData();
    void moveSelection(qint64 delta);
    // The same as a response to the input event (its modifiers set the time).
    void moveSelection(qint64 delta, const QVTCoverFlowEvent &event);
    // Selects the card at the index, as a bound selection does.
    void setSelectionIndexPaths(qint64 index);
    qint64 selectedCoverIndex() const { return m_selectedCoverIndex; }
    qint64 sliderIndex() const { return m_sliderIndex; }
    void setSliderIndex(qint64 index) { m_sliderIndex = index; }
    qint64 totalDesktopImages() const { return m_totalDesktopImages; }

    void insertNewCoverItem() { insertCoverItemAtIndex(qint64(m_coverItems.size())); }
    void insertCoverItemAtIndex(qint64 index);
    void removeCoverItemAtIndex(qint64 index);
    void reloadCoverAtIndex(qint64 index);
    void reloadSelectedCoverItem();
    void moveCardAtIndex(qint64 from, qint64 to);
    const std::vector<std::shared_ptr<QVTCoverItem>> &visibleCoverItems() const { return m_coverItems; }
    void cleanUp();
    void select() {}

    QVTLayer &rootLayer() { return m_rootLayer; }
    QVTLayer *bodyLayer() const { return m_bodyLayer; }
    QVTLayer *headerTextLayer() const { return m_headerTextLayer; }
    QVTLayer *subheaderTextLayer() const { return m_subheaderTextLayer; }
    QVTLayer *subheaderTextLayer2() const { return m_subheaderTextLayer2; }
    QVTLayer *layerForCoverItem(const QVTCoverItem &card) const;
    static QMatrix4x4 sublayerTransform();

    void updateSelection();
    void updateImage();
    void updateImageForLayer(QVTLayer &layer, QVTCoverItem &card);

    // Input, in the view's coordinates (y up).
    void mouseDown(const QPointF &point, const QVTCoverFlowEvent &event = QVTCoverFlowEvent());
    // 36 Return, 123 left, 124 right; false for a key it does not take.
    bool keyDown(const QVTCoverFlowEvent &event);
    void scrollWheel(double deltaX, double deltaY, const QVTCoverFlowEvent &event = QVTCoverFlowEvent());

    // The outline of a card's picture as drawn in perspective, in the view's
    // coordinates; `reflection` its mirror image below it.
    QPolygonF projectedQuadOfLayer(const QVTLayer &image, bool reflection = false) const;
    // The card whose picture is under the point, -1 for none; the cards
    // nearest the viewer first.
    qint64 indexOfCardAtPoint(const QPointF &point) const;

private:
    void setupLayers();
    void placeFixedLayers();
    void setupLayersForCoverItem(QVTCoverItem &card, qint64 index, std::vector<std::unique_ptr<QVTLayer>> *made);
    std::unique_ptr<QVTLayer> makeContainer(QVTCoverItem &card, qint64 index);
    void imageDidLoad(const void *card);
    void changed(double duration);

    QSizeF m_viewSize;
    QVTLayer m_rootLayer{QStringLiteral("rootLayer")};
    QVTLayer *m_headerTextLayer = nullptr;
    QVTLayer *m_subheaderTextLayer = nullptr;
    QVTLayer *m_subheaderTextLayer2 = nullptr;
    QVTLayer *m_mainBodyLayer = nullptr;
    QVTLayer *m_bodyLayer = nullptr;
    QVTLayer *m_maskLayer = nullptr;
    QSizeF m_desktopImageSize;
    std::vector<std::shared_ptr<QVTCoverItem>> m_coverItems;
    qint64 m_totalDesktopImages = 0;
    qint64 m_selectedCoverIndex = 0;
    qint64 m_sliderIndex = 0;
    QVTCoverFlowControllerDelegate *m_delegate = nullptr;
    QVTCoverFlowEvent m_currentEvent;
    std::function<void()> m_graphReloader;
    std::function<void(double)> m_changeHandler;
    mirvo::ObserverToken m_imageDidLoad;
};
