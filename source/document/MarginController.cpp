/*
 * Keeps one set of print settings and edits its four margins through text fields in a chosen unit.
 * The settings hold points: values are divided by the unit's points when shown and multiplied when
 * applied, with the unit read from the user defaults. The same field view sits in the margins
 * window or, on loan, in the page set-up dialog, and is taken back when that ends. Edited margins
 * are kept and passed to the delegate only when all four are accepted. A small adapter builds such
 * a delegate from two functions.
 */
#include "MarginController.h"

#include "QVTUserInteraction.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"
#include "printing/QVTMPageLayoutDialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace MarginControllerDetail {

constexpr double kPointsPerInch = 72.0;
// 72 / 25.4, an inch being 25.4 mm: 10 mm come to about 28.35 points.
constexpr double kPointsPerMillimetre = 2.83464567;

// Widgets must go before the application does.
QPointer<QDialog> *sharedMarginWindow = nullptr;
// Runs as a Qt post routine while the application object is being destroyed. It goes through the
// controller's QPointer, so a window already deleted by its host reads as null and the delete does
// nothing.
void deleteMarginWindow()
{
    if (sharedMarginWindow)
        delete sharedMarginWindow->data();
}

} // namespace MarginControllerDetail

MarginController &MarginController::sharedInstance()
{
    static MarginController controller;
    // Checked on every request: the defaults may have been reset since.
    auto &defaults = mirvo::UserDefaults::standardUserDefaults();
    // Only an absent value is filled in; a stored code stays, even an unknown one.
    if (!defaults.objectForKey(QString::fromLatin1(kQVTMarginUnitsKey)).isValid())
        defaults.setInteger(Inches, QString::fromLatin1(kQVTMarginUnitsKey));
    return controller;
}

MarginController::MarginController()
{
    MarginControllerDetail::sharedMarginWindow = &m_marginWindow;
    qAddPostRoutine(MarginControllerDetail::deleteMarginWindow);
}

// Never zero, so callers may divide by the result.
double MarginController::pointsPerUnit(int unit)
{
    switch (unit) {
    case Inches:
        return MarginControllerDetail::kPointsPerInch;
    case Millimetres:
        return MarginControllerDetail::kPointsPerMillimetre;
    default:
        return 1.0;
    }
}

int MarginController::marginUnits()
{
    return int(mirvo::UserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kQVTMarginUnitsKey)));
}

