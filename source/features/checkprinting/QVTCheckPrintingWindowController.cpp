#include "QVTCheckPrintingWindowController.h"

#include "QVTAddressBook.h"
#include "QVTCheckLayoutStore.h"
#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintOperation.h"
#include "QVTCheckView.h"
#include "QVTMultiplePageCheckView.h"

#include "AccountsDocument.h"
#include "QVTUserInteraction.h"

#include "base/QVTFLogging.h"
#include "primary/QVTPrimaryAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>

namespace {

QString text(const char *english)
{
    return QCoreApplication::translate("CheckPrinting", english);
}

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
    info.paperSize = layout.fullRectPoints().size();
    info.margins = layout.margins(QPageLayout::Point);
    info.orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    return info;
}

} // namespace

QVTCheckPrintingWindowController::QVTCheckPrintingWindowController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CheckViewManager"));
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("checkScrollView"));
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    m_pageView = new QVTMultiplePageCheckView(m_setup);
    m_scrollArea->setWidget(m_pageView);
    setCentralWidget(m_scrollArea);
    buildToolbar();
    m_setup.checkViewsChanged = [this] { rebuildCheckViews(); };
    m_setup.beep = [] { QVTUserInteraction::current().beep(); };
    m_setup.redrawCheckView = [this](CheckLayout *layout) {
        for (QVTCheckView *view : checkViews())
            if (view->layout() == layout)
                view->update();
    };
    rebuildCheckViews();
    resize(680, 560);
}

QVTCheckPrintingWindowController::~QVTCheckPrintingWindowController()
{
    m_setup.checkViewsChanged = nullptr;
    m_setup.redrawCheckView = nullptr;
}

QList<QVTCheckView *> QVTCheckPrintingWindowController::checkViews() const
{
    return m_pageView->findChildren<QVTCheckView *>(QString(), Qt::FindDirectChildrenOnly);
}

void QVTCheckPrintingWindowController::buildToolbar()
{
    QToolBar *bar = addToolBar(text("Check Printing"));
    bar->setObjectName(QStringLiteral("checkPrintingToolbar"));
    bar->setMovable(false);
    m_style = new QComboBox(bar);
    m_style->setObjectName(QStringLiteral("checkStyle"));
    m_style->addItems({text("Standard"), text("Wallet"), text("Voucher"), text("Custom")});
    bar->addWidget(m_style);
    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing)
            setCheckStyle(index);
    });
    const auto spin = [this, bar](const char *name, const char *label, void (QVTCheckPrintingSetup::*set)(double)) {
        bar->addWidget(new QLabel(text(label), bar));
        auto *box = new QDoubleSpinBox(bar);
        box->setObjectName(QLatin1String(name));
        box->setRange(0, 5000);
        box->setDecimals(1);
        bar->addWidget(box);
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
    m_grid = new QCheckBox(text("Grid"), bar);
    m_grid->setObjectName(QStringLiteral("drawsGrid"));
    bar->addWidget(m_grid);
    connect(m_grid, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_setup.setDrawsGrid(on);
    });
    bar->addSeparator();
    bar->addAction(text("Add Payee Address"), this, [this] { addFieldOfType(0); })->setObjectName(QStringLiteral("addPayeeAddress"));
    bar->addAction(text("Fonts…"), this, &QVTCheckPrintingWindowController::showFontPanel)->setObjectName(QStringLiteral("showFontPanel"));
    bar->addAction(text("Colors…"), this, &QVTCheckPrintingWindowController::showColorPanel)->setObjectName(QStringLiteral("showColorPanel"));
    bar->addAction(text("Page Setup…"), this, &QVTCheckPrintingWindowController::runPageLayout)->setObjectName(QStringLiteral("runPageLayout"));
    bar->addAction(text("Print…"), this, &QVTCheckPrintingWindowController::printDocument)->setObjectName(QStringLiteral("printDocument"));
    bar->addAction(text("Save"), this, &QVTCheckPrintingWindowController::save)->setObjectName(QStringLiteral("save"));
}

void QVTCheckPrintingWindowController::rebuildCheckViews()
{
    for (QVTCheckView *view : checkViews())
        delete view;
    for (const auto &layout : m_setup.checkViews()) {
        auto *view = new QVTCheckView(layout, m_pageView);
        view->show();
    }
    m_pageView->updateFrame();
    refreshControls();
}

void QVTCheckPrintingWindowController::refreshControls()
{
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
    m_setup.didEndPageLayout(accepted, info);
    m_pageView->updateFrame();
    refreshControls();
}

void QVTCheckPrintingWindowController::runPageLayout()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(m_setup.printInfo().pageLayout());
    auto *sheet = new QPageSetupDialog(printer, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, printer](int result) {
        didEndPageLayout(result == QDialog::Accepted, printInfoFromPageLayout(printer->pageLayout()));
        delete printer;
    });
    sheet->open();
}

void QVTCheckPrintingWindowController::showFontPanel()
{
    CheckLayout *first = m_setup.firstCheckView();
    auto *panel = new QFontDialog(first->selectedFont().value_or(QFont(QStringLiteral("Helvetica"), 12)), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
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
    m_setup.deselectAllFields();
    QVTCheckPrintOperation operation(m_setup);
    QVTUserInteraction::current().runPrintOperation(operation, this);
}

void QVTCheckPrintingWindowController::save()
{
    if (didFinishEditing)
        didFinishEditing(this);
    hide();
}

void QVTCheckPrintingWindowController::installInDocuments()
{
    AccountsDocument::setCheckPrintingHandlers({&QVTCheckPrintingWindowController::printCheck,
                                                &QVTCheckPrintingWindowController::showCheckPrintingSetupWindow});
}

void QVTCheckPrintingWindowController::showCheckPrintingSetupWindow(AccountsDocument *document)
{
    QVTCheckPrintingWindowController *controller = controllerOf(document, true);
    controller->m_setup.setupDefaultCheckViews();
    QVTPrimaryAccount *account = document->selectedAccount();
    controller->setSelectedAccount(account);
    QPointer<AccountsDocument> owner(document);
    controller->didFinishEditing = [owner](QVTCheckPrintingWindowController *finished) {
        mirvo::Error error;
        if (owner && finished->selectedAccount()
            && !QVTCheckLayoutStore::storeLayout(finished->selectedAccount(), finished->setup().checkLayoutInfo(), &error))
            QVTUserInteraction::current().presentError(error, finished);
        finished->setSelectedAccount(nullptr);
    };
    controller->setWindowTitle(QVTCheckLayoutStore::windowTitle(account));
    QVTCheckLayoutStore::applyStoredLayout(controller->m_setup, account);
    controller->m_pageView->updateFrame();
    controller->refreshControls();
    controller->show();
    controller->raise();
    controller->activateWindow();
}

void QVTCheckPrintingWindowController::printCheck(AccountsDocument *document)
{
    QVTPrimaryAccount *account = document->selectedAccount();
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
    QVTCheckPrintJob::layOut(controller->m_setup, lineItems, layout, QVTAddressBook::userAddressBook());
    {
        QVTCheckPrintOperation operation(controller->m_setup);
        QVTUserInteraction::current().runPrintOperation(operation, document->windowForSheet());
    }
    document->setCheckPrintingSetupController(nullptr);
    controller->close();
}
