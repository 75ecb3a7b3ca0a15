/*
 * Runs the window in which an account's check layout is edited, and prints checks through the same
 * setup. m_setup holds the state: the toolbars write into it, its callbacks rebuild or redraw the
 * check views, and refreshControls copies its values back into the toolbars. A document keeps one
 * controller, made when first needed. printCheck opens the editor when the account has no stored
 * layout and otherwise lays out the selected line items and prints them. Saving runs
 * didFinishEditing, which must store the layout before the window hides.
 */
#include "QVTCheckPrintingWindowController.h"

#include "windows/QVTScreenFit.h"
#include "locale/TranslationKeys.h"

#include "QVTAddressBook.h"
#include "QVTCheckLayoutStore.h"
#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintOperation.h"
#include "QVTCheckRulerScrollView.h"
#include "QVTCheckView.h"
#include "QVTMultiplePageCheckView.h"

#include "AccountsDocument.h"
#include "QVTUserInteraction.h"

#include "base/QVTFLogging.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

namespace {

QString text(const char *english)
{
    return mirvo::translatedText("CheckPrinting", english);
}

// Gives the document's controller, making and registering one when make is set; without it the
// result can be null. The new window deletes itself on closing, whereas hiding it after a save
// keeps it for the next call.
QVTCheckPrintingWindowController *controllerOf(AccountsDocument *document, bool make)
{
    auto *controller = qobject_cast<QVTCheckPrintingWindowController *>(document->checkPrintingSetupController());
    if (!controller && make) {
        controller = new QVTCheckPrintingWindowController;
        controller->setAttribute(Qt::WA_DeleteOnClose);
        document->setCheckPrintingSetupController(controller);
    }
    return controller;
}

CheckPrintInfo printInfoFromPageLayout(const QPageLayout &layout)
{
    CheckPrintInfo info;
    // Sizes are in points, 72 to the inch, and the rectangle is already turned for landscape: A4
    // gives 595 by 842 upright and 842 by 595 on its side, with orientation 1.
    info.paperSize = layout.fullRectPoints().size();
    info.margins = layout.margins(QPageLayout::Point);
    info.orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    return info;
}

} // namespace

QVTCheckPrintingWindowController::QVTCheckPrintingWindowController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CheckViewManager"));
    m_pageView = new QVTMultiplePageCheckView(m_setup);
    m_scrollArea = new QVTCheckRulerScrollView(m_pageView, this);
    m_scrollArea->setObjectName(QStringLiteral("checkScrollView"));
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    setCentralWidget(m_scrollArea);
    // Needs the scroll area, whose scale the zoom box shows as soon as it is built.
    buildToolbar();
    // Set once the page view and the toolbars exist, since rebuildCheckViews uses both.
    m_setup.checkViewsChanged = [this] { rebuildCheckViews(); };
    m_setup.beep = [] { QVTUserInteraction::current().beep(); };
    // The setup knows layouts, not widgets, so the view that shows the changed layout is looked up
    // here.
    m_setup.redrawCheckView = [this](CheckLayout *layout) {
        for (QVTCheckView *view : checkViews())
            if (view->layout() == layout)
                view->update();
    };
    rebuildCheckViews();
}

QVTCheckPrintingWindowController::~QVTCheckPrintingWindowController()
{
    // Both callbacks capture this window. They are cleared first, so that a late change to the
    // setup cannot reach widgets that are being destroyed. The beep callback captures nothing and
    // can stay.
    m_setup.checkViewsChanged = nullptr;
    m_setup.redrawCheckView = nullptr;
}

QList<QVTCheckView *> QVTCheckPrintingWindowController::checkViews() const
{
    // Asked of the page view at each call, so there is no separate list to keep in step when views
    // are rebuilt.
    return m_pageView->findChildren<QVTCheckView *>(QString(), Qt::FindDirectChildrenOnly);
}

