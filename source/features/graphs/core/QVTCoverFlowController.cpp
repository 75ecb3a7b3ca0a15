/*
 * Builds the layer tree of a cover flow, fills it with one card per item the delegate counts, and
 * keeps one card selected. Clicks, keys and wheel turns become a change of index in moveSelection,
 * which clamps it and calls updateSelection; that lays out the row, scrolls to the card, sets the
 * texts, requests pictures and then tells the change handler and the delegate. Pictures that load
 * later come back through a notification to imageDidLoad. Cards hold plain pointers to layers the
 * tree owns, so reloading, removing and cleaning up also clear those pointers.
 */
#include "QVTCoverFlowController.h"

#include "QVTCoverFlowControllerDelegate.h"
#include "QVTCoverItemLayout.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVector4D>

#include <algorithm>
#include <cmath>

namespace {

// Kept on each picture layer as the card's place in the row, so inserting, removing and moving
// cards must renumber it along with the card's own index.
const QString kCardIndexKey = QStringLiteral("desktopImageIndex");

std::unique_ptr<QVTLayer> textLayer(const QString &name, double fontSize, const QString &text)
{
    auto layer = std::make_unique<QVTLayer>(name);
    layer->setFontSize(fontSize);
    layer->setText(text);
    return layer;
}

// A black gradient, opaque at `opaqueEnd` and clear at the other end.
QImage gradientImage(const QSize &size, Qt::Orientation orientation, bool opaqueAtStart)
{
    // An empty size would give a null image that cannot be painted on, so each side is at least 1
    // pixel. This happens when the view is so narrow that a side gradient has width 0.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, orientation == Qt::Horizontal ? image.width() : 0,
                             orientation == Qt::Vertical ? image.height() : 0);
    gradient.setColorAt(0, opaqueAtStart ? Qt::black : Qt::transparent);
    gradient.setColorAt(1, opaqueAtStart ? Qt::transparent : Qt::black);
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

QMatrix4x4 QVTCoverFlowController::sublayerTransform()
{
    QMatrix4x4 perspective;
    perspective(3, 2) = float(-1.0 / 420.0); // w = 1 - z / 420: nearer cards look larger
    return perspective;
}

QVTCoverFlowController::QVTCoverFlowController(const QSizeF &viewSize)
    : m_viewSize(viewSize)
{
    setupLayers();
}

QVTCoverFlowController::~QVTCoverFlowController()
{
    // The observer's callback captures this, so it is dropped before anything else is taken down.
    // The cards are shared and may outlive the controller, hence their data source is cleared too.
    m_imageDidLoad = {};
    m_delegate = nullptr;
    for (const auto &card : m_coverItems)
        card->setDelegateDatasource(nullptr);
}

void QVTCoverFlowController::setupLayers()
{
    // The callback hands over just the notification's object; imageDidLoad finds out whether it is
    // one of this controller's cards.
    m_imageDidLoad = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(desktopImageImageDidLoadNotification), nullptr,
        [this](const mirvo::Notification &notification) { imageDidLoad(notification.object); });
    m_rootLayer.setBackgroundColor(Qt::black);
    m_headerTextLayer = m_rootLayer.addSublayer(textLayer(QStringLiteral("header"), 24,
                                                          qvtLocalizedString(QStringLiteral("Loading Images..."))));
    m_subheaderTextLayer = m_rootLayer.addSublayer(textLayer(QStringLiteral("subheader"), 18, QString()));
    m_subheaderTextLayer2 = m_rootLayer.addSublayer(textLayer(QStringLiteral("subheader2"), 18, QString()));
    m_mainBodyLayer = m_rootLayer.addSublayer(std::make_unique<QVTLayer>(QStringLiteral("mainBody")));
    m_bodyLayer = m_mainBodyLayer->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("body")));
    m_bodyLayer->setLayoutManager(&QVTCoverItemLayout::layoutManager());
    m_bodyLayer->setValue(QStringLiteral("spacing"), QSizeF(5, 5));
    m_bodyLayer->setValue(QStringLiteral("desktopImageCellSize"), QSizeF(160, 160));
    // Read back before placeFixedLayers runs, which needs the card width to leave the middle free
    // between the side gradients.
    m_desktopImageSize = m_bodyLayer->value(QStringLiteral("desktopImageCellSize")).toSizeF();
    m_maskLayer = m_mainBodyLayer->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("mask")));
    m_maskLayer->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("rightGradient")));
    m_maskLayer->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("leftGradient")));
    m_maskLayer->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("bottomGradient")));
    // Comes last because it uses the text, body and mask layers without null checks and finds the
    // three gradients by name.
    placeFixedLayers();
}

