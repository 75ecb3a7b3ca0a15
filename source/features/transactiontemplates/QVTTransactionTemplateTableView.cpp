/*
 * Shows a list of templates as painted rows under a header, with a single real editor widget moved
 * over the row being edited. The body widget passes painting, clicks and keys to the table, which
 * asks m_rows for a new selection and then reloads from whatever m_rows holds. A reload measures
 * the rows into m_rowTops, places the editor, brings the header in line and repaints. Row
 * rectangles, hit tests and painting all work from m_rowTops, so a change to the list, the
 * selection or the editor's height needs a reload before they are right again. Preference changes
 * and the editor's relayout signal end in the same reload.
 */
#include "QVTTransactionTemplateTableView.h"

#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateListController.h"
#include "QVTTransactionTemplateTableHeaderView.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"

#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scrolled content: paints its rows and hands clicks to the table.
class QVTTransactionTemplateTableBody : public QWidget
{
public:
    explicit QVTTransactionTemplateTableBody(QVTTransactionTemplateTableView *table) : m_table(table)
    {
        setObjectName(QStringLiteral("transactionTemplateRows"));
        // Qt does not clear the background of an opaque widget, so paintEvent has to fill the
        // whole exposed area itself; without the white fill, old pixels would stay below the last
        // row.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Tab reaches the list, and its keys choose a row.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        m_table->paintRows(painter, QRectF(event->rect()));
        // Where the keys are: a frame around the part of the list in view.
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(visibleRegion().boundingRect()).adjusted(1, 1, -1, -1));
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Below the last row rowAt gives -1: a plain click there clears the selection, a Control
        // click leaves it as it is.
        const qsizetype row = m_table->rowAt(event->position().y());
        m_table->clickRow(row, event->modifiers().testFlag(Qt::ControlModifier));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keypad arrows and the keypad's Enter carry KeypadModifier; with it masked out they pass
        // the NoModifier tests like the main keys.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && m_table->chooseRowByKey(event->key()))
            return;
        // Return on the chosen row goes into its editor.
        if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && m_table->focusEditor())
            return;
        if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
            && m_table->deleteKeyPressed) {
            m_table->deleteKeyPressed();
            return;
        }
        // The base class ignores the event, so a key not used here goes on to the parent widgets.
        QWidget::keyPressEvent(event);
    }

private:
    // Not owned: the body itself belongs to the table, through the scroll area.
    QVTTransactionTemplateTableView *m_table;
};

} // namespace