void QVTCheckPrintingWindowController::buildToolbar()
{
    // Two rows, so that a window no wider than a check shows every command:
    // the style, the fields and the page on top, the check's size below.
    QToolBar *bar = addToolBar(text("Check Printing"));
    bar->setObjectName(QStringLiteral("checkPrintingToolbar"));
    bar->setMovable(false);
    m_style = new QComboBox(bar);
    m_style->setObjectName(QStringLiteral("checkStyle"));
    // The position in this list is the style number handed to setCheckStyle, and refreshControls
    // sets it back the same way, so the order must match the setup's numbering.
    m_style->addItems({text("Standard"), text("Wallet"), text("Voucher"), text("Custom")});
    bar->addWidget(m_style);
    // Connected after addItems, which makes the first entry current; the other way round, building
    // the toolbar would already set a style.
    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing)
            setCheckStyle(index);
    });
    // Takes a member function or a lambda as the slot. The name becomes the action's object name,
    // and a null icon leaves the action with its text alone.
    const auto command = [this, bar](const char *name, const char *label, const char *icon, auto slot) {
        QAction *action = bar->addAction(text(label), this, slot);
        action->setObjectName(QLatin1String(name));
        if (icon)
            action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        return action;
    };
    command("addPayeeAddress", "Add Payee Address", nullptr, [this] { addFieldOfType(0); });
    command("showFontPanel", "Fonts…", nullptr, &QVTCheckPrintingWindowController::showFontPanel);
    command("showColorPanel", "Colors…", nullptr, &QVTCheckPrintingWindowController::showColorPanel);
    bar->addSeparator();
    command("runPageLayout", "Page Setup…", nullptr, &QVTCheckPrintingWindowController::runPageLayout);
    command("printDocument", "Print…", nullptr, &QVTCheckPrintingWindowController::printDocument);
    command("save", "Save", nullptr, &QVTCheckPrintingWindowController::save);

    addToolBarBreak();
    QToolBar *sizes = addToolBar(text("Check Size"));
    sizes->setObjectName(QStringLiteral("checkSizeToolbar"));
    sizes->setMovable(false);
    // Builds a labelled box bound to one setter of the setup, so the four sizes share the same
    // handling.
    const auto spin = [this, sizes](const char *name, const char *label, void (QVTCheckPrintingSetup::*set)(double)) {
        sizes->addWidget(new QLabel(text(label), sizes));
        auto *box = new QDoubleSpinBox(sizes);
        box->setObjectName(QLatin1String(name));
        box->setRange(0, 5000);
        box->setDecimals(1);
        sizes->addWidget(box);
        // The box rounds to one decimal: a setup value of 202.46 shows as 202.5. The test of
        // m_refreshing keeps that rounded value from being written back when the controls are
        // merely brought up to date.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, set](double value) {
            if (m_refreshing)
                return;
            (m_setup.*set)(value);
            m_pageView->updateFrame();
        });
        return box;
    };
    m_height = spin("checkHeight", "Height", &QVTCheckPrintingSetup::setCheckHeight);
    m_width = spin("checkWidth", "Width", &QVTCheckPrintingSetup::setCheckWidth);
    m_top = spin("topMargin", "Top", &QVTCheckPrintingSetup::setTopMargin);
    m_left = spin("leftMargin", "Left", &QVTCheckPrintingSetup::setLeftMargin);
    m_grid = new QCheckBox(text("Grid"), sizes);
    m_grid->setObjectName(QStringLiteral("drawsGrid"));
    sizes->addWidget(m_grid);
    connect(m_grid, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_setup.setDrawsGrid(on);
    });
    sizes->addSeparator();
    buildZoomControls(sizes);
}

