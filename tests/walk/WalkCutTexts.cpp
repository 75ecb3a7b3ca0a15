#include "WalkCutTexts.h"

#include "WalkHarness.h"

#include "QVTTransactionTableHeaderView.h"
#include "controls/QVTMElidingComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>

#include <cmath>
#include <functional>

namespace walk {

namespace {

// The widgets' protected style options, as their paint events fill them.
// (A pointer to a member named through a derived class may be called on
// any object of the base.)
struct PushButtonOption : QPushButton { using QPushButton::initStyleOption; };
struct CheckBoxOption : QCheckBox { using QCheckBox::initStyleOption; };
struct RadioButtonOption : QRadioButton { using QRadioButton::initStyleOption; };
struct ToolButtonOption : QToolButton { using QToolButton::initStyleOption; };
struct ComboBoxOption : QComboBox { using QComboBox::initStyleOption; };
struct GroupBoxOption : QGroupBox { using QGroupBox::initStyleOption; };
struct HeaderOption : QHeaderView
{
    static void fill(const QHeaderView *header, QStyleOptionHeader *option)
    {
        using Init = void (QHeaderView::*)(QStyleOptionHeader *) const;
        (header->*static_cast<Init>(&HeaderOption::initStyleOption))(option);
    }
    static void fillForIndex(const QHeaderView *header, QStyleOptionHeader *option, int logical)
    {
        (header->*&HeaderOption::initStyleOptionForIndex)(option, logical);
    }
};
struct TabBarSize : QTabBar { using QTabBar::tabSizeHint; };
struct LineEditOption : QLineEdit { using QLineEdit::initStyleOption; };

constexpr QChar kEllipsis(0x2026);

QString plainText(const QString &text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

QString widgetName(const QWidget *widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() || name.startsWith(QLatin1String("qt_")) ? QString::fromLatin1(widget->metaObject()->className())
                                                                    : QStringLiteral("#") + name;
}

// The whole of a text shortened with an ellipsis, when its tool tip holds it.
QString wholeOfShortened(const QString &shown, const QString &toolTip)
{
    const qsizetype at = shown.indexOf(kEllipsis);
    if (at < 0 || toolTip.isEmpty())
        return {};
    const QString head = shown.left(at);
    const QString tail = shown.mid(at + 1);
    for (const QString &line : plainText(toolTip).split(QLatin1Char('\n'))) {
        const QString whole = line.trimmed();
        if (whole != shown && whole.size() >= shown.size() && whole.startsWith(head) && whole.endsWith(tail))
            return whole;
    }
    return {};
}

bool holdsWhole(const QString &toolTip, const QString &whole)
{
    return !whole.trimmed().isEmpty() && plainText(toolTip).contains(whole.trimmed());
}

// The tool tip a person sees resting the pointer at `point` of `widget`.
QString toolTipAt(QWidget *widget, const QPoint &point)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

int shownWidth(const QFontMetrics &metrics, const QString &text, int flags = Qt::TextShowMnemonic)
{
    return metrics.size(flags, text).width();
}

class Measure
{
public:
    QList<CutText> found;
    int measured = 0;

    // A text the widget shows as given: cut when it needs more room than it
    // has, unless it is shortened with an ellipsis and its tool tip holds
    // the whole, which would not fit either.
    void shownText(const QString &widget, const QString &shown, const QString &toolTip, int room,
                   const std::function<int(const QString &)> &width)
    {
        ++measured;
        if (const QString whole = wholeOfShortened(shown, toolTip); !whole.isEmpty()) {
            if (const int needed = width(whole); needed <= room)
                found.append({widget, whole, needed, room, QStringLiteral("shortened though it fits whole")});
            return;
        }
        if (const int needed = width(shown); needed > room)
            found.append({widget, shown, needed, room, QStringLiteral("cut")});
    }

    // A whole text the widget draws shortened (or clipped) when it lacks room:
    // it passes only when it is shortened and the tool tip shows it whole.
    void drawnText(const QString &widget, const QString &whole, bool shortens, const QString &toolTip, int needed, int room)
    {
        ++measured;
        if (needed <= room)
            return;
        if (shortens && holdsWhole(toolTip, whole))
            return;
        found.append({widget, whole, needed, room,
                      shortens ? QStringLiteral("shortened without a tool tip holding it") : QStringLiteral("cut")});
    }

    void label(QLabel *label);
    void pushButton(QPushButton *button);
    template<typename Button, typename Option>
    void boxedButton(Button *button, QStyle::SubElement contents);
    void toolButton(QToolButton *button);
    void comboBox(QComboBox *combo);
    void comboPopup(QComboBox *combo);
    void groupBox(QGroupBox *box);
    void header(QHeaderView *header);
    void registerHeader(QVTTransactionTableHeaderView *header);
    void tabBar(QTabBar *bar);
    void cells(QAbstractItemView *view);
    void shownValue(QLineEdit *field);
};

// Where QLabel lays its text: the contents less the margin and the indent.
QRect labelRoom(const QLabel *label)
{
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth())
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

void Measure::label(QLabel *label)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty())
        return; // a picture
    const QRect room = labelRoom(label);
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    // The size the text takes laid out in the label's room (wrapped there
    // when the label wraps).
    const auto size = [&](const QString &shown) {
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(shown);
            if (label->wordWrap())
                document.setTextWidth(room.width());
            // Rounded: half a pixel of a laid-out line is no cut a person sees.
            const int width = qRound(label->wordWrap() ? document.idealWidth() : document.size().width());
            return QSize(width, qRound(document.size().height()));
        }
        const int flags = Qt::TextExpandTabs | (label->buddy() ? Qt::TextShowMnemonic : 0)
                          | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect bounds = label->wordWrap() ? QRect(0, 0, room.width(), 1 << 20) : QRect(0, 0, 1 << 20, 1 << 20);
        return label->fontMetrics().boundingRect(bounds, flags, shown).size();
    };
    const QString shown = rich ? plainText(text) : text;
    // A text too tall for its label is cut below.
    if (const QSize needed = size(text); needed.height() > room.height()) {
        ++measured;
        found.append({widgetName(label), shown, needed.height(), room.height(), QStringLiteral("cut below (heights)")});
        return;
    }
    shownText(widgetName(label), shown, label->toolTip(), room.width(),
              [&](const QString &each) { return size(rich && each == shown ? text : each).width(); });
}