QVTTransactionTemplateTableView::QVTTransactionTemplateTableView(QVTTransactionTemplateTableRows &rows, QWidget *parent)
    : QWidget(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("transactionTemplateTable"));
    m_header = new QVTTransactionTemplateTableHeaderView(
        [](int field) { return QVTTransactionTemplateTableRows::shouldClickHeaderField(field); },
        [this](int field) {
            if (m_rows.clickHeaderField(field))
                reloadData();
        },
        this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always present bar keeps the viewport's width steady, which the header row's right margin
    // below relies on.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes to the rows, which scroll themselves to the chosen one.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The body takes the viewport's width and at least the minimum height that reloadRows sets,
    // which gives the scroll range. A short list still fills the viewport, so clicks below the
    // rows reach the body.
    m_scroll->setWidgetResizable(true);
    // Created without a parent because setWidget hands its ownership to the scroll area.
    m_body = new QVTTransactionTemplateTableBody(this);
    m_scroll->setWidget(m_body);
    // Scrolling moves the painted focus frame with the rows: drawn anew.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_body, [this] {
        if (m_body->hasFocus())
            m_body->update();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header spans the rows' width only, so its fields stay over theirs.
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, m_scroll->verticalScrollBar()->sizeHint().width(), 0);
    headerRow->addWidget(m_header);
    layout->addLayout(headerRow);
    layout->addWidget(m_scroll);

    m_editor = new QVTTransactionTemplateEditorController(m_body);
    // The editor reaches 1 point above the row it covers.
    m_editor->view()->layoutHelper().setOffset(QPointF(0, 1));
    // The signal's argument arrives as animateEditor, so the editor decides whether its change of
    // height is animated.
    connect(m_editor, &QVTTransactionTemplateEditorController::needsRelayout, this, &QVTTransactionTemplateTableView::reloadRows);
    m_rows.editorHasUnsavedEdits = [this] { return m_editor->hasUnsavedEdits(); };
    m_rows.commitEditorEdits = [this] { m_editor->commitEditingAskingUser(); };
    m_rows.discardEditorEdits = [this] { m_editor->revert(); };
    // m_package is read when a commit happens, so it may be set after construction; while it is
    // null nothing is saved here.
    m_editor->session().didCommit = [this](QVTTransactionTemplate *) {
        mirvo::Error error;
        // The template is committed either way; a failed save is told, not hidden.
        if (m_package && !m_package->save(&error))
            QMessageBox::warning(this, tr("The document could not be saved."), error.localizedDescription());
    };
    m_cell.backgroundColorForCategoryName = [this](const QString &name) { return categoryBackground(name); };
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    for (const char *key : {"RegisterImageColumnHidden", "drawCategoryBackgroundColors"})
        m_defaultsObservers.push_back(
            defaults.observeKey(QString::fromLatin1(key), [this](const QString &, const QVariant &) { preferencesChanged(); }));
    // Also does the first reload, so it must come after the header, scroll area, body and editor
    // exist.
    preferencesChanged();
}

void QVTTransactionTemplateTableView::preferencesChanged()
{
    // Only the picture setting is read here. The category tint is looked up while rows are
    // painted, and the reload this call ends in repaints them, so one handler serves both observed
    // keys.
    setShowTransactionIcons(!mirvo::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("RegisterImageColumnHidden")));
}

QVTTransactionTemplateTableView::~QVTTransactionTemplateTableView()
{
    m_defaultsObservers.clear();
    m_rows.editorHasUnsavedEdits = nullptr;
    m_rows.commitEditorEdits = nullptr;
    m_rows.discardEditorEdits = nullptr;
    // Going away: nothing to re-place, and fields losing focus edit nothing.
    disconnect(m_editor, nullptr, this, nullptr);
    m_editor->blockSignals(true);
    // The search goes through nested children too. The blocking has to come before the template is
    // taken away, since clearing the fields could otherwise set off their handlers.
    const QList<QWidget *> controls = m_editor->view()->findChildren<QWidget *>();
    for (QWidget *control : controls)
        control->blockSignals(true);
    m_editor->setTransactionTemplate(nullptr);
}

double QVTTransactionTemplateTableView::rowHeight(qsizetype row) const
{
    // With no editing row the optional is empty and equals no row number, so every row gets the
    // default height.
    if (m_rows.editingRow() == row) {
        const QVTTransactionTemplateEditorLayoutHelper &helper = m_editor->view()->layoutHelper();
        // The offset is the part of the editor that reaches above its row: an editor 61 high with
        // offset 1 makes a row of 60.
        return std::round(helper.editorHeight() - helper.offset().y());
    }
    return QVTTransactionTemplateEditorLayoutHelper::defaultEditorHeight();
}

QRectF QVTTransactionTemplateTableView::rowRect(qsizetype row) const
{
    // m_rowTops holds one entry more than there are rows. With tops 0, 40, 80, row 1 starts at 40
    // and is 40 high, while row 2 has no bottom and gives an empty rectangle.
    if (row < 0 || row + 1 >= m_rowTops.size())
        return {};
    return QRectF(0, m_rowTops.at(row), m_body->width(), m_rowTops.at(row + 1) - m_rowTops.at(row));
}

