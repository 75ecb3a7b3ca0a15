/*
 * Draws each register row in two steps: a plan is worked out from the line item, the cell
 * rectangle and the settings, then its tint, hatching, texts, cleared glyph, ruling and picture
 * are painted. The table's own painting takes only pictures that are ready and registers the row
 * to be painted again when a missing one arrives; painting a row once through paintRow asks the
 * cache for the picture there and then. Tool tips use the same plan and text metrics, so they
 * agree with what was drawn. Plans and the hit rectangle of the cleared glyph share one layout
 * helper, which has to be set up for a row before its frames are read.
 */
#include "QVTTransactionTableViewCell.h"

#include "views/QVTMKeyFocusRing.h"

#include "QVTImageCache.h"
#include "QVTRegisterImages.h"

#include "primary/QVTLineItem.h"

#include "defaults/UserDefaults.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QPainterPath>
#include <QGuiApplication>
#include <QStyle>

#include <cmath>

using Text = QVTRegisterRowText;

namespace {

constexpr auto kClearedTransactionsInBoldKey = "ClearedTransactionsInBold";
// The register's category section, the only one rows are tinted for.
constexpr auto kCategorySectionIdentifier = "category";

// Unset counts as on: that is the value the application registers.
bool clearedInBold(const QVariant &value)
{
    return !value.isValid() || mirvo::userDefaultsBoolValue(value);
}

// ValueColour is resolved in paintPlan, which has the plan's own colour at hand; arriving here it
// would fall through to the plain text colour at the end. The two fixed greys ignore both palette
// and selection.
QColor colourFor(Text::Colour colour, const QPalette &palette, bool selected)
{
    switch (colour) {
    case Text::TextColour:
        return palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    case Text::DisabledColour: {
        if (selected) {
            QColor muted = palette.color(QPalette::HighlightedText);
            muted.setAlphaF(0.75);
            return muted;
        }
        // Half way between the text and its background: muted but legible.
        const QColor text = palette.color(QPalette::Text);
        const QColor base = palette.color(QPalette::Base);
        // Black text on a white base gives (0 + 1) / 2 = 0.5 in each channel, a middle grey; on a
        // dark palette the same sum moves light text towards the dark base.
        return QColor::fromRgbF((text.redF() + base.redF()) / 2, (text.greenF() + base.greenF()) / 2,
                                (text.blueF() + base.blueF()) / 2);
    }
    case Text::DarkGrey:
        return QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);
    case Text::LightGrey:
        return QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
    }
    return palette.color(QPalette::Text);
}

// The order matters: fonts and metrics are looked up by the enum's number, so each entry has to
// stand at the index of its own value. A new font needs its entry here too, or the lookup runs
// past the end of the lists.
constexpr Text::Font kRowFonts[] = {Text::Plain, Text::Bold, Text::Oblique, Text::Caption};

QList<QFont> rowFonts()
{
    QList<QFont> fonts;
    for (Text::Font font : kRowFonts)
        fonts.append(QVTTransactionTableViewCell::fontForRowText(font));
    return fonts;
}

QList<QFontMetricsF> metricsOf(const QList<QFont> &fonts)
{
    QList<QFontMetricsF> metrics;
    for (const QFont &font : fonts)
        metrics.append(QFontMetricsF(font));
    return metrics;
}

// Parallel 45-degree strokes 6 points apart across the box, clipped to it.
void paintHatch(QPainter *painter, const QRectF &box)
{
    painter->save();
    painter->setClipRect(box);
    QPainterPath path;
    // A box 39 wide gives n = 6, so i runs from -5 to 10 and the strokes start from 30 left of the
    // box to 60 right of its left edge. Each stroke moves right by the box's height on its way
    // down, so those begun left of the box are the ones that fill its lower left part; the clip
    // cuts off whatever lies outside.
    const int n = int(std::floor(box.width() / 6));
    for (int i = -5; i < n + 5; ++i) {
        path.moveTo(box.x() + 6 * i, box.y());
        path.lineTo(box.x() + 6 * i + box.height(), box.y() + box.height());
    }
    painter->setPen(QPen(QColor::fromRgbF(1.0, 2.0 / 3, 0.0), 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    // Takes the clip away again, which would otherwise cut the texts and pictures painted after
    // the hatching.
    painter->restore();
}

// Centred, scaled down to fit when larger, never up.
void paintPicture(QPainter *painter, const QImage &image, const QRectF &rect)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // Measured in points rather than pixels, so an image of 78 pixels at a device pixel ratio of 2
    // counts as 39. An image of 78 by 39 points in a 39 by 39 place is scaled to 39 by 19.5 and
    // set 9.75 down.
    QSizeF size = image.deviceIndependentSize();
    if (size.width() > rect.width() || size.height() > rect.height())
        size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                        size.width(), size.height());
    painter->drawImage(target, image);
}

} // namespace