void QVTCoverFlowController::placeFixedLayers()
{
    const double width = m_viewSize.width();
    const double height = m_viewSize.height();
    m_rootLayer.setFrame(QRectF(QPointF(0, 0), m_viewSize));
    // With y up, the texts hang from the top edge. At a view height of 260 headerTop is 250, so
    // the header spans 224 to 250, the first subtitle 200 to 226 and the second 182 to 208.
    const double headerTop = height - 10;
    m_headerTextLayer->setFrame(QRectF(0, headerTop - 26, width, 26));
    m_subheaderTextLayer->setFrame(QRectF(0, headerTop - 24 - 26, width, 26));
    m_subheaderTextLayer2->setFrame(QRectF(0, headerTop - 42 - 26, width, 26));
    // The body is inset by 10 at the left and right but reaches 10 beyond the view at the top and
    // bottom. A 640 x 260 view gives 620 x 280; the width stops at 0 for very narrow views.
    const QRectF mainBody(10, -10, std::max(0.0, width - 20), height + 20);
    m_mainBodyLayer->setFrame(mainBody);
    m_bodyLayer->setFrame(QRectF(QPointF(0, 0), mainBody.size()));
    m_maskLayer->setFrame(QRectF(QPointF(0, 0), mainBody.size()));
    const double cardWidth = m_desktopImageSize.width();
    const double middle = 0.5 * mainBody.width();
    QVTLayer *right = m_maskLayer->sublayerNamed(QStringLiteral("rightGradient"));
    QVTLayer *left = m_maskLayer->sublayerNamed(QStringLiteral("leftGradient"));
    QVTLayer *bottom = m_maskLayer->sublayerNamed(QStringLiteral("bottomGradient"));
    // The side gradients leave a gap one card wide around the middle. For a body 620 wide and
    // cards 160 wide the middle is 310, so the left one covers 0 to 230 and the right one 390 to
    // 620.
    left->setFrame(QRectF(0, 0, std::max(0.0, middle - cardWidth / 2), mainBody.height()));
    right->setFrame(QRectF(middle + cardWidth / 2, 0, std::max(0.0, mainBody.width() - middle - cardWidth / 2),
                           mainBody.height()));
    bottom->setFrame(QRectF(0, 0, mainBody.width(), 48));
    // The images are drawn for the frames just set, so they have to be made again on each size
    // change. Both side gradients are black at the outer edge and clear towards the selected card;
    // the bottom one is black at its lower edge, as image rows run downwards.
    left->setContents(gradientImage(left->frame().size().toSize(), Qt::Horizontal, true));
    right->setContents(gradientImage(right->frame().size().toSize(), Qt::Horizontal, false));
    bottom->setContents(gradientImage(bottom->frame().size().toSize(), Qt::Vertical, false));
}

void QVTCoverFlowController::setViewSize(const QSizeF &size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    placeFixedLayers();
    // The size of the body has changed though no card has, so the whole row is marked for layout.
    // updateSelection then runs the layout and scrolls the selected card into place again; it also
    // reports the unchanged selection to the delegate.
    m_bodyLayer->setValue(QStringLiteral("allSublayersNeedLayout"), true);
    m_bodyLayer->setNeedsLayout();
    updateSelection();
}