void MarginController::loadNib()
{
    // Cheap to repeat, so methods that use the fields call this first. The QPointer turns null
    // when a host takes the window down, and the next call builds everything anew.
    if (m_marginWindow)
        return;
    // Fields lent to a page set-up whose window went down outlive the margins
    // window they belonged to: they are rebuilt with it.
    delete m_marginView.data();
    auto *window = new QDialog;
    window->setObjectName(QStringLiteral("Margins"));
    window->setWindowTitle(qvtLocalizedString(QStringLiteral("Margins")));
    m_marginWindow = window;

    // The fields, the validator and the unit buttons are children of this view rather than of the
    // window, so they move with it into the page set-up.
    auto *view = new QWidget(window);
    view->setObjectName(QStringLiteral("marginView"));
    m_marginView = view;
    // Restrains typing only: a field can still be left empty, so fieldValue() checks again.
    auto *validator = new QDoubleValidator(0, 1.0e6, 6, view);
    validator->setNotation(QDoubleValidator::StandardNotation);
    auto makeField = [&](const char *name) {
        auto *field = new QLineEdit(view);
        field->setObjectName(QString::fromLatin1(name));
        field->setValidator(validator);
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(90);
        return field;
    };
    m_topMargin = makeField("topMargin");
    m_leftMargin = makeField("leftMargin");
    m_rightMargin = makeField("rightMargin");
    m_bottomMargin = makeField("bottomMargin");

    // The fields sit where their edges are: top above, bottom below.
    auto *fields = new QGridLayout;
    auto label = [view](const char *text) { return new QLabel(qvtLocalizedString(QString::fromLatin1(text)), view); };
    fields->addWidget(label("Top:"), 0, 2, Qt::AlignRight);
    fields->addWidget(m_topMargin, 0, 3);
    fields->addWidget(label("Left:"), 1, 0, Qt::AlignRight);
    fields->addWidget(m_leftMargin, 1, 1);
    fields->addWidget(label("Right:"), 1, 4, Qt::AlignRight);
    fields->addWidget(m_rightMargin, 1, 5);
    fields->addWidget(label("Bottom:"), 2, 2, Qt::AlignRight);
    fields->addWidget(m_bottomMargin, 2, 3);

    m_marginUnits = new QButtonGroup(view);
    auto *units = new QHBoxLayout;
    units->addWidget(label("Units:"));
    // The unit codes double as button ids, so checkedId() can be stored in the defaults as it is.
    const std::pair<const char *, int> choices[] = {{"Inches", Inches}, {"Millimeters", Millimetres}, {"Points", Points}};
    for (const auto &[title, tag] : choices) {
        auto *cell = new QRadioButton(qvtLocalizedString(QString::fromLatin1(title)), view);
        m_marginUnits->addButton(cell, tag);
        units->addWidget(cell);
    }
    units->addStretch();
    auto *minimum = new QPushButton(qvtLocalizedString(QStringLiteral("Use Minimum")), view);
    minimum->setObjectName(QStringLiteral("useMinimumMargins"));
    units->addWidget(minimum);

    auto *viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addLayout(fields);
    viewLayout->addLayout(units);

    auto *buttons = new QDialogButtonBox(window);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(view);
    layout->addWidget(buttons);

    // idClicked does not come from setChecked(), so prepareMarginView() can select a unit without
    // rescaling the fields. With `window` as context, the connection ends when the window goes.
    QObject::connect(m_marginUnits, &QButtonGroup::idClicked, window, [this] { changeMarginUnits(); });
    QObject::connect(minimum, &QPushButton::clicked, window, [this] { useMinimumMargins(); });
    // The buttons' tags: OK 1, Cancel 0.
    QObject::connect(ok, &QPushButton::clicked, window, [this] { dismissMarginSheet(1); });
    QObject::connect(cancel, &QPushButton::clicked, window, [this] { dismissMarginSheet(0); });
    QObject::connect(window, &QDialog::rejected, window, [this] { marginSheetDidEnd(0); }); // Escape
}

// Neither tells the delegate nor refreshes the fields; prepareMarginView() does the latter.
void MarginController::setPrintInfo(const PrintInfo &printInfo)
{
    if (printInfo == m_printInfo)
        return;
    m_printInfo = printInfo;
}

// Goes by the stored unit, not the checked button; changeMarginUnits() depends on that difference.
// With inches stored, 1.5 gives 108.
double MarginController::convertToPoints(double value) const
{
    return value * pointsPerUnit(marginUnits());
}

// Six significant digits, in the default locale: 100 points in inches show as 1.38889, which reads
// back as 100.00008 points.
void MarginController::setFieldValue(QLineEdit *field, double value) const
{
    // Shown as the single-precision numbers they were kept as.
    field->setText(QLocale().toString(double(float(value)), 'g', 6));
}