qsizetype QVTTransactionTemplateTableView::rowAt(double y) const
{
    if (m_rowTops.size() < 2 || y < 0 || y >= m_rowTops.last())
        return -1;
    // The first top greater than y belongs to the next row, so one less is the row hit. With tops
    // 0, 40, 80, y = 39.5 gives row 0 and y = 40 gives row 1; y = 80 was already turned away
    // above.
    return qsizetype(std::upper_bound(m_rowTops.begin(), m_rowTops.end(), y) - m_rowTops.begin()) - 1;
}

void QVTTransactionTemplateTableView::clickRow(qsizetype row, bool toggle)
{
    QList<qsizetype> wanted;
    if (toggle) {
        wanted = m_rows.selectedRows();
        if (wanted.contains(row))
            wanted.removeAll(row);
        else if (row >= 0)
            wanted.append(row);
    } else if (row >= 0) {
        wanted = {row};
    }
    // An unchanged selection asks for nothing, so clicking the one selected row again leaves its
    // editor alone.
    if (wanted == m_rows.selectedRows())
        return;
    m_rows.requestSelectedRows(wanted);
    // The reload reads the selection back from m_rows, so the table shows what m_rows settled on,
    // not necessarily what was wanted.
    reloadData();
}

bool QVTTransactionTemplateTableView::chooseRowByKey(int key)
{
    const qsizetype count = m_rows.arrangedTemplates().size();
    if (count == 0)
        return false;
    const QList<qsizetype> &selected = m_rows.selectedRows();
    // With several rows selected, upward keys start from the topmost and downward keys from the
    // lowest: from rows 3 and 5, Up chooses 2 and Down chooses 6.
    const qsizetype first = selected.isEmpty() ? -1 : *std::min_element(selected.begin(), selected.end());
    const qsizetype last = selected.isEmpty() ? -1 : *std::max_element(selected.begin(), selected.end());
    // A page is one row less than fits, so one row stays in view as context, but at least 1. A
    // viewport of 400 with rows of 40 moves by 9.
    const qsizetype page = std::max<qsizetype>(
        1, qsizetype(m_scroll->viewport()->height() / QVTTransactionTemplateEditorLayoutHelper::defaultEditorHeight()) - 1);
    qsizetype row = 0;
    switch (key) {
    case Qt::Key_Up:
        row = first < 0 ? count - 1 : first - 1;
        break;
    case Qt::Key_Down:
        // With nothing selected last is -1, so Down begins at row 0.
        row = last + 1;
        break;
    case Qt::Key_PageUp:
        row = first < 0 ? 0 : first - page;
        break;
    case Qt::Key_PageDown:
        row = last < 0 ? 0 : last + page;
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = count - 1;
        break;
    default:
        return false;
    }
    // Steps past either end stop at the first or last row. The key counts as handled even when the
    // selection stays the same.
    clickRow(std::clamp<qsizetype>(row, 0, count - 1), false);
    return true;
}

bool QVTTransactionTemplateTableView::focusEditor()
{
    QVTTransactionTemplateEditorView *view = m_editor->view();
    // Tests whether there is an editing row, not its number, so row 0 counts. isHidden is false
    // for a shown editor even while its window is not yet on screen.
    if (!m_rows.editingRow() || view->isHidden())
        return false;
    view->focusFirstField();
    return true;
}

bool QVTTransactionTemplateTableView::selectTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
{
    if (!m_rows.selectTemplate(transactionTemplate))
        return false;
    reloadData();
    return true;
}

void QVTTransactionTemplateTableView::reloadRows(bool animateEditor)
{
    const qsizetype count = m_rows.arrangedTemplates().size();
    // The extra entry takes the bottom of the last row; an empty list keeps the single entry 0,
    // which rowAt treats as no rows.
    m_rowTops.resize(count + 1);
    double top = 0;
    for (qsizetype row = 0; row < count; ++row) {
        m_rowTops[row] = top;
        top += rowHeight(row);
    }
    m_rowTops[count] = top;
    m_body->setMinimumHeight(int(top));
    // Comes after the tops and the body's height, because the editor's rectangle and the scrolling
    // to it are worked out from them.
    placeEditor(animateEditor);
    updateHeader();
    m_body->update();
}