void QVTCheckPrintingWindowController::buildZoomControls(QToolBar *bar)
{
    // The factor is the inverse of the one for zooming in, so a step out and a step in cancel: 100
    // % goes to 80 % and back.
    QAction *zoomOut = bar->addAction(QIcon::fromTheme(QStringLiteral("zoom-out")), text("Zoom Out"), this,
                                      [this] { zoomBy(1 / 1.25); });
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("checkZoom"));
    m_zoom->setEditable(true);
    // Typed values such as 110 take effect without being added to the list of fixed steps.
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    for (int percent : {50, 75, 100, 125, 150, 200, 400})
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    bar->addWidget(m_zoom);
    // activated fires for a choice by the user, not for changes made in code, so no guard is
    // needed here.
    connect(m_zoom, &QComboBox::activated, this, [this](int index) { setZoom(m_zoom->itemData(index).toDouble()); });
    // "125 %" loses its sign and its space, becomes 125 and sets a scale of 1.25. The number is
    // read in the user's locale, so a decimal comma works where it is the custom. Zero, negative
    // numbers and other text are dropped, and the field shows the current zoom again.
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString typed = m_zoom->lineEdit()->text();
        typed.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = QLocale().toDouble(typed.trimmed(), &ok);
        if (ok && percent > 0)
            setZoom(percent / 100);
        else
            showZoom();
    });
    QAction *zoomIn = bar->addAction(QIcon::fromTheme(QStringLiteral("zoom-in")), text("Zoom In"), this,
                                     [this] { zoomBy(1.25); });
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction *actual = new QAction(text("Actual Size"), this);
    actual->setObjectName(QStringLiteral("actualSize"));
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(actual, &QAction::triggered, this, [this] { setZoom(1); });
    // This action has no button in the toolbar; adding it to the window is what makes its shortcut
    // work.
    addAction(actual);
    // The scroll view can also change its scale by itself, and the box has to follow.
    connect(m_scrollArea, &QVTCheckRulerScrollView::scaleFactorChanged, this, [this] { showZoom(); });
    showZoom();
}

void QVTCheckPrintingWindowController::setZoom(double scale)
{
    m_scrollArea->setScaleFactor(scale);
    // Shows the scale read back from the scroll view, not the one asked for, so the field tells
    // what is really in use even when no signal came.
    showZoom();
}

void QVTCheckPrintingWindowController::zoomBy(double factor)
{
    setZoom(m_scrollArea->scaleFactor() * factor);
}

void QVTCheckPrintingWindowController::showZoom()
{
    // Rounded for display only: one step in from 125 % gives a scale of 1.5625, shown as 156 %,
    // and the next step starts from the exact value.
    m_zoom->lineEdit()->setText(QStringLiteral("%1 %").arg(std::lround(m_scrollArea->scaleFactor() * 100)));
}

double QVTCheckPrintingWindowController::zoom() const
{
    return m_scrollArea->scaleFactor();
}

// Sizes and places the window before it shows. The screen may be null, in which case the primary
// one is used; with no screen at all the window is left as it is. The widget in over is remembered
// for the second fit as well.
void QVTCheckPrintingWindowController::placeInsideScreen(QScreen *screen, const QWidget *over)
{
    m_over = over;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // As wide as a sheet with its rulers and scroll bars, and as high as a
    // sheet, when the screen has room; never larger than its free area.
    ensurePolished();
    // The two toolbars lie one below the other, so the wider of them sets the least width, and not
    // their sum.
    const QSize toolbars(std::max(findChild<QToolBar *>(QStringLiteral("checkPrintingToolbar"))->sizeHint().width(),
                                  findChild<QToolBar *>(QStringLiteral("checkSizeToolbar"))->sizeHint().width()),
                         0);
    // What the scroll view needs beside the page: the ruler, the frame on both sides, the vertical
    // scroll bar and 4 pixels to spare.
    const int chrome = QVTCheckRulerScrollView::kRulerThickness + 2 * m_scrollArea->frameWidth()
        + m_scrollArea->verticalScrollBar()->sizeHint().width() + 4;
    // 900 is the height wished for; fitInside gets the free area along with it.
    QSize wanted(std::max(toolbars.width(), m_pageView->width() + chrome), 900);
    fitInside(area, wanted);
    // The frame the window manager adds is known only once the window
    // shows: fit again then with the real frame.
    QTimer::singleShot(0, this, [this, screen = QPointer<QScreen>(screen)] {
        // By now the screen may have been unplugged or the window hidden again. frameGeometry
        // counts the window manager's border, which size() leaves out.
        if (screen && isVisible() && !screen->availableGeometry().contains(frameGeometry()))
            fitInside(screen->availableGeometry(), size());
    });
}

void QVTCheckPrintingWindowController::fitInside(const QRect &area, QSize wanted)
{
    QVTScreenFit::fitInside(this, area, wanted, m_over);
}