std::optional<double> MarginController::fieldValue(const QLineEdit *field) const
{
    bool ok = false;
    double value = QLocale().toDouble(field->text().trimmed(), &ok);
    // Second try with the C locale, so 0.5 is still read where the decimal sign is a comma.
    if (!ok)
        value = QLocale::c().toDouble(field->text().trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

void MarginController::prepareMarginView()
{
    loadNib();
    const int unit = marginUnits();
    // A code without its own cell reads as points.
    QAbstractButton *cell = m_marginUnits->button(unit);
    (cell ? cell : m_marginUnits->button(Points))->setChecked(true);
    // A margin of 36 points shows as 0.5 in inches and 12.7 in millimetres. Anything typed but not
    // applied is overwritten.
    const double perUnit = pointsPerUnit(unit);
    const QMarginsF margins = m_printInfo.margins();
    setFieldValue(m_leftMargin, margins.left() / perUnit);
    setFieldValue(m_rightMargin, margins.right() / perUnit);
    setFieldValue(m_topMargin, margins.top() / perUnit);
    setFieldValue(m_bottomMargin, margins.bottom() / perUnit);
}

void MarginController::pageMargins()
{
    // Comes first because takeBackMarginView() moves the fields only into a window that exists.
    loadNib();
    // A page set-up that went down with its window left the fields on their own.
    if (!m_pageLayout)
        takeBackMarginView();
    prepareMarginView();
    QWidget *host = m_delegate && m_delegate->offersWindow() ? m_delegate->window() : nullptr;
    // Covers no delegate, a delegate that offers no window, and one whose window is null.
    if (!host) {
        qCInfo(qvtfLogCategory) << "Couldn't run margin window, delegate does not respond to selector 'window'";
        return;
    }
    // The flags are passed along because setParent() without them would embed the dialog in the
    // host as a plain child. From here on the host owns the window and deletes it with itself.
    if (m_marginWindow->parentWidget() != host)
        m_marginWindow->setParent(host, m_marginWindow->windowFlags() | Qt::Dialog);
    m_marginWindow->setWindowModality(Qt::WindowModal);
    // Returns at once; the answer arrives later through the button and Escape connections.
    m_marginWindow->open();
}

void MarginController::dismissMarginSheet(int tag)
{
    // A sheet already hidden is not answered again, so a repeated click cannot apply the fields
    // twice.
    if (!m_marginWindow || !m_marginWindow->isVisible())
        return;
    // hide() emits neither accepted nor rejected, so the end is reported once, by the call below.
    m_marginWindow->hide();
    marginSheetDidEnd(tag);
}

void MarginController::marginSheetDidEnd(int returnCode)
{
    if (returnCode == 1)
        setPageMargins();
}

bool MarginController::setPageMargins()
{
    loadNib();
    const std::optional<double> left = fieldValue(m_leftMargin), top = fieldValue(m_topMargin),
                                right = fieldValue(m_rightMargin), bottom = fieldValue(m_bottomMargin);
    // Works on a copy, so refused margins leave the current settings whole.
    PrintInfo edited = m_printInfo;
    // The four checks stand before setMargins() because the values are dereferenced there. In
    // inches, a field of 1 is passed as 72 points.
    if (!left || !top || !right || !bottom
        || !edited.setMargins(QMarginsF(convertToPoints(*left), convertToPoints(*top), convertToPoints(*right),
                                        convertToPoints(*bottom)))) {
        QVTUserInteraction::current().beep();
        return false;
    }
    // Stored before the delegate is told, so printInfo() already answers the new settings during
    // that call.
    m_printInfo = edited;
    if (m_delegate)
        m_delegate->setPrintInfo(m_printInfo);
    return true;
}

void MarginController::doPageLayout()
{
    loadNib();
    prepareMarginView();
    const bool sheet = m_delegate && m_delegate->offersWindow();
    QWidget *host = sheet ? m_delegate->window() : nullptr;
    // The dialog edits a working copy; only OK makes it the controller's.
    auto dialog = std::make_unique<QVTMPageLayoutDialog>(m_printInfo, host);
    dialog->setAccessoryView(m_marginView);
    // Set before the dialog runs, because didEndPageLayout() reads the chosen settings through it.
    m_pageLayout = dialog.get();
    if (sheet) {
        // The fields stay in the sheet until it ends, so they can be edited
        // there; the sheet goes once it has been answered.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Ownership passes from the unique_ptr to the delete-on-close attribute. The function
        // returns while the sheet is still open.
        dialog.release()->beginSheetModalForWindow(host, [this](int returnCode) { didEndPageLayout(returnCode); });
        return;
    }
    qCInfo(qvtfLogCategory) << "Running page layout without a sheet";
    const int returnCode = dialog->runModal();
    // The dialog is still alive here, so its settings can be read and the fields taken out before
    // it is destroyed on return.
    didEndPageLayout(returnCode);
}

void MarginController::didEndPageLayout(int returnCode)
{
    if (returnCode == 1 && m_pageLayout) {
        const PrintInfo previous = m_printInfo;
        // The new paper must be in place first: setPageMargins() starts from m_printInfo and so
        // tests the margins against that paper.
        setPrintInfo(m_pageLayout->printInfo());
        // Margins the new paper has no room for undo the paper change too.
        if (!setPageMargins())
            m_printInfo = previous;
    }
    // Runs after a cancel as well, so the loan ends whatever the answer.
    takeBackMarginView();
}

void MarginController::takeBackMarginView()
{
    if (m_pageLayout) {
        m_pageLayout->takeAccessoryView();
        m_pageLayout = nullptr;
    }
    // Fields already at home are left alone, which makes a repeated call harmless.
    if (m_marginView && m_marginWindow && m_marginView->parentWidget() != m_marginWindow) {
        m_marginView->setParent(m_marginWindow);
        // The cast holds because loadNib() gives the window a QVBoxLayout. Index 0 puts the fields
        // back above the buttons, and show() is needed because setParent() hides a widget.
        auto *layout = static_cast<QVBoxLayout *>(m_marginWindow->layout());
        layout->insertWidget(0, m_marginView);
        m_marginView->show();
    }
}

void MarginController::changeMarginUnits()
{
    loadNib();
    const int unit = m_marginUnits->checkedId();
    if (unit < 0)
        return;
    // The old unit is still the stored one here, so convertToPoints(1) gives its points. From
    // inches to millimetres the factor is 72 / 2.83464567, about 25.4, and a field of 0.5 becomes
    // 12.7.
    const double factor = convertToPoints(1) / pointsPerUnit(unit);
    for (QLineEdit *field : {m_leftMargin.data(), m_rightMargin.data(), m_topMargin.data(), m_bottomMargin.data()}) {
        // A field without a usable number keeps its text.
        if (const std::optional<double> value = fieldValue(field))
            setFieldValue(field, *value * factor);
    }
    // Must follow the rescaling: stored earlier, the new unit would make the factor 1.
    mirvo::UserDefaults::standardUserDefaults().setInteger(unit, QString::fromLatin1(kQVTMarginUnitsKey));
}

void MarginController::useMinimumMargins()
{
    loadNib();
    // Symmetric on purpose: an imageable area off centre still gives equal
    // margins on opposite edges.
    const QSizeF paper = m_printInfo.paperSize();
    const QRectF imageable = m_printInfo.imageablePageBounds();
    const double perUnit = pointsPerUnit(marginUnits());
    // Paper 612 points wide with 576 imageable leaves 18 on each side, 0.25 in inches. Only the
    // fields change; the settings follow when they are applied.
    const float horizontal = float((paper.width() - imageable.width()) / 2 / perUnit);
    const float vertical = float((paper.height() - imageable.height()) / 2 / perUnit);
    setFieldValue(m_leftMargin, horizontal);
    setFieldValue(m_rightMargin, horizontal);
    setFieldValue(m_topMargin, vertical);
    setFieldValue(m_bottomMargin, vertical);
}

MarginControllerHost::MarginControllerHost(std::function<QWidget *()> window,
                                           std::function<void(const PrintInfo &)> receivePrintInfo)
    : m_window(std::move(window)), m_receivePrintInfo(std::move(receivePrintInfo))
{
}

MarginControllerHost::~MarginControllerHost()
{
    MarginController &controller = MarginController::sharedInstance();
    // The controller holds a plain pointer, which must not outlive this object. A delegate set
    // since then stays.
    if (controller.delegate() == this)
        controller.setDelegate(nullptr);
}

void MarginControllerHost::setPrintInfo(const PrintInfo &printInfo)
{
    if (m_receivePrintInfo)
        m_receivePrintInfo(printInfo);
}

QWidget *MarginControllerHost::window() const
{
    // Asked anew on each call, so the host window may change between sheets.
    return m_window ? m_window() : nullptr;
}
