// The cover flow without a window: one layout pass, a card's picture
// geometry, and the selection through a sequence of input.
//
//   {"op":"coverflow.layout","bodySize":[600,300],"frameHeight":300,"count":10,"selected":4,
//    "spacing":[5,5],"cellSize":[160,160],"layersToMove":1,"duration":0.5,
//    "allSublayersNeedLayout":true,"rect":[-78,0,600,300],"margin":[0,0]}
//     → {"cellSize","left","scroll","indices","cards":[{"index","laidOut","hidden","frame",
//        "side","containerZ","imageZ"}]}
//   {"op":"coverflow.picture","natural":[w,h],"requested":[w,h]}
//     → {"render","fitted","drawRect","titleRect","subtitleRect"}
//   {"op":"coverflow.select","count":10,"steps":[{"move":3},{"wheel":[0,-2.6]},{"key":124},
//    {"insert":10},{"remove":9},{"shift":true,"move":1},{"click":[x,y]}]}
//     → {"states":[{"selected","slider","count","reported","duration"}]}
// All in y-up coordinates. Absent "margin", "spacing" and "cellSize" are
// absent on the body (the layout's defaults); "frameHeight" absent is the
// body's height. "scroll" is the position that centres the selection.
#include "ProbeRegistry.h"

#include "QVTCoverFlowController.h"
#include "QVTCoverFlowControllerDelegate.h"
#include "QVTCoverItem.h"
#include "QVTCoverItemLayout.h"

#include <QJsonArray>

#include <algorithm>

namespace MIRVO_PROBE_FILE_ID {

// Absence and failure both come back as nullopt, so callers have to test the error to tell them
// apart. An optional key that is missing sets no error, but one that is present and malformed
// does, JSON null included. When several calls share one error, a later failure overwrites the
// earlier message.
std::optional<QList<double>> numbers(const QJsonObject &request, const char *key, qsizetype count, bool required,
                                     mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() && !required)
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<double> result;
    for (const QJsonValue &item : array)
        if (item.isDouble())
            result.append(item.toDouble());
    // Non-numbers were dropped above, so both sizes are compared: with count 2, [1,"x"] fails on
    // the result's size, and [1,2,"x"] leaves two numbers but fails on the array's size. A missing
    // required key ends here too, because an undefined value is not an array.
    if (!value.isArray() || result.size() != count || array.size() != count) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be %2 numbers").arg(QLatin1String(key)).arg(count));
        return std::nullopt;
    }
    return result;
}