QVTLayer *QVTCoverFlowController::layerForCoverItem(const QVTCoverItem &card) const
{
    return card.layer();
}

// Makes container, picture and reflection, nested in that order. The container carries the
// perspective, and the picture must stay its first sublayer because hit testing takes that one.
// Both pictures start with the default image until updateImageForLayer replaces it.
std::unique_ptr<QVTLayer> QVTCoverFlowController::makeContainer(QVTCoverItem &card, qint64 index)
{
    const QSizeF size = m_bodyLayer->value(QStringLiteral("desktopImageCellSize")).toSizeF();
    auto container = std::make_unique<QVTLayer>();
    container->setBackgroundColor(Qt::transparent);
    container->setFrame(QRectF(QPointF(0, 0), size));
    container->setSublayerTransform(sublayerTransform());
    auto image = std::make_unique<QVTLayer>(QStringLiteral("desktopImage"));
    image->setFrame(QRectF(QPointF(0, 0), size));
    image->setContents(QVTCoverItem::defaultImageRef());
    image->setValue(kCardIndexKey, index);
    auto reflection = std::make_unique<QVTLayer>(QStringLiteral("reflection"));
    // Sits directly below the picture, with its top edge on the picture's bottom edge, and is
    // mirrored top to bottom by the flip.
    reflection->setFrame(QRectF(0, -size.height(), size.width(), size.height()));
    QMatrix4x4 flip;
    flip.scale(1, -1, 1);
    reflection->setTransform(flip);
    reflection->setContents(QVTCoverItem::defaultImageRef());
    image->addSublayer(std::move(reflection));
    // The card keeps a plain pointer, taken before the move empties the unique_ptr; the tree owns
    // the layer.
    card.setLayer(image.get());
    container->addSublayer(std::move(image));
    return container;
}

// Adds nothing for a card that already has a layer. New containers are collected in made rather
// than put in the tree, since reloadData sets them all at once while an insertion needs one at a
// given place.
void QVTCoverFlowController::setupLayersForCoverItem(QVTCoverItem &card, qint64 index,
                                                     std::vector<std::unique_ptr<QVTLayer>> *made)
{
    m_bodyLayer->setValue(QStringLiteral("allSublayersNeedLayout"), true);
    if (!card.layer())
        made->push_back(makeContainer(card, index));
}

void QVTCoverFlowController::reloadData()
{
    // No delegate counts as no items; a negative count also ends as an empty row.
    const qint64 count = m_delegate ? qint64(m_delegate->numberOfCoverItemsForView(*this)) : 0;
    std::vector<std::shared_ptr<QVTCoverItem>> cards;
    cards.reserve(std::size_t(std::max<qint64>(0, count)));
    for (qint64 i = 0; i < count; ++i) {
        // Named cards: what the data source says of them is asked when they are shown.
        auto card = std::make_shared<QVTCoverItem>(QString());
        card->setIndex(i);
        card->setDelegateDatasource(m_delegate);
        card->setNeedsProperties();
        cards.push_back(std::move(card));
    }
    // The old cards are shared and may live on, so they let go of their layers before setSublayers
    // replaces the containers.
    for (const auto &old : m_coverItems)
        old->setLayer(nullptr);
    m_coverItems = std::move(cards);
    std::vector<std::unique_ptr<QVTLayer>> containers;
    for (std::size_t i = 0; i < m_coverItems.size(); ++i)
        setupLayersForCoverItem(*m_coverItems[i], qint64(i), &containers);
    m_bodyLayer->setSublayers(std::move(containers));
    m_totalDesktopImages = qint64(m_coverItems.size());
    m_bodyLayer->setValue(QStringLiteral("desktopImageCount"), m_totalDesktopImages);
    // Keeps the old selection where it still fits. With card 9 selected and 4 cards left it
    // becomes 3; with none left it becomes -1 and the next check makes it 0, so the index is never
    // negative.
    if (m_selectedCoverIndex >= m_totalDesktopImages)
        m_selectedCoverIndex = m_totalDesktopImages - 1;
    if (m_selectedCoverIndex < 0)
        m_selectedCoverIndex = 0;
    updateSelection();
}