QVTTransactionTableViewCell::QVTTransactionTableViewCell(QObject *parent)
    : QVTTransactionTableViewCell(mirvo::UserDefaults::standardUserDefaults(), parent)
{
}

// The metrics are built from m_fonts, which works because the header declares m_fonts before
// m_metrics; members are initialised in that order, whatever the order of this list. Both lists
// are made once, so the cell keeps the application font it found here.
QVTTransactionTableViewCell::QVTTransactionTableViewCell(mirvo::UserDefaults &defaults, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_layoutHelper(defaults)
    , m_fonts(rowFonts())
    , m_metrics(metricsOf(m_fonts))
{
    const QString key = QString::fromLatin1(kClearedTransactionsInBoldKey);
    m_clearedTransactionsInBold = clearedInBold(defaults.objectForKey(key));
    // Only the flag is stored; a row takes up the new value when its plan is next made.
    m_boldObserver = defaults.observeKey(key, [this](const QString &, const QVariant &value) {
        m_clearedTransactionsInBold = clearedInBold(value);
    });
    // This has to be the cache of the same size that paintPlan asks, or the rows waiting for a
    // picture would never hear of it.
    connect(&QVTImageCache::cacheForImageSize(pictureSize()), &QVTImageCache::imageArrived, this,
            [this](const QString &url) { m_pictureRepainter.pictureArrived(url); });
}

QVTTransactionTableViewCell::~QVTTransactionTableViewCell() = default;

QFont QVTTransactionTableViewCell::fontForRowText(QVTRegisterRowText::Font font)
{
    // Sizes in pixels, like the rest of the register's geometry: 11 for
    // the small system font, 9 for captions.
    QFont face = QGuiApplication::font();
    face.setPixelSize(font == Text::Caption ? 9 : 11);
    face.setBold(font == Text::Bold);
    face.setItalic(font == Text::Oblique);
    return face;
}

const QFontMetricsF &QVTTransactionTableViewCell::metrics(QVTRegisterRowText::Font font) const
{
    // The metrics belong to the very fonts paintPlan draws with, so measured widths and cut texts
    // match the painted ones.
    return m_metrics.at(int(font));
}

QSize QVTTransactionTableViewCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(qMax(option.rect.width(), 0), int(QVTTransactionEditorLayoutHelper::defaultEditorHeight()));
}

void QVTTransactionTableViewCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // Done before the line item is looked up, so a selected row without one still shows the
    // selection.
    paintSelectionBackground(painter, option);
    const QVTLineItem *lineItem = index.data(LineItemRole).value<QVTLineItem *>();
    if (!lineItem)
        return;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QVTRegisterRowPlan plan = rowPlan(option.rect, *lineItem, selected);
    // The view paints the row again once its picture is there.
    if (!paintPlan(painter, plan, option.palette, selected, PictureWait::No)) {
        // The option hands its widget over as const while the repainter takes a view it can
        // change. The view is null when the option's widget is no item view.
        auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget));
        m_pictureRepainter.addWaitingRow(plan.pictureURL, index, view);
    }
    // The row the keys are on, selected or not.
    if (option.state.testFlag(QStyle::State_HasFocus))
        QVTMKeyFocusRing::paint(*painter, option.rect, option.palette, selected);
}

QString QVTTransactionTableViewCell::cutTextAt(const QVTRegisterRowPlan &plan, const QPointF &point) const
{
    // The test repeats the cut paintPlan makes, with the same font and width: elidedText gives the
    // text back unchanged when it fits, so a difference means the row shows an ellipsis. The first
    // cut text under the point wins.
    for (const Text &text : plan.texts) {
        if (!text.text.isEmpty() && text.rect.contains(point)
            && metrics(text.font).elidedText(text.text, Qt::ElideRight, text.rect.width()) != text.text)
            return text.text;
    }
    return {};
}

bool QVTTransactionTableViewCell::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QVTLineItem *lineItem = index.data(LineItemRole).value<QVTLineItem *>();
    const QString whole = lineItem ? cutTextAt(rowPlan(option.rect, *lineItem, false), event->pos()) : QString();
    if (whole.isEmpty()) {
        // Hides the tip of a field the mouse has just left; the base class then shows the model's
        // own tool tip, if it has one.
        QToolTip::hideText();
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QToolTip::showText(event->globalPos(), whole, view);
    return true;
}

QVTRegisterRowPlan QVTTransactionTableViewCell::rowPlan(const QRectF &cellRect, const QVTLineItem &lineItem,
                                                        bool selected) const
{
    QVTRegisterRowPlan::Settings settings;
    settings.selected = selected;
    settings.clearedTransactionsInBold = m_clearedTransactionsInBold;
    settings.now = QDateTime::currentDateTimeUtc();
    // Compared by address: the very object set as highlighted has its glyph drawn pressed, not
    // another line item with equal contents.
    settings.clearedHighlighted = &lineItem == m_highlightedLineItem;
    // A selected row gets no category colour, since the tint is filled after the selection
    // background and would cover it.
    if (!selected && backgroundColorProvider)
        settings.categoryColour = backgroundColorProvider(lineItem, QString::fromLatin1(kCategorySectionIdentifier));
    settings.textWidth = [this](const QString &text, Text::Font font) { return metrics(font).horizontalAdvance(text); };
    settings.runningBalance = runningBalanceProvider;
    return QVTRegisterRowPlan::forLineItem(m_layoutHelper, lineItem, cellRect, settings);
}