void QVTCheckPrintingWindowController::rebuildCheckViews()
{
    // Deleted at once and not with deleteLater: old views still waiting to go would be children of
    // the page view and turn up in checkViews beside the new ones.
    for (QVTCheckView *view : checkViews())
        delete view;
    for (const auto &layout : m_setup.checkViews()) {
        auto *view = new QVTCheckView(layout, m_pageView);
        // A child added to a parent that is already visible stays hidden until it is shown.
        view->show();
    }
    // Comes after the loop, when the page view has its new set of children.
    m_pageView->updateFrame();
    refreshControls();
}

void QVTCheckPrintingWindowController::refreshControls()
{
    // Setting a control fires the same signal as the user's hand. Without the flag, the first
    // value set here would be written back into the setup while the other controls still show old
    // ones.
    m_refreshing = true;
    m_style->setCurrentIndex(m_setup.checkStyle());
    m_height->setValue(m_setup.checkHeight());
    m_width->setValue(m_setup.checkWidth());
    m_top->setValue(m_setup.topMargin());
    m_left->setValue(m_setup.leftMargin());
    m_grid->setChecked(m_setup.drawsGrid());
    m_refreshing = false;
}

void QVTCheckPrintingWindowController::setCheckStyle(int style)
{
    m_setup.setCheckStyle(style);
    m_pageView->updateFrame();
    // Reads back what the setup holds after the change of style, so the size boxes and the style
    // list agree with it.
    refreshControls();
}

void QVTCheckPrintingWindowController::addFieldOfType(int type)
{
    m_setup.addFieldOfType(type);
    for (QVTCheckView *view : checkViews())
        view->update();
}

void QVTCheckPrintingWindowController::didEndPageLayout(bool accepted, const CheckPrintInfo &info)
{
    // A cancelled dialog is passed on too; the setup is told by the flag whether to take the new
    // values.
    m_setup.didEndPageLayout(accepted, info);
    m_pageView->updateFrame();
    refreshControls();
}