void QVTCoverFlowController::moveSelection(qint64 delta)
{
    // Set before updateSelection, which passes this duration on to the change handler.
    QVTLayerTransaction::setAnimationDuration(m_currentEvent.slow ? 2.0 : 0.5);
    m_selectedCoverIndex += delta;
    if (m_selectedCoverIndex >= m_totalDesktopImages)
        m_selectedCoverIndex = m_totalDesktopImages - 1;
    if (m_selectedCoverIndex < 0)
        m_selectedCoverIndex = 0;
    // The slider counts from 1. With 10 cards and card 8 selected, a move by 5 gives 13, clamped
    // to 9, and the slider shows 10; numberOfLayersToMove still gets the requested 5.
    m_sliderIndex = m_selectedCoverIndex + 1;
    m_bodyLayer->setValue(QStringLiteral("numberOfLayersToMove"), std::abs(delta));
    updateSelection();
}

void QVTCoverFlowController::moveSelection(qint64 delta, const QVTCoverFlowEvent &event)
{
    // The event is stored only for the length of the call, so a later move from code is not slowed
    // by an old modifier.
    m_currentEvent = event;
    moveSelection(delta);
    m_currentEvent = {};
}

void QVTCoverFlowController::setSelectionIndexPaths(qint64 index)
{
    // Turns the index into a distance, so clamping and timing stay in moveSelection: from card 3
    // to index 7 is a move by 4.
    moveSelection(index - std::max<qint64>(0, m_selectedCoverIndex));
}

void QVTCoverFlowController::updateSelection()
{
    // The order matters: the layout needs the new selection, the scroll position is read after the
    // layout, and updateImage looks for visible cards after the scroll.
    m_bodyLayer->setValue(QStringLiteral("selectedDesktopImage"), m_selectedCoverIndex);
    m_bodyLayer->setNeedsLayout();
    m_bodyLayer->layoutIfNeeded();
    if (m_coverItems.empty()) {
        m_headerTextLayer->setText(qvtLocalizedString(QStringLiteral("No Data")));
        m_subheaderTextLayer->setText(QString());
        m_subheaderTextLayer2->setText(QString());
    } else {
        QVTCoverItem &card = *m_coverItems[std::size_t(m_selectedCoverIndex)];
        if (!card.layer()) // a card without layers shows nothing and is not reported
            return;
        // Cards are created without asking the data source, so the name and subtitles are fetched
        // here before they are read.
        card.ensureProperties();
        const float position = QVTCoverItemLayout::layoutManager().positionOfSelectedDesktopImageInLayer(*m_bodyLayer);
        m_bodyLayer->scrollToPoint(QPointF(position, m_bodyLayer->scrollPosition().y()));
        m_headerTextLayer->setText(card.name());
        m_subheaderTextLayer->setText(card.subtitle());
        m_subheaderTextLayer2->setText(card.subtitle2());
        updateImage();
    }
    changed(QVTLayerTransaction::animationDuration());
    // Also reached with no cards, in which case the delegate is told index 0 although no such card
    // exists.
    if (m_delegate)
        m_delegate->coverFlowFiew(*this, m_selectedCoverIndex);
}

void QVTCoverFlowController::updateImage()
{
    const std::vector<qsizetype> indices =
        QVTCoverItemLayout::layoutManager().desktopImageIndicesOfLayer(*m_bodyLayer, m_bodyLayer->bounds());
    for (qsizetype index : indices) {
        // The indices come from the layout, so they are checked against the card count before
        // being used on the vector.
        if (index >= m_totalDesktopImages)
            continue;
        QVTCoverItem &card = *m_coverItems[std::size_t(index)];
        if (QVTLayer *layer = card.layer())
            updateImageForLayer(*layer, card);
    }
    // Runs after the loop, when the cards of this pass have made their requests.
    QVTCoverItem::sweepImageQueue();
}