void QVTTransactionTableViewCell::paintRow(QPainter *painter, const QRectF &cellRect, const QVTLineItem &lineItem,
                                           bool selected) const
{
    paintRow(painter, cellRect, lineItem, selected, QGuiApplication::palette());
}

void QVTTransactionTableViewCell::paintRow(QPainter *painter, const QRectF &cellRect, const QVTLineItem &lineItem,
                                           bool selected, const QPalette &palette) const
{
    // The result is dropped as there is no view to paint again: should the cache have no picture
    // even now, its place stays empty.
    paintPlan(painter, rowPlan(cellRect, lineItem, selected), palette, selected, PictureWait::Yes);
}

// Later steps lie over earlier ones: the tint and hatching go under the texts, the paperclip over
// the picture. The painter is handed back as it came, so the focus ring and the next row do not
// inherit a pen, font or render hint.
bool QVTTransactionTableViewCell::paintPlan(QPainter *painter, const QVTRegisterRowPlan &plan,
                                            const QPalette &palette, bool selected, PictureWait wait) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    if (plan.tint.isValid())
        painter->fillRect(plan.cellRect, plan.tint);
    if (!plan.hatchBox.isNull())
        paintHatch(painter, plan.hatchBox);

    // The painter's font is changed only when a text needs another one than the text before it.
    Text::Font currentFont = Text::Plain;
    painter->setFont(font(currentFont));
    for (const Text &text : plan.texts) {
        if (text.text.isEmpty())
            continue;
        if (text.font != currentFont) {
            currentFont = text.font;
            painter->setFont(font(currentFont));
        }
        painter->setPen(text.colour == Text::ValueColour ? text.valueColour : colourFor(text.colour, palette, selected));
        const QString shown = metrics(text.font).elidedText(text.text, Qt::ElideRight, text.rect.width());
        painter->drawText(text.rect, int(text.alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

    const QImage glyph = plan.clearedHighlighted ? QVTRegisterImages::pressedImageNamed(plan.clearedImageName)
                                                 : QVTRegisterImages::imageNamed(plan.clearedImageName);
    paintPicture(painter, glyph, plan.clearedRect);

    for (const QVTRegisterGridStroke &stroke : plan.strokes) {
        painter->setPen(QPen(QColor::fromRgbF(stroke.white, stroke.white, stroke.white), 1.0));
        painter->drawLine(stroke.from, stroke.to);
    }

    // A picture not made yet leaves its place empty.
    bool pictureReady = true;
    if (!plan.pictureURL.isEmpty()) {
        QVTImageCache &cache = QVTImageCache::cacheForImageSize(pictureSize());
        const std::optional<QImage> picture =
            wait == PictureWait::Yes ? cache.imageForURL(plan.pictureURL) : cache.readyImageForURL(plan.pictureURL);
        // Ready means the cache gave an answer, even a null image: that paints nothing, but the
        // row is not put on the waiting list for it.
        pictureReady = picture.has_value();
        if (picture)
            paintPicture(painter, *picture, plan.pictureRect);
    }
    if (plan.showsPaperclip) {
        const QImage paperclip = QVTRegisterImages::imageNamed(QStringLiteral("paperclip"));
        painter->drawImage(plan.paperclipPoint, paperclip);
    }
    painter->restore();
    return pictureReady;
}

void QVTTransactionTableViewCell::paintSelectionBackground(QPainter *painter, const QStyleOptionViewItem &option)
{
    if (!option.state.testFlag(QStyle::State_Selected))
        return;
    QPalette::ColorGroup group = QPalette::Disabled;
    // An enabled row takes the Active colour while its window is active and the Inactive one
    // otherwise; a disabled row keeps the Disabled colour either way.
    if (option.state.testFlag(QStyle::State_Enabled))
        group = option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
}

QRectF QVTTransactionTableViewCell::activeRectForLineItem(const QVTLineItem &lineItem, const QRectF &cellRect) const
{
    // The helper may still hold the geometry of the last row painted, so it is set up for this
    // line item and width before its frame is read.
    QVTRegisterRowPlan::prepareHelper(m_layoutHelper, lineItem, cellRect.width());
    // The helper's frame counts from the row's own corner. For a cell at (0, 96), a frame at (10,
    // 5) would become (9, 101), in the coordinates of the cell rectangle passed in.
    return m_layoutHelper.clearedFrame().translated(cellRect.topLeft()).translated(-1, 0);
}