void QVTTransactionTemplateTableView::placeEditor(bool animated)
{
    const std::optional<qsizetype> row = m_rows.editingRow();
    QVTTransactionTemplateEditorView *view = m_editor->view();
    if (!row) {
        // Letting go of the template as well as hiding keeps the editor from holding a copy of a
        // row that is no longer edited.
        m_editor->setTransactionTemplate(nullptr);
        view->hide();
        return;
    }
    m_editor->setTransactionTemplate(m_rows.arrangedTemplates().at(*row));
    QRectF rect = QVTTransactionTemplateTableRows::editorRectForRowRect(rowRect(*row), view->layoutHelper().offset().y());
    rect.setWidth(m_scroll->viewport()->width());
    // Animated only while it stays over the same row.
    view->resizeFrame(rect.toAlignedRect(), animated && view->isVisible());
    view->show();
    view->raise();
    // The margin of half the height around the centre brings the whole editor into view: a top of
    // 100 and height of 60 asks for 130 with 30 either side. Each reload with an editing row
    // scrolls this way.
    m_scroll->ensureVisible(0, int(rect.center().y()), 0, int(rect.height() / 2));
}

void QVTTransactionTemplateTableView::updateHeader()
{
    // The header's fields line up with the editor's, at offset zero.
    auto helper = std::make_shared<QVTTransactionTemplateEditorLayoutHelper>(m_editor->view()->layoutHelper());
    helper->setOffset(QPointF());
    helper->setEditorWidth(m_header->width());
    QVTTransactionTemplateTableHeaderViewCell &cell = m_header->headerCell();
    cell.setLayoutHelper(std::move(helper));
    cell.setSortField(m_rows.isSorted() ? m_rows.sortField() : 0);
    cell.setSortAscending(m_rows.sortAscending());
    m_header->update();
}

void QVTTransactionTemplateTableView::paintRows(QPainter &painter, const QRectF &exposed)
{
    const QList<QVTTransactionTemplate *> &arranged = m_rows.arrangedTemplates();
    const std::optional<qsizetype> editing = m_rows.editingRow();
    // rowAt gives -1 when the exposed top lies on no row; painting then starts from row 0.
    const qsizetype first = std::max<qsizetype>(0, rowAt(exposed.top()));
    for (qsizetype row = first; row < arranged.size(); ++row) {
        const QRectF frame = rowRect(row);
        // Tops only grow down the list, so no later row can meet the exposed area.
        if (frame.top() > exposed.bottom())
            break;
        if (row == editing)
            continue;  // under the editor
        const QVTTransactionTemplate &t = *arranged.at(row);
        // Made anew for each row, as the currency comes from the template.
        const QVTFNumberFormatter formatter = QVTTransactionTemplateDisplay::currencyNumberFormatter(t);
        m_cell.paint(painter, frame, t, &formatter, m_rows.selectedRows().contains(row));
    }
}

void QVTTransactionTemplateTableView::setShowTransactionIcons(bool show)
{
    // The painted rows and the editor have separate layout helpers; both must change together or
    // the editor's fields would not line up with the rows. The header follows in the reload, which
    // copies the editor's helper.
    m_cell.layoutHelper().setShowTransactionIcons(show);
    m_editor->view()->layoutHelper().setShowTransactionIcons(show);
    m_editor->view()->relayout();
    reloadData();
}

QColor QVTTransactionTemplateTableView::categoryBackground(const QString &categoryName) const
{
    // An invalid colour stands for no tint: without a package, a category name or the preference,
    // and likewise when the name matches no category.
    if (!m_package || categoryName.isEmpty()
        || !mirvo::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("drawCategoryBackgroundColors")))
        return {};
    const QVTCategory *category = m_package->categoryForFullName(categoryName);
    return category ? category->color() : QColor();
}