void QVTCoverFlowController::updateImageForLayer(QVTLayer &layer, QVTCoverItem &card)
{
    card.ensureProperties(); // the loader reads them
    const QImage picture = card.imageOfSize(layer.frame().size());
    // Without a picture of this size the layer keeps what it shows and a load is requested. When
    // the load is reported, imageDidLoad calls this method again and the picture is set then.
    if (picture.isNull()) {
        card.requestImageOfSizeValue(layer.frame().size());
        return;
    }
    layer.setContents(picture);
    layer.setBackgroundColor(QColor());
    if (QVTLayer *reflection = card.reflectionLayer()) {
        reflection->setContents(picture);
        reflection->setBackgroundColor(QColor());
    }
}

void QVTCoverFlowController::imageDidLoad(const void *object)
{
    // The pointer is only compared, never followed, so a notification about another controller's
    // card or one already removed matches nothing here.
    for (const auto &card : m_coverItems) {
        if (card.get() != object)
            continue;
        if (QVTLayer *layer = card->layer()) {
            updateImageForLayer(*layer, *card);
            changed(0);
        }
        return;
    }
}

void QVTCoverFlowController::changed(double duration)
{
    if (m_changeHandler)
        m_changeHandler(duration);
}

void QVTCoverFlowController::insertCoverItemAtIndex(qint64 index)
{
    // An index equal to the count is valid and appends; anything beyond it is ignored.
    if (index < 0 || index > qint64(m_coverItems.size()))
        return;
    // Runs before the new card joins the vector, so that just the cards being pushed back are
    // counted up. Inserting at 2 into 5 cards turns 2, 3, 4 into 3, 4, 5, and the new layer gets
    // 2.
    for (std::size_t i = std::size_t(index); i < m_coverItems.size(); ++i)
        if (QVTLayer *layer = m_coverItems[i]->layer())
            layer->setValue(kCardIndexKey, layer->value(kCardIndexKey).toLongLong() + 1);
    auto card = std::make_shared<QVTCoverItem>();
    card->setIndex(index);
    card->setDelegateDatasource(m_delegate);
    m_coverItems.insert(m_coverItems.begin() + index, card);
    std::vector<std::unique_ptr<QVTLayer>> made;
    setupLayersForCoverItem(*card, index, &made);
    for (auto &container : made)
        m_bodyLayer->insertSublayer(std::move(container), index);
    // Later cards ask their data source at their new position.
    for (std::size_t i = std::size_t(index) + 1; i < m_coverItems.size(); ++i)
        m_coverItems[i]->setIndex(qint64(i));
    m_bodyLayer->setValue(QStringLiteral("desktopImageCount"), qint64(m_coverItems.size()));
    // Has to precede moveSelection, which clamps to this count; otherwise an appended card could
    // not be selected.
    m_totalDesktopImages += 1;
    moveSelection(index - m_selectedCoverIndex);
    // Fetches the new card's properties and, through the graph reloader, brings the graph up to
    // date as well.
    reloadCoverAtIndex(index);
}