QJsonArray rectJson(const QRectF &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QJsonArray sizeJson(const QSizeF &size)
{
    return {size.width(), size.height()};
}

// Builds a throwaway layer tree shaped like the cover flow's body, runs a single layout pass over
// it and reads the answer back from the layers, so the cards show what the layout wrote rather
// than what was asked for.
ProbeResult coverFlowLayout(const QJsonObject &request)
{
    mirvo::Error error;
    const auto bodySize = numbers(request, "bodySize", 2, true, &error);
    const auto spacing = numbers(request, "spacing", 2, false, &error);
    const auto cellSize = numbers(request, "cellSize", 2, false, &error);
    const auto margin = numbers(request, "margin", 2, false, &error);
    const auto rect = numbers(request, "rect", 4, false, &error);
    const int count = probeOptionalInt(request, "count", &error).value_or(0);
    const int selected = probeOptionalInt(request, "selected", &error).value_or(0);
    const int layersToMove = probeOptionalInt(request, "layersToMove", &error).value_or(0);
    // One check serves all the reads above. The required bodySize has a value or has set the
    // error, so it may be dereferenced only after this point; the optional ones are still tested
    // one by one.
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Every card costs three layers (container, image, reflection), so the limit bounds the tree
    // at three million of them.
    if (count < 0 || count > 1'000'000)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"count\" must be 0 to 1000000")));
    // A frameHeight that is not a number also falls back to the body's height, without an error.
    const double frameHeight = request.value(QLatin1String("frameHeight")).toDouble((*bodySize)[1]);

    QVTLayer body(QStringLiteral("body"));
    // Frame and bounds are set separately because their heights may differ: the frame takes
    // frameHeight, the bounds keep the height from bodySize.
    body.setFrame(QRectF(0, 0, (*bodySize)[0], frameHeight));
    body.setBoundsSize(QSizeF((*bodySize)[0], (*bodySize)[1]));
    if (spacing)
        body.setValue(QStringLiteral("spacing"), QSizeF((*spacing)[0], (*spacing)[1]));
    if (cellSize)
        body.setValue(QStringLiteral("desktopImageCellSize"), QSizeF((*cellSize)[0], (*cellSize)[1]));
    if (margin)
        body.setValue(QStringLiteral("margin"), QSizeF((*margin)[0], (*margin)[1]));
    body.setValue(QStringLiteral("desktopImageCount"), count);
    body.setValue(QStringLiteral("selectedDesktopImage"), selected);
    body.setValue(QStringLiteral("numberOfLayersToMove"), layersToMove);
    body.setValue(QStringLiteral("allSublayersNeedLayout"),
                  request.value(QLatin1String("allSublayersNeedLayout")).toBool(false));
    // Each card is a container holding one image, which holds one reflection. The image must stay
    // the container's first sublayer, since the read-back below finds it that way, and containers
    // are added in index order so that position and desktopImageIndex start out equal.
    for (int i = 0; i < count; ++i) {
        auto container = std::make_unique<QVTLayer>();
        auto image = std::make_unique<QVTLayer>(QStringLiteral("desktopImage"));
        image->setValue(QStringLiteral("desktopImageIndex"), i);
        image->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("reflection")));
        container->addSublayer(std::move(image));
        body.addSublayer(std::move(container));
    }
    QVTCoverItemLayout &layout = QVTCoverItemLayout::layoutManager();
    // The animation duration is static state that outlives this request, so it is put back right
    // after the pass; otherwise later operations would see this request's value.
    const double savedDuration = QVTLayerTransaction::animationDuration();
    QVTLayerTransaction::setAnimationDuration(request.value(QLatin1String("duration")).toDouble(0.25));
    layout.layoutSublayersOfLayer(body);
    QVTLayerTransaction::setAnimationDuration(savedDuration);

    // Describes the latest pass of the layout object, so it is read after layoutSublayersOfLayer.
    // Its entries are compared below with the container's position in the body, not with the
    // image's stored index.
    const std::vector<qsizetype> &laidOut = layout.lastLaidOut();
    QJsonArray cards;
    for (qsizetype i = 0; i < body.sublayerCount(); ++i) {
        const QVTLayer *container = body.sublayerAt(i);
        const QVTLayer *image = container->firstSublayer();
        // The key has three states: missing means the card is in the centre, true means left and
        // false means right. Testing the value alone would report a centre card as right.
        const QString side = !image->hasValue(QStringLiteral("isLeftTransform")) ? QStringLiteral("center")
            : image->value(QStringLiteral("isLeftTransform")).toBool()           ? QStringLiteral("left")
                                                                                  : QStringLiteral("right");
        cards.append(QJsonObject{
            {QStringLiteral("index"), image->value(QStringLiteral("desktopImageIndex")).toInt()},
            {QStringLiteral("laidOut"), std::find(laidOut.cbegin(), laidOut.cend(), i) != laidOut.cend()},
            {QStringLiteral("hidden"), container->isHidden()},
            {QStringLiteral("frame"), rectJson(container->frame())},
            {QStringLiteral("side"), side},
            {QStringLiteral("containerZ"), container->zPosition()},
            {QStringLiteral("imageZ"), image->zPosition()},
        });
    }
    // Stays an empty array when no rect is given, which looks the same as a rect that matches no
    // card.
    QJsonArray indices;
    if (rect)
        for (qsizetype index : layout.desktopImageIndicesOfLayer(body, QRectF((*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3])))
            indices.append(index);
    // The cell size is read from the body after the pass, not from the request. If the body still
    // has no such value, Qt's invalid size makes it [-1,-1].
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("cellSize"), sizeJson(body.value(QStringLiteral("desktopImageCellSize")).toSizeF())},
        {QStringLiteral("left"), QVTCoverItemLayout::rowStart(body)},
        {QStringLiteral("scroll"), double(layout.positionOfSelectedDesktopImageInLayer(body))},
        {QStringLiteral("indices"), indices},
        {QStringLiteral("cards"), cards},
    });
}

// Only passes the two sizes on: the five results come from a single forSizes call, so they belong
// to the same picture.
ProbeResult coverFlowPicture(const QJsonObject &request)
{
    mirvo::Error error;
    const auto natural = numbers(request, "natural", 2, true, &error);
    const auto requested = numbers(request, "requested", 2, true, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    const QVTCoverPictureGeometry geometry =
        QVTCoverPictureGeometry::forSizes(QSizeF((*natural)[0], (*natural)[1]), QSizeF((*requested)[0], (*requested)[1]));
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("render"), sizeJson(geometry.render)},
        {QStringLiteral("fitted"), sizeJson(geometry.fitted)},
        {QStringLiteral("drawRect"), rectJson(geometry.drawRect)},
        {QStringLiteral("titleRect"), rectJson(geometry.titleRect)},
        {QStringLiteral("subtitleRect"), rectJson(geometry.subtitleRect)},
    });
}