void Measure::pushButton(QPushButton *button)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    (button->*&PushButtonOption::initStyleOption)(&option);
    QStyle *style = button->style();
    int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!option.icon.isNull())
        room -= option.iconSize.width() + 4;
    if (option.features & QStyleOptionButton::HasMenu)
        room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    shownText(widgetName(button), button->text(), button->toolTip(), room, [&](const QString &text) { return shownWidth(metrics, text); });
}

template<typename Button, typename Option>
void Measure::boxedButton(Button *button, QStyle::SubElement contents)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    (button->*&Option::initStyleOption)(&option);
    int room = button->style()->subElementRect(contents, &option, button).width();
    if (!option.icon.isNull())
        room -= option.iconSize.width() + 4;
    const QFontMetrics metrics = button->fontMetrics();
    shownText(widgetName(button), button->text(), button->toolTip(), room, [&](const QString &text) { return shownWidth(metrics, text); });
}

void Measure::toolButton(QToolButton *button)
{
    QStyleOptionToolButton option;
    (button->*&ToolButtonOption::initStyleOption)(&option);
    const bool textShown = option.toolButtonStyle == Qt::ToolButtonTextOnly
                           || (option.toolButtonStyle != Qt::ToolButtonIconOnly && !option.text.isEmpty())
                           || (option.icon.isNull() && option.arrowType == Qt::NoArrow);
    if (!textShown || option.text.isEmpty())
        return;
    QStyle *style = button->style();
    // The label's rectangle as the style draws it: the button part less its frame.
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    int room = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button).width() - 2 * frame;
    if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon && !option.icon.isNull())
        room -= option.iconSize.width() + 4;
    if ((option.features & QStyleOptionToolButton::HasMenu) && !(option.features & QStyleOptionToolButton::MenuButtonPopup))
        room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    shownText(widgetName(button), option.text, button->toolTip(), room, [&](const QString &text) { return shownWidth(metrics, text); });
}