void QVTCoverFlowController::removeCoverItemAtIndex(qint64 index)
{
    if (index < 0 || index >= qint64(m_coverItems.size()))
        return;
    for (std::size_t i = std::size_t(index); i < m_coverItems.size(); ++i)
        if (QVTLayer *layer = m_coverItems[i]->layer())
            layer->setValue(kCardIndexKey, layer->value(kCardIndexKey).toLongLong() - 1);
    // This copy keeps the card alive after the erase, since its layer is still needed to find the
    // container.
    const std::shared_ptr<QVTCoverItem> card = m_coverItems[std::size_t(index)];
    m_coverItems.erase(m_coverItems.begin() + index);
    for (std::size_t i = std::size_t(index); i < m_coverItems.size(); ++i)
        m_coverItems[i]->setIndex(qint64(i));
    // The card points at the picture; removing its superlayer takes the container with picture and
    // reflection out together.
    if (QVTLayer *image = card->layer())
        m_bodyLayer->removeSublayer(image->superlayer());
    m_bodyLayer->removeValue(QStringLiteral("shownWindow")); // the containers moved: the next pass looks at all
    card->setLayer(nullptr);
    card->setDelegateDatasource(nullptr);
    m_bodyLayer->setValue(QStringLiteral("desktopImageCount"), qint64(m_coverItems.size()));
    m_totalDesktopImages -= 1;
    // Selects the card that moved into the gap. Removing 2 of 5 selects the new card 2; removing
    // the last, 4, is clamped to 3.
    moveSelection(index - m_selectedCoverIndex);
}

void QVTCoverFlowController::reloadCoverAtIndex(qint64 index)
{
    if (index < 0 || index >= qint64(m_coverItems.size()))
        return;
    QVTCoverItem &card = *m_coverItems[std::size_t(index)];
    card.refreshPropertiesFromDataSource();
    // The three text layers show the selected card alone, so reloading another card must leave
    // them as they are.
    if (index == m_selectedCoverIndex) {
        m_headerTextLayer->setText(card.name());
        m_subheaderTextLayer->setText(card.subtitle());
        m_subheaderTextLayer2->setText(card.subtitle2());
    }
    if (QVTLayer *layer = card.layer())
        updateImageForLayer(*layer, card);
    if (m_graphReloader)
        m_graphReloader();
    changed(0);
}

void QVTCoverFlowController::reloadSelectedCoverItem()
{
    // With no cards the selected index is 0, which is not below the count, so nothing is reloaded.
    if (m_selectedCoverIndex < qint64(m_coverItems.size()))
        reloadCoverAtIndex(m_selectedCoverIndex);
}

