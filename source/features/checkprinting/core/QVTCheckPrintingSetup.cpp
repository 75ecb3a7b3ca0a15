/*
 * Keeps the list of check views and the page view that places them in step. The first check is the
 * model: fields are added or laid out on it and then handed to the other views. The page view
 * holds sizes, margins and slots, and moves the views through a callback, so a change to the list
 * has to be followed by syncPageView. Changing the style rebuilds the views, so a stored frame and
 * fields are applied after it. printChecks replaces the sample checks with one view per content.
 */
#include "QVTCheckPrintingSetup.h"

#include "QVTCheckTextAttributes.h"

#include "defaults/UserDefaults.h"

namespace {

const QString kDrawsGridKey = QStringLiteral("checkViewDrawsGrid");

// The grid is shown until the user has chosen otherwise: a missing value counts as true.
bool drawsGridDefault()
{
    const QVariant value = mirvo::UserDefaults::standardUserDefaults().objectForKey(kDrawsGridKey);
    return value.isValid() ? value.toBool() : true;
}

} // namespace

QVTCheckPrintingSetup::QVTCheckPrintingSetup() : m_first(std::make_shared<CheckLayout>())
{
    // The page view needs the paper before the default checks are made, since they take their
    // width from it.
    m_pageView.setPrintInfo(m_printInfo);
    m_pageView.setNumberOfPages(1);
    setupDefaultCheckViews();
}

// Has the other views redrawn when a field moves in one of them. The callback keeps a pointer to
// this setup, so the setup must stay where it is for as long as the view can call it.
void QVTCheckPrintingSetup::adopt(const CheckPtr &view)
{
    view->didMoveGraphic = [this](GraphicLayout *sender, Graphic *) {
        for (const CheckPtr &other : m_checkViews)
            if (other.get() != sender && redrawCheckView)
                redrawCheckView(other.get());
    };
}

void QVTCheckPrintingSetup::announce()
{
    if (checkViewsChanged)
        checkViewsChanged();
}

void QVTCheckPrintingSetup::syncPageView()
{
    m_pageView.setChecks(m_checkViews.size(), [this](qsizetype index, const QRectF &frame) {
        // Between a change of the list and the next sync the page view still holds the old count,
        // so an index can lie past the end.
        if (index < m_checkViews.size())
            m_checkViews[index]->setFrame(frame);
    });
}

void QVTCheckPrintingSetup::removeAllCheckViews()
{
    m_checkViews.clear();
    syncPageView();
    announce();
}

// Builds three stacked checks from the first one, which is kept and reset, not replaced. Listeners
// hear of the empty list first, through removeAllCheckViews, and again when the new checks stand.
void QVTCheckPrintingSetup::setupDefaultCheckViews()
{
    removeAllCheckViews();
    m_first->setupGraphicsForStandardCheck();
    m_first->setCheckStyle(CheckLayout::Standard);
    m_pageView.setNumberOfPages(1);
    m_pageView.setNumberOfChecksPerPage(3);
    const double width = m_pageView.viewSize().width();
    m_first->setFrame(QRectF(m_first->frame().topLeft(), QSizeF(width, CheckLayout::kCheckHeight)));
    m_first->setupGraphicsForStandardCheck(); // the fields of a check of this size
    m_pageView.setChecks(0, {});
    if (!m_first->graphics().isEmpty()) {
        m_first->deselectAllGraphics();
        m_first->selectGraphic(m_first->graphics().last().get());
    }
    m_first->setSelectable(true);
    adopt(m_first);
    m_checkViews.append(m_first);
    QRectF previous = m_first->frame();
    for (int i = 0; i < 2; ++i) {
        // Each check starts at the bottom of the one before: with a height of 250 and the first at
        // 0, the next two stand at 250 and 500.
        auto view = std::make_shared<CheckLayout>(QRectF(0, previous.bottom(), previous.width(), previous.height()));
        view->setGraphics(m_first->graphics());
        view->setSelectable(false);
        adopt(view);
        m_checkViews.append(view);
        previous = view->frame();
    }
    syncPageView();
    m_checkStyle = CheckLayout::Standard;
    setCheckHeight(m_first->bounds().height());
    setCheckWidth(m_first->bounds().width());
    // setDrawsGrid also writes to the user defaults, so the default of true is stored the first
    // time this runs.
    setDrawsGrid(drawsGridDefault());
    announce();
}

