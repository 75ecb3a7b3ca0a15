/*
 * Lets the user pick paper and orientation for a copy of a PrintInfo. The two controls hold the
 * choice, and printInfo() derives the result from them and the untouched original each time it is
 * asked, as the description line does on every change. Both ways of running the dialog end in
 * done(), whose finished signal hands the code to a pending callback. A lent accessory view sits
 * in its own layout between the choices and the buttons and is detached before the dialog dies.
 */
#include "printing/QVTMPageLayoutDialog.h"


#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace QVTMPageLayoutDialogDetail {

// The papers offered, the ones a household prints on first.
constexpr QPageSize::PageSizeId kPaperSizes[] = {
    QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid, QPageSize::Executive, QPageSize::A3,
    QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Envelope10, QPageSize::EnvelopeDL,
};

} // namespace QVTMPageLayoutDialogDetail

QVTMPageLayoutDialog::QVTMPageLayoutDialog(const PrintInfo &printInfo, QWidget *parent)
    : QDialog(parent), m_original(printInfo), m_paperSize(new QComboBox(this)), m_orientation(new QButtonGroup(this)),
      m_paperDescription(new QLabel(this)), m_accessoryArea(new QVBoxLayout)
{
    setObjectName(QStringLiteral("QVTMPageLayoutDialog"));
    setWindowTitle(tr("Page Setup"));
    m_paperSize->setObjectName(QStringLiteral("paperSize"));

    const QPageSize current = printInfo.pageLayout().pageSize();
    bool listed = false;
    for (QPageSize::PageSizeId id : QVTMPageLayoutDialogDetail::kPaperSizes) {
        m_paperSize->addItem(QPageSize::name(id), QVariant::fromValue(QPageSize(id)));
        listed = listed || current.isEquivalentTo(QPageSize(id));
    }
    if (!listed) // a paper of the document's own stays choosable
        m_paperSize->addItem(current.name(), QVariant::fromValue(current));
    // The selection is found by equivalence, not by position, so the combo box starts on the
    // document's paper whether it came from the fixed list or was appended above.
    for (int i = 0; i < m_paperSize->count(); ++i) {
        if (m_paperSize->itemData(i).value<QPageSize>().isEquivalentTo(current))
            m_paperSize->setCurrentIndex(i);
    }

    auto *portrait = new QRadioButton(tr("Portrait"), this);
    auto *landscape = new QRadioButton(tr("Landscape"), this);
    // The buttons' ids are the orientation values themselves, which lets printInfo() cast
    // checkedId() straight back.
    m_orientation->addButton(portrait, QPageLayout::Portrait);
    m_orientation->addButton(landscape, QPageLayout::Landscape);
    m_orientation->button(printInfo.pageLayout().orientation())->setChecked(true);
    auto *orientationRow = new QHBoxLayout;
    orientationRow->addWidget(portrait);
    orientationRow->addWidget(landscape);
    orientationRow->addStretch();

    auto *form = new QFormLayout;
    form->addRow(tr("Paper Size:"), m_paperSize);
    form->addRow(QString(), m_paperDescription);
    form->addRow(tr("Orientation:"), orientationRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(m_accessoryArea);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    // Connected only after the initial choices are made; the call at the end of the constructor
    // fills the description the first time.
    connect(m_paperSize, &QComboBox::currentIndexChanged, this, &QVTMPageLayoutDialog::showPaperDescription);
    connect(m_orientation, &QButtonGroup::idToggled, this, &QVTMPageLayoutDialog::showPaperDescription);
    // The callback is moved out of m_didEnd before it runs. It thus runs at most once, and it may
    // begin another sheet without having the new callback wiped afterwards.
    connect(this, &QDialog::finished, this, [this](int returnCode) {
        if (std::function<void(int)> didEnd = std::exchange(m_didEnd, {}))
            didEnd(returnCode);
    });
    showPaperDescription();
}

// This has to happen in the destructor's body, because the base destructors that follow delete the
// child widgets.
QVTMPageLayoutDialog::~QVTMPageLayoutDialog()
{
    // A lent view goes back to no one rather than down with the dialog.
    takeAccessoryView();
}

// Starts from the original every time, so switching to a small paper and back loses nothing of the
// original margins or bounds.
PrintInfo QVTMPageLayoutDialog::printInfo() const
{
    QPageLayout layout = m_original.pageLayout();
    layout.setPageSize(m_paperSize->currentData().value<QPageSize>());
    layout.setOrientation(QPageLayout::Orientation(m_orientation->checkedId()));
    PrintInfo chosen(layout);
    const QSizeF oldPaper = m_original.paperSize();
    const QRectF oldImageable = m_original.imageablePageBounds();
    // The unmarkable strip along each edge, carried over to the new paper. On Letter (612 × 792)
    // an area from 18 to 594 across and 18 to 774 down gives 18 on each side, which on A4 (595 ×
    // 842) leaves 559 × 806.
    const QMarginsF insets(oldImageable.left(), oldImageable.top(), oldPaper.width() - oldImageable.right(),
                           oldPaper.height() - oldImageable.bottom());
    chosen.setImageablePageBounds(QRectF(QPointF(), chosen.paperSize()).marginsRemoved(insets));
    // Margins that no longer fit the new paper keep it printable.
    if (!chosen.setMargins(m_original.margins()))
        chosen.setMargins(QMarginsF());
    return chosen;
}

void QVTMPageLayoutDialog::setAccessoryView(QWidget *view)
{
    // Without this check, setting the same view again would take it out and put it back for
    // nothing.
    if (view == m_accessoryView)
        return;
    takeAccessoryView();
    m_accessoryView = view;
    if (view) {
        m_accessoryArea->addWidget(view);
        view->show();
    }
}

// The pointer is a guarded one, so a view its owner has deleted meanwhile reads as null and null
// is returned. Otherwise the view comes back hidden and without a parent, and deleting it is up to
// the caller.
QWidget *QVTMPageLayoutDialog::takeAccessoryView()
{
    QWidget *view = m_accessoryView;
    m_accessoryView = nullptr;
    if (view) {
        m_accessoryArea->removeWidget(view);
        view->hide();
        view->setParent(nullptr);
    }
    return view;
}

void QVTMPageLayoutDialog::beginSheetModalForWindow(QWidget *window, std::function<void(int)> didEnd)
{
    // Stored before the dialog opens, since open() returns at once and the result arrives only
    // through the finished signal.
    m_didEnd = std::move(didEnd);
    if (window && parentWidget() != window)
        setParent(window, windowFlags());
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    open();
}

// Blocks in a nested event loop and returns the value given to done(), 1 or 0.
int QVTMPageLayoutDialog::runModal()
{
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void QVTMPageLayoutDialog::showPaperDescription()
{
    const QSizeF paper = printInfo().paperSize();
    const QPageSize size = m_paperSize->currentData().value<QPageSize>();
    // This size is the paper as defined, before orientation, while the points above already have
    // it applied. The millimetres are therefore swapped by hand: Letter in landscape reads 792 ×
    // 612 pt (279 × 216 mm).
    const QSizeF millimetres = size.size(QPageSize::Millimeter);
    const bool landscape = m_orientation->checkedId() == QPageLayout::Landscape;
    m_paperDescription->setText(QStringLiteral("%1 × %2 pt (%3 × %4 mm)")
                                    .arg(paper.width(), 0, 'f', 0)
                                    .arg(paper.height(), 0, 'f', 0)
                                    .arg(landscape ? millimetres.height() : millimetres.width(), 0, 'f', 0)
                                    .arg(landscape ? millimetres.width() : millimetres.height(), 0, 'f', 0));
}