void QVTCoverFlowController::moveCardAtIndex(qint64 from, qint64 to)
{
    const qint64 count = qint64(m_coverItems.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    std::shared_ptr<QVTCoverItem> card = m_coverItems[std::size_t(from)];
    // The target is the place after removal: moving 1 to 3 in A B C D E gives A C D B E. Cards
    // before the smaller index keep their place, so renumbering starts there.
    m_coverItems.erase(m_coverItems.begin() + from);
    m_coverItems.insert(m_coverItems.begin() + to, std::move(card));
    for (qint64 i = std::min(from, to); i < count; ++i) {
        m_coverItems[std::size_t(i)]->setIndex(i);
        if (QVTLayer *layer = m_coverItems[std::size_t(i)]->layer())
            layer->setValue(kCardIndexKey, i);
    }
    m_bodyLayer->setNeedsLayout();
}

void QVTCoverFlowController::cleanUp()
{
    // Pointers are cleared first, as removing the sublayers takes away the layers they refer to.
    for (const auto &card : m_coverItems)
        card->setLayer(nullptr);
    m_bodyLayer->removeAllSublayers();
    m_coverItems.clear();
}

void QVTCoverFlowController::mouseDown(const QPointF &point, const QVTCoverFlowEvent &event)
{
    m_currentEvent = event;
    if (event.slow)
        QVTLayerTransaction::setAnimationDuration(2.0);
    // A click beside the cards gives -1 and leaves the selection alone; a click on the selected
    // card is a move by 0 and still runs updateSelection.
    const qint64 index = indexOfCardAtPoint(point);
    if (index >= 0)
        setSelectionIndexPaths(index);
    m_currentEvent = {};
}

bool QVTCoverFlowController::keyDown(const QVTCoverFlowEvent &event)
{
    // The one-argument moveSelection takes the slow flag from here, so it must be set before the
    // switch and cleared after it.
    m_currentEvent = event;
    bool handled = true;
    switch (event.keyCode) {
    case 36: select(); break;
    case 124: moveSelection(1); break;
    case 123: moveSelection(-1); break;
    default: handled = false;
    }
    m_currentEvent = {};
    return handled;
}

void QVTCoverFlowController::scrollWheel(double deltaX, double deltaY, const QVTCoverFlowEvent &event)
{
    m_currentEvent = event;
    // Moves only when exactly one axis turned; diagonal input is ignored. The fraction is dropped
    // and the sign reversed: a delta of 2.7 moves by -2, and 0.6 moves by 0.
    if (deltaY == 0 && deltaX != 0)
        moveSelection(qint64(std::trunc(-deltaX)));
    else if (deltaX == 0 && deltaY != 0)
        moveSelection(qint64(std::trunc(-deltaY)));
    m_currentEvent = {};
}

QPolygonF QVTCoverFlowController::projectedQuadOfLayer(const QVTLayer &image, bool reflection) const
{
    // The perspective belongs to the container, so a picture outside one has no outline; the empty
    // polygon contains no point.
    const QVTLayer *container = image.superlayer();
    if (!container)
        return {};
    const QRectF frame = container->frameInAncestor(nullptr);
    const QPointF centre = frame.center();
    const double w = image.frame().width();
    const double h = image.frame().height();
    // Heights are measured from the container's centre. For a picture 160 high it spans 80 to -80
    // and its reflection -80 to -240; being mirrored, the reflection has the picture's top corners
    // at -240.
    const double top = reflection ? -h / 2 : h / 2;
    const double bottom = reflection ? -3 * h / 2 : -h / 2;
    // Corners in the picture's order: top left, top right, bottom right, bottom left.
    const QPointF corners[] = {{-w / 2, reflection ? bottom : top}, {w / 2, reflection ? bottom : top},
                               {w / 2, reflection ? top : bottom}, {-w / 2, reflection ? top : bottom}};
    const QMatrix4x4 perspective = container->sublayerTransform();
    QPolygonF quad;
    for (const QPointF &corner : corners) {
        QVector4D point = image.transform().map(QVector4D(float(corner.x()), float(corner.y()), 0, 1));
        // The layer's depth is added after its own transform and before the perspective, which
        // derives the scale from z.
        point.setZ(point.z() + float(image.zPosition()));
        point = perspective.map(point);
        // Dividing by w gives the shrinking with distance: at z = 105 w is 0.75 and an x of 80
        // becomes about 106.7, at z = -420 w is 2 and it becomes 40. At z = 420 w is 0, so the
        // division is skipped.
        const double wScale = point.w() == 0 ? 1 : point.w();
        quad << centre + QPointF(point.x() / wScale, point.y() / wScale);
    }
    return quad;
}

qint64 QVTCoverFlowController::indexOfCardAtPoint(const QPointF &point) const
{
    std::vector<const QVTLayer *> images;
    for (qsizetype i = 0; i < m_bodyLayer->sublayerCount(); ++i) {
        const QVTLayer *container = m_bodyLayer->sublayerAt(i);
        if (!container->isHidden() && container->firstSublayer())
            images.push_back(container->firstSublayer());
    }
    // Nearest first, by the depth of container and picture together, so the first outline holding
    // the point belongs to the card in front. Cards of equal depth keep their order in the body.
    std::stable_sort(images.begin(), images.end(), [](const QVTLayer *a, const QVTLayer *b) {
        return a->superlayer()->zPosition() + a->zPosition() > b->superlayer()->zPosition() + b->zPosition();
    });
    for (const QVTLayer *image : images) {
        if (!projectedQuadOfLayer(*image).containsPoint(point, Qt::OddEvenFill))
            continue;
        // The layer is traced back to its card by pointer, so the result is the position in
        // m_coverItems.
        for (std::size_t i = 0; i < m_coverItems.size(); ++i)
            if (m_coverItems[i]->layer() == image)
                return qint64(i);
    }
    return -1;
}
