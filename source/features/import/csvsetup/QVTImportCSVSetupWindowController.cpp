/*
 * Runs the column set-up sheet from its start to a single report. OK, Cancel, Return, Escape and
 * the close box all lead to endSheet, which hides the window and calls the callback stored at the
 * start. The rows have to be shown before the sheet begins, because the table controller made from
 * them supplies the codes.
 */
#include "csvsetup/QVTImportCSVSetupWindowController.h"

#include "csvsetup/QVTImportCSVSetupTableViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QVTImportCSVSetupWindowController::QVTImportCSVSetupWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QVTImportCSVSetupWindow"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("CSV Import")));
    auto *layout = new QVBoxLayout(this);
    m_messageLabel = new QLabel(qvtLocalizedString(QStringLiteral(
                                    "Choose what each column holds from the pop-up menu at the top of the column. "
                                    "Columns left at \u201cDon't Import\u201d are not imported.")),
                                this);
    m_messageLabel->setWordWrap(true);
    layout->addWidget(m_messageLabel);
    m_contentBox = new QFrame(this);
    m_contentBox->setObjectName(QStringLiteral("contentBox"));
    m_contentBox->setFrameShape(QFrame::NoFrame);
    auto *boxLayout = new QVBoxLayout(m_contentBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the table all the extra height when the window grows.
    layout->addWidget(m_contentBox, 1);
    auto *buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_okButton = buttons->addButton(qvtLocalizedString(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QVTImportCSVSetupWindowController::ok);
    connect(m_cancelButton, &QPushButton::clicked, this, &QVTImportCSVSetupWindowController::cancel);
    layout->addWidget(buttons);
    resize(720, 420);
}

// The table controller goes first and unhooks its model; the table view
// goes with the window's children after it.
QVTImportCSVSetupWindowController::~QVTImportCSVSetupWindowController() = default;

void QVTImportCSVSetupWindowController::showStrings(const QList<QStringList> &rows)
{
    // A second call is ignored, so the first rows and the choices made on them stay.
    if (m_tableViewController)
        return;
    m_tableViewController = std::make_unique<QVTImportCSVSetupTableViewController>(rows);
    m_contentBox->layout()->addWidget(m_tableViewController->view());
}

void QVTImportCSVSetupWindowController::beginSheetModalForWindow(QWidget *parentWindow, EndCallback end,
                                                                 QVariant context)
{
    m_end = std::move(end);
    m_context = std::move(context);
    m_running = true;
    // Reparenting hides a widget, so this has to come before show. The existing window flags are
    // passed along, or the dialog would lose them.
    if (parentWindow && parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags() | Qt::Sheet);
    // Modality takes effect only when a window is shown, so it is set first.
    setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    raise();
}

void QVTImportCSVSetupWindowController::ok()
{
    endSheet(1);
}

void QVTImportCSVSetupWindowController::cancel()
{
    endSheet(0);
}

// The base class would close the dialog without calling the callback; the same goes for reject.
void QVTImportCSVSetupWindowController::accept()
{
    ok();
}

void QVTImportCSVSetupWindowController::reject()
{
    cancel();
}

void QVTImportCSVSetupWindowController::endSheet(int returnCode)
{
    hide();
    // A sheet that never began or has already ended is only hidden, so the callback runs at most
    // once per start.
    if (!m_running)
        return;
    m_running = false;
    std::optional<QList<int>> codes;
    // OK without any rows gives an empty list, which stays distinct from the missing list of
    // Cancel.
    if (returnCode != 0)
        codes = m_tableViewController ? m_tableViewController->tableColumnTypes() : QList<int>();
    // The call is let go before it runs: it may well delete this sheet.
    EndCallback end = std::move(m_end);
    m_end = {};
    // Held locally, like the codes, so that it outlives the sheet if the callback deletes it. For
    // the same reason no member is touched after the call.
    const QVariant context = std::move(m_context);
    setResult(returnCode);
    if (end)
        end(this, codes, context);
}