// The data source and listener behind coverflow.select. It holds no cards, only their number, and
// makes up a title from the index; any other key gets an invalid QVariant.
class ProbeCards final : public QVTCoverFlowControllerDelegate
{
public:
    qsizetype count = 0;
    int reports = 0;

    qsizetype numberOfCoverItemsForView(QVTCoverFlowController &) override { return count; }
    void coverFlowFiew(QVTCoverFlowController &, qint64) override { ++reports; }
    QVariant objectValueForKey(const QString &key, qint64 index) override
    {
        return key == QLatin1String("title") ? QVariant(QStringLiteral("Card %1").arg(index)) : QVariant();
    }
};

// Drives a real controller through the steps in order. State carries over from step to step, and
// one entry is recorded after each.
ProbeResult coverFlowSelect(const QJsonObject &request)
{
    mirvo::Error error;
    const int count = probeOptionalInt(request, "count", &error).value_or(0);
    if (!error.isNull())
        return ProbeResult::fail(error);
    if (count < 0 || count > 100'000)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"count\" must be 0 to 100000")));
    ProbeCards cards;
    // Set before the controller gets the delegate, so that whichever call first asks for the
    // number of cards sees the requested one.
    cards.count = count;
    QVTCoverFlowController controller;
    controller.setDelegate(&cards);
    controller.reloadData();
    QJsonArray states;
    // Missing steps, or steps that are not an array, give an empty states list rather than an
    // error.
    for (const QJsonValue &value : request.value(QLatin1String("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        // A fresh event for each step, so shift or a key code does not leak into the next one.
        QVTCoverFlowEvent event;
        event.slow = step.value(QLatin1String("shift")).toBool(false) || step.value(QLatin1String("capsLock")).toBool(false);
        // Cleared before each step, so "reported" covers that step alone and not the initial load.
        cards.reports = 0;
        // The first matching key wins: a step with both move and wheel only moves. Fractions are
        // cut towards zero, so 2.9 moves by 2.
        if (step.contains(QLatin1String("move"))) {
            controller.moveSelection(qint64(step.value(QLatin1String("move")).toDouble()), event);
        } else if (step.contains(QLatin1String("wheel"))) {
            const QJsonArray delta = step.value(QLatin1String("wheel")).toArray();
            // A missing element reads as 0, so [3] scrolls by 3 and 0.
            controller.scrollWheel(delta.at(0).toDouble(), delta.at(1).toDouble(), event);
        } else if (step.contains(QLatin1String("key"))) {
            event.keyCode = step.value(QLatin1String("key")).toInt();
            controller.keyDown(event);
        } else if (step.contains(QLatin1String("insert"))) {
            const qint64 index = qint64(step.value(QLatin1String("insert")).toDouble());
            // The data source changes before the controller is told, so a count asked for during
            // the call is already the new one. Inserting at the end is allowed: with 10 cards,
            // index 10 makes 11, while index 11 leaves the count alone but still reaches the
            // controller.
            if (index >= 0 && index <= cards.count)
                ++cards.count;
            controller.insertCoverItemAtIndex(index);
        } else if (step.contains(QLatin1String("remove"))) {
            const qint64 index = qint64(step.value(QLatin1String("remove")).toDouble());
            // The upper bound is strict here, unlike for insert: with 10 cards, 9 removes the last
            // one and 10 changes no count, though the controller is still called.
            if (index >= 0 && index < cards.count)
                --cards.count;
            controller.removeCoverItemAtIndex(index);
        } else if (step.contains(QLatin1String("click"))) {
            const QJsonArray point = step.value(QLatin1String("click")).toArray();
            controller.mouseDown(QPointF(point.at(0).toDouble(), point.at(1).toDouble()), event);
        } else {
            // One unknown step fails the whole request, and the states gathered so far are
            // dropped.
            return ProbeResult::fail(probeMalformed(QStringLiteral("a step must move, wheel, key, insert, remove or click")));
        }
        // The count is the controller's own, not the delegate's, so a disagreement between them
        // would show. The duration is the shared animation duration as it stands after the step.
        states.append(QJsonObject{
            {QStringLiteral("selected"), controller.selectedCoverIndex()},
            {QStringLiteral("slider"), controller.sliderIndex()},
            {QStringLiteral("count"), controller.totalDesktopImages()},
            {QStringLiteral("reported"), cards.reports > 0},
            {QStringLiteral("duration"), QVTLayerTransaction::animationDuration()},
        });
    }
    // Detached before the locals are destroyed, so the controller has no delegate to call while it
    // is torn down.
    controller.setDelegate(nullptr);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("states"), states}});
}

} // namespace

MIRVO_PROBE_OP("coverflow.layout", coverFlowLayout);
MIRVO_PROBE_OP("coverflow.picture", coverFlowPicture);
MIRVO_PROBE_OP("coverflow.select", coverFlowSelect);