void QVTCheckPrintingWindowController::runPageLayout()
{
    // open() returns while the dialog is still up, so the printer cannot be a local variable. It
    // is freed in the handler below.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(m_setup.printInfo().pageLayout());
    auto *sheet = new QPageSetupDialog(printer, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for OK as well as for Cancel, so the printer is freed either way, and only
    // after its layout has been read.
    connect(sheet, &QDialog::finished, this, [this, printer](int result) {
        didEndPageLayout(result == QDialog::Accepted, printInfoFromPageLayout(printer->pageLayout()));
        delete printer;
    });
    sheet->open();
}

void QVTCheckPrintingWindowController::showFontPanel()
{
    CheckLayout *first = m_setup.firstCheckView();
    // Without a font from the selection, the panel starts with Helvetica 12.
    auto *panel = new QFontDialog(first->selectedFont().value_or(QFont(QStringLiteral("Helvetica"), 12)), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The first check is asked for again and not captured, because the checks may have been
    // rebuilt while the panel was open.
    connect(panel, &QFontDialog::fontSelected, this, [this](const QFont &font) { m_setup.firstCheckView()->changeFont(font); });
    panel->open();
}

void QVTCheckPrintingWindowController::showColorPanel()
{
    auto *panel = new QColorDialog(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QColorDialog::colorSelected, this,
            [this](const QColor &color) { m_setup.firstCheckView()->changeColor(color); });
    panel->open();
}

void QVTCheckPrintingWindowController::printDocument()
{
    // Done before printing, so that no field is drawn as selected on paper.
    m_setup.deselectAllFields();
    QVTCheckPrintOperation operation(m_setup);
    // The operation is local and refers to m_setup, so the run has to be finished with it when
    // this call returns.
    QVTUserInteraction::current().runPrintOperation(operation, this);
}

void QVTCheckPrintingWindowController::save()
{
    // A layout that could not be stored keeps the window and its edits.
    if (didFinishEditing && !didFinishEditing(this))
        return;
    // Hidden, not closed: closing would delete the controller, while this way the document can
    // show the same window again.
    hide();
}

void QVTCheckPrintingWindowController::installInDocuments()
{
    // The order counts: first the handler that prints, then the one that opens the editor.
    AccountsDocument::setCheckPrintingHandlers({&QVTCheckPrintingWindowController::printCheck,
                                                &QVTCheckPrintingWindowController::showCheckPrintingSetupWindow});
}

void QVTCheckPrintingWindowController::showCheckPrintingSetupWindow(AccountsDocument *document)
{
    QVTCheckPrintingWindowController *controller = controllerOf(document, true);
    QVTPrimaryAccount *account = document->selectedAccount();
    controller->setSelectedAccount(account);
    // The document may be closed while the window is open. The guarded pointer then turns null,
    // and the handler lets the window go without storing.
    QPointer<AccountsDocument> owner(document);
    controller->didFinishEditing = [owner](QVTCheckPrintingWindowController *finished) {
        QVTPrimaryAccount *edited = finished->selectedAccount();
        if (!owner || !edited)
            return true;
        // Saved at once: the window goes only once the document holds the
        // layout. A layout that cannot be written is taken back out of the
        // document (the window keeps it), so that no later save meets it
        // again; in a document open to be read, the save asks first.
        mirvo::Error error;
        QVTAccountsPackage *package = edited->accountsPackage();
        mirvo::ManagedObjectContext *context = edited->managedObjectContext();
        mirvo::UndoManager *undo = context ? context->undoManager() : nullptr;
        if (undo)
            undo->beginUndoGrouping();
        // The document is saved only if the layout went into the account; an account without a
        // package has nothing to save and counts as stored.
        bool stored = QVTCheckLayoutStore::storeLayout(edited, finished->setup().checkLayoutInfo(), &error)
            && (!package || package->save(&error));
        // The group opened above is closed on both paths: kept as one undo step on success, rolled
        // back on failure.
        if (undo && stored)
            undo->endUndoGrouping();
        else if (undo)
            undo->revertOpenGroup();
        if (!stored) {
            QVTUserInteraction::current().presentError(error, finished);
            return false;
        }
        // Without an account, a further save passes the test at the top and stores nothing twice.
        finished->setSelectedAccount(nullptr);
        return true;
    };
    controller->setWindowTitle(QVTCheckLayoutStore::windowTitle(account));
    // The editor's checks show the user's own name and address as they will print.
    QVTCheckLayoutStore::prepareSetupForAccount(controller->m_setup, account, QVTAddressBook::userAddressBook());
    // The setup was refilled for this account, so the frame and the controls have to catch up
    // before the window shows.
    controller->m_pageView->updateFrame();
    controller->refreshControls();
    // A window that is already open keeps the place and size the user gave it.
    if (!controller->isVisible()) {
        QWidget *owner = document->windowForSheet();
        controller->placeInsideScreen(owner ? owner->screen() : nullptr, owner ? owner->window() : nullptr);
    }
    controller->show();
    controller->raise();
    controller->activateWindow();
}

void QVTCheckPrintingWindowController::printCheck(AccountsDocument *document)
{
    QVTPrimaryAccount *account = document->selectedAccount();
    // Printing needs a layout, so an account without one gets the editor and nothing is printed
    // yet.
    if (!QVTCheckLayoutStore::hasStoredLayout(account)) {
        showCheckPrintingSetupWindow(document);
        return;
    }
    printChecksForTransactions(document, document->selectedLineItems(), QVTCheckLayoutStore::storedLayout(account));
}

void QVTCheckPrintingWindowController::printChecksForTransactions(AccountsDocument *document,
                                                                  const QList<QVTLineItem *> &lineItems,
                                                                  const std::optional<QVariantMap> &layout)
{
    QVTCheckPrintingWindowController *controller = controllerOf(document, true);
    // Fills the setup with the checks for these line items in place of what the editor would show.
    QVTCheckPrintJob::layOut(controller->m_setup, lineItems, layout, QVTAddressBook::userAddressBook());
    {
        // The inner block ends the operation, which refers to the controller's setup, before the
        // controller is closed below.
        QVTCheckPrintOperation operation(controller->m_setup);
        QVTUserInteraction::current().runPrintOperation(operation, document->windowForSheet());
    }
    // The document lets go first, because closing deletes the controller; the next request then
    // makes a new one.
    document->setCheckPrintingSetupController(nullptr);
    controller->close();
}