// The room the style adds around a combo box's text: what QComboBox itself
// adds when it sizes its pop-up list to its items.
int comboMargins(QComboBox *combo, const QStyleOptionComboBox &option)
{
    constexpr int kWide = 1000;
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(kWide, 0), combo).width() - kWide;
}

void Measure::comboBox(QComboBox *combo)
{
    QStyleOptionComboBox option;
    (combo->*&ComboBoxOption::initStyleOption)(&option);
    // A box that cuts its title with an ellipsis says what it draws.
    if (auto *eliding = qobject_cast<QVTMElidingComboBox *>(combo))
        option.currentText = eliding->shownText();
    if (!combo->isEditable() && !option.currentText.isEmpty()) {
        // CE_ComboBoxLabel: the edit field, a pixel off each side, less the icon.
        int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
        const QFontMetrics metrics = combo->fontMetrics();
        shownText(widgetName(combo), option.currentText, combo->toolTip(), room,
                  [&](const QString &text) { return metrics.horizontalAdvance(text); });
    }
    comboPopup(combo);
}

void Measure::comboPopup(QComboBox *combo)
{
    if (combo->count() == 0 || !combo->isEnabled())
        return;
    QStyleOptionComboBox option;
    (combo->*&ComboBoxOption::initStyleOption)(&option);
    const int margins = comboMargins(combo, option);
    QAbstractItemView *view = combo->view();
    combo->showPopup();
    if (!waitFor([view] { return view->isVisible(); }, 1000))
        return;
    QApplication::processEvents();
    // QComboBox makes its list as wide as its widest item and the margins
    // of its own box: the list's window against that, less a scroll bar.
    int room = view->window()->width();
    if (QWidget *bar = view->verticalScrollBar(); bar && bar->isVisible())
        room -= bar->width();
    const bool shortens = view->textElideMode() != Qt::ElideNone;
    for (int row = 0; row < combo->count(); ++row) {
        const QModelIndex index = combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex());
        if (index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            continue;
        const QString text = combo->itemText(row);
        if (text.isEmpty())
            continue;
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>() : view->font());
        int needed = metrics.horizontalAdvance(text) + margins;
        if (!combo->itemIcon(row).isNull())
            needed += combo->iconSize().width() + 4;
        drawnText(widgetName(combo) + QStringLiteral(" pop-up item %1").arg(row), text, shortens,
                  index.data(Qt::ToolTipRole).toString(), needed, room);
    }
    combo->hidePopup();
    waitFor([view] { return !view->isVisible(); }, 1000);
}

void Measure::groupBox(QGroupBox *box)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    (box->*&GroupBoxOption::initStyleOption)(&option);
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title is drawn from where the style puts it to the box's edge.
    const int room = box->width() - qMax(0, title.left());
    const QFontMetrics metrics = box->fontMetrics();
    shownText(widgetName(box) + QStringLiteral(" title"), box->title(), box->toolTip(), room,
              [&](const QString &text) { return shownWidth(metrics, text); });
}