void QVTCheckPrintingSetup::setCheckStyle(int style)
{
    // Keeps only the first check; the minimum makes this harmless for an empty list, where
    // stepping one past the beginning would be invalid.
    m_checkViews.erase(m_checkViews.begin() + std::min<qsizetype>(1, m_checkViews.size()), m_checkViews.end());
    syncPageView();
    if (style == CheckLayout::Voucher) {
        m_first->setCheckStyle(CheckLayout::Voucher);
        setCheckHeight(CheckLayout::kVoucherHeight);
        m_pageView.setNumberOfChecksPerPage(1);
        m_pageView.setNumberOfPages(1);
    } else {
        setCheckHeight(CheckLayout::kCheckHeight);
        setupDefaultCheckViews();
        for (const CheckPtr &view : m_checkViews)
            view->setCheckStyle(style);
        for (qsizetype i = 1; i < m_checkViews.size(); ++i) {
            // In the custom style the fields can be selected on all the checks, in the others on
            // the first only.
            m_checkViews[i]->setSelectable(style == CheckLayout::Custom);
            m_checkViews[i]->setGraphics(m_first->graphics());
        }
    }
    for (const CheckPtr &view : m_checkViews)
        view->setDrawsGrid(m_drawsGrid);
    // Set last, because setupDefaultCheckViews has put it back to Standard on the way.
    m_checkStyle = style;
    announce();
}

void QVTCheckPrintingSetup::setCheckHeight(double height)
{
    m_checkHeight = height;
    m_pageView.setCheckHeight(height);
}

void QVTCheckPrintingSetup::setCheckWidth(double width)
{
    // The first half of the test below comes down to the new width. On a page view 576 wide, going
    // from 500 to 600 beeps and going from 612 to 600 does not; the width is taken in both cases.
    const double grows = width - m_first->frame().width();
    if (m_first->frame().width() + grows > m_pageView.viewSize().width() && grows > 0 && beep)
        beep();
    m_checkWidth = width;
    m_pageView.setCheckWidth(width);
}

void QVTCheckPrintingSetup::setTopMargin(double margin)
{
    m_topMargin = margin;
    m_pageView.setTopMargin(margin);
}

void QVTCheckPrintingSetup::setLeftMargin(double margin)
{
    m_leftMargin = margin;
    m_pageView.setLeftMargin(margin);
}

void QVTCheckPrintingSetup::setDrawsGrid(bool draws)
{
    m_drawsGrid = draws;
    for (const CheckPtr &view : m_checkViews)
        view->setDrawsGrid(draws);
    mirvo::UserDefaults::standardUserDefaults().setBool(draws, kDrawsGridKey);
}

void QVTCheckPrintingSetup::addFieldOfType(int type)
{
    m_first->addFieldOfType(type);
    for (const CheckPtr &view : m_checkViews)
        if (view != m_first)
            view->setGraphics(m_first->graphics());
}

void QVTCheckPrintingSetup::setPrintInfo(const CheckPrintInfo &info)
{
    if (info == m_printInfo)
        return;
    m_printInfo = info;
    printInfoUpdated();
}

void QVTCheckPrintingSetup::setPaperSize(QSizeF size)
{
    CheckPrintInfo info = m_printInfo;
    info.paperSize = size;
    setPrintInfo(info);
}

void QVTCheckPrintingSetup::printInfoUpdated()
{
    m_pageView.setPrintInfo(m_printInfo);
    // The loop index is the slot on page 1, counted from 0, so the third check goes to slot 2.
    for (qsizetype i = 0; i < m_checkViews.size(); ++i)
        m_checkViews[i]->setFrame(m_pageView.checkRectForPageNumber(1, i));
}

// A cancelled dialog leaves the print settings alone, but the first check's present height and
// width are still applied to the page view.
void QVTCheckPrintingSetup::didEndPageLayout(bool accepted, const CheckPrintInfo &info)
{
    // OK re-places the checks in the slots of the sheet even when the
    // settings are the ones already held: out of the box the checks stand
    // 612 wide at the sheet's edge, not in its printable slots.
    if (accepted) {
        m_printInfo = info;
        printInfoUpdated();
    }
    // Both from the slot the first check now has: applying the height
    // stacks the checks again in the old width.
    const QSizeF slot = m_first->frame().size();
    setCheckHeight(slot.height());
    setCheckWidth(slot.width());
}