// A header section's text against the label rectangle of the style (its
// margins, the sort indicator of the sorted section, the icon), with the
// section's font, bold when the section is highlighted.
void Measure::header(QHeaderView *header)
{
    QAbstractItemModel *model = header->model();
    if (!model)
        return;
    const bool horizontal = header->orientation() == Qt::Horizontal;
    for (int logical = 0; logical < header->count(); ++logical) {
        const int size = header->sectionSize(logical);
        if (header->isSectionHidden(logical) || size <= 0)
            continue;
        QStyleOptionHeaderV2 option;
        HeaderOption::fill(header, &option);
        HeaderOption::fillForIndex(header, &option, logical);
        if (option.text.isEmpty())
            continue;
        option.rect = horizontal ? QRect(0, 0, size, header->height()) : QRect(0, 0, header->width(), size);
        QStyle *style = header->style();
        int room = style->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
        if (!option.icon.isNull())
            room -= style->pixelMetric(QStyle::PM_SmallIconSize, &option, header) + 2;
        const QVariant sectionFont = model->headerData(logical, header->orientation(), Qt::FontRole);
        QFont font = sectionFont.canConvert<QFont>() ? sectionFont.value<QFont>() : header->font();
        if (option.state & QStyle::State_On)
            font.setBold(true);
        const int needed = QFontMetrics(font).size(0, option.text).width();
        if (needed <= room) {
            ++measured;
            continue;
        }
        const int at = header->sectionViewportPosition(logical) + size / 2;
        const QPoint middle = horizontal ? QPoint(at, header->height() / 2) : QPoint(header->width() / 2, at);
        drawnText(widgetName(header->parentWidget() ? header->parentWidget() : header) + QStringLiteral(" header section %1").arg(logical),
                  option.text, option.textElideMode != Qt::ElideNone || header->textElideMode() != Qt::ElideNone,
                  toolTipAt(header->viewport(), middle), needed, room);
    }
}

// The register's header draws two rows of titles over its last section,
// each over the field it names, with the header section's style.
void Measure::registerHeader(QVTTransactionTableHeaderView *header)
{
    const QRectF frame = header->headerCellFrame();
    if (frame.isEmpty())
        return;
    QStyle *style = header->style();
    for (const QVTTransactionTableHeaderSegment &segment : header->headerCell().drawPlan(frame)) {
        if (segment.title.isEmpty())
            continue;
        QStyleOptionHeader option;
        HeaderOption::fill(header, &option);
        option.rect = segment.rect.toRect();
        option.text = segment.title;
        option.sortIndicator = segment.highlighted ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
        const int room = style->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
        // The sorted field's title is drawn bold.
        QFont font = header->font();
        font.setBold(segment.highlighted);
        const QFontMetrics metrics(font);
        const QString shown = header->shownTitle(segment);
        const QString toolTip = shown == segment.title ? QString() : toolTipAt(header->viewport(), segment.rect.center().toPoint());
        shownText(widgetName(header->parentWidget()) + QStringLiteral(" header field %1").arg(segment.field), shown, toolTip, room,
                  [&](const QString &text) { return metrics.horizontalAdvance(text); });
    }
}

void Measure::tabBar(QTabBar *bar)
{
    const bool horizontal = bar->shape() == QTabBar::RoundedNorth || bar->shape() == QTabBar::RoundedSouth
                            || bar->shape() == QTabBar::TriangularNorth || bar->shape() == QTabBar::TriangularSouth;
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (!bar->isTabVisible(tab) || bar->tabText(tab).isEmpty())
            continue;
        // The tab's size for its whole text, icon and buttons, as QTabBar computes it.
        const QSize wanted = (bar->*&TabBarSize::tabSizeHint)(tab);
        const QRect given = bar->tabRect(tab);
        drawnText(widgetName(bar->parentWidget() ? bar->parentWidget() : bar) + QStringLiteral(" tab %1").arg(tab), bar->tabText(tab),
                  bar->elideMode() != Qt::ElideNone, bar->tabToolTip(tab), horizontal ? wanted.width() : wanted.height(),
                  horizontal ? given.width() : given.height());
    }
}

// Whether any of the widget lies inside all of its parents (not scrolled
// or clipped away). Children covering it do not count: a scroll area's
// viewport covers all of it.
bool isShown(const QWidget *widget)
{
    QRect shown = widget->rect();
    for (const QWidget *child = widget; !child->isWindow(); child = child->parentWidget()) {
        shown.translate(child->pos());
        shown &= child->parentWidget()->rect();
        if (shown.isEmpty())
            return false;
    }
    return !shown.isEmpty();
}