void QVTCheckPrintingSetup::applyCheckViewFrameLayoutInfo(const std::optional<QVariantMap> &layout)
{
    if (!layout)
        return;
    const QVariant printInfo = layout->value(QStringLiteral("printInfo"));
    // Print settings go before the frame, because taking new ones puts the checks back in the
    // sheet's slots. A missing value keeps the present settings.
    if (printInfo.metaType() == QMetaType::fromType<CheckPrintInfo>())
        setPrintInfo(printInfo.value<CheckPrintInfo>());
    const std::optional<QRectF> frame = QVTCheckText::rectFromString(layout->value(QStringLiteral("checkFrame")).toString());
    if (!frame)
        return;
    // The frame's origin serves as the margins: a frame at x 18, y 36, 576 wide and 252 high gives
    // left margin 18, top margin 36, height 252 and width 576.
    setTopMargin(frame->y());
    setCheckHeight(frame->height());
    setLeftMargin(frame->x());
    setCheckWidth(frame->width());
}

void QVTCheckPrintingSetup::applyGraphicsLayoutAttributes(const QVariantList &attributes)
{
    m_first->layoutGraphicsWithAttributes(attributes);
    for (const CheckPtr &view : m_checkViews)
        if (view != m_first)
            view->setGraphics(m_first->graphics());
}

// The map that storeLayout archives and the apply methods read back, so its keys must match
// theirs. Style, frame and fields come from the first check, which stands for the rest.
QVariantMap QVTCheckPrintingSetup::checkLayoutInfo() const
{
    return {{QStringLiteral("checkStyle"), m_first->checkStyle()},
            {QStringLiteral("checkFrame"), QVTCheckText::stringFromRect(m_first->frame())},
            {QStringLiteral("graphicsAttributes"), m_first->graphicsAttributes()},
            {QStringLiteral("printInfo"), QVariant::fromValue(m_printInfo)}};
}

// Without a layout the style is 0 and the checks keep the width, height, margins and print
// settings the setup holds. Without contents the list ends up empty.
void QVTCheckPrintingSetup::printChecks(const QList<QVariantMap> &contents, const std::optional<QVariantMap> &layout)
{
    m_checkViews.clear();
    syncPageView();
    const int style = layout ? layout->value(QStringLiteral("checkStyle"), 0).toInt() : 0;
    applyCheckViewFrameLayoutInfo(layout);
    const QVariantList graphics = layout ? layout->value(QStringLiteral("graphicsAttributes")).toList() : QVariantList();
    // Set up in a check's own size, so that fields a layout does not
    // place keep their default places on it; a voucher's sections are
    // one check high each.
    const double height = style == CheckLayout::Voucher ? CheckLayout::kCheckHeight : m_checkHeight;
    for (const QVariantMap &content : contents) {
        auto view = std::make_shared<CheckLayout>(QRectF(0, 0, m_checkWidth, height));
        view->setCheckStyle(style);
        // Each view lays out fields of its own instead of taking the first check's, since each is
        // filled with different content.
        view->layoutGraphicsWithAttributes(graphics);
        view->setSelectable(false);
        // From here on the first printed check is the setup's first check, so checkLayoutInfo
        // describes it.
        if (m_checkViews.isEmpty())
            m_first = view;
        m_checkViews.append(view);
        view->setContentInfo(content);
        syncPageView();
        // Sets the count back to the checks before this one, so that addCheck adds the new one:
        // for the third view it starts from 2.
        m_pageView.setChecks(m_checkViews.size() - 1, [this](qsizetype index, const QRectF &frame) {
            if (index < m_checkViews.size())
                m_checkViews[index]->setFrame(frame);
        });
        m_pageView.addCheck();
    }
    m_checkStyle = style;
    announce();
}

void QVTCheckPrintingSetup::deselectAllFields()
{
    for (const CheckPtr &view : m_checkViews)
        view->deselectAllGraphics();
}