// A value a field shows and nobody types into (a read-only field): its text
// against the field's text rectangle, as QLineEdit lays it: the style's
// contents less the text margins and the field's own two pixels a side.
void Measure::shownValue(QLineEdit *field)
{
    if (!field->isReadOnly() || field->text().isEmpty() || field->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame option;
    (field->*&LineEditOption::initStyleOption)(&option);
    constexpr int kFieldMargin = 2;
    const QMargins margins = field->textMargins();
    const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - margins.left()
                     - margins.right() - 2 * kFieldMargin;
    const QFontMetrics metrics = field->fontMetrics();
    shownText(widgetName(field), field->text(), field->toolTip(), room,
              [&](const QString &text) { return metrics.horizontalAdvance(text); });
}

// The cells a view's plain delegate draws: each shown cell's text, icon and
// margins (the delegate's own size for it) against the cell's rectangle.
// Views that paint their rows themselves say nothing through this.
void Measure::cells(QAbstractItemView *view)
{
    auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegate());
    QAbstractItemModel *model = view->model();
    if (!delegate || !model || qstrcmp(delegate->metaObject()->className(), "QStyledItemDelegate") != 0
        || qobject_cast<QHeaderView *>(view))
        return;
    const QRect shown = view->viewport()->rect();
    std::function<void(const QModelIndex &)> walkRows = [&](const QModelIndex &parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex first = model->index(row, 0, parent);
            const QRect rowRect = view->visualRect(first);
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QRect cell = view->visualRect(index);
                if (!cell.isValid() || !cell.intersects(shown) || view->indexWidget(index))
                    continue;
                const QString text = delegate->displayText(index.data(Qt::DisplayRole), view->locale());
                if (text.trimmed().isEmpty())
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.rect = cell;
                option.font = view->font();
                option.fontMetrics = view->fontMetrics();
                option.textElideMode = view->textElideMode();
                const int needed = delegate->sizeHint(option, index).width();
                drawnText(widgetName(view) + QStringLiteral(" row %1 column %2").arg(row).arg(column), text,
                          view->textElideMode() != Qt::ElideNone, index.data(Qt::ToolTipRole).toString(), needed, cell.width());
            }
            if (auto *tree = qobject_cast<QTreeView *>(view); tree && tree->isExpanded(first) && rowRect.top() < shown.bottom())
                walkRows(first);
        }
    };
    walkRows(view->rootIndex());
}

} // namespace

QString CutText::described() const
{
    return QStringLiteral("%1: “%2” %3 (needs %4 px, has %5)").arg(widget, text, why).arg(needed).arg(room);
}

QList<CutText> cutTexts(QWidget *window, int *measured)
{
    Measure measure;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // What a person sees of this window: shown, not scrolled or clipped away.
        if (widget->window() != window || !widget->isVisible() || !isShown(widget))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            measure.label(label);
        else if (auto *push = qobject_cast<QPushButton *>(widget))
            measure.pushButton(push);
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            measure.boxedButton<QCheckBox, CheckBoxOption>(check, QStyle::SE_CheckBoxContents);
        else if (auto *radio = qobject_cast<QRadioButton *>(widget))
            measure.boxedButton<QRadioButton, RadioButtonOption>(radio, QStyle::SE_RadioButtonContents);
        else if (auto *tool = qobject_cast<QToolButton *>(widget))
            measure.toolButton(tool);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            measure.comboBox(combo);
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            measure.groupBox(box);
        else if (auto *registerHeader = qobject_cast<QVTTransactionTableHeaderView *>(widget)) {
            measure.header(registerHeader);
            measure.registerHeader(registerHeader);
        } else if (auto *header = qobject_cast<QHeaderView *>(widget))
            measure.header(header);
        else if (auto *bar = qobject_cast<QTabBar *>(widget))
            measure.tabBar(bar);
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            measure.cells(view);
        else if (auto *field = qobject_cast<QLineEdit *>(widget))
            measure.shownValue(field);
    }
    if (measured)
        *measured = measure.measured;
    return measure.found;
}

} // namespace walk
