/*
 * Gives dialogs a shared life cycle: contents are built once when first needed, the sheet opens
 * modally, and the buttons and reject all lead to endSheet. A subclass does its work there and
 * then calls endSheetWithReturnCode to close.
 */
#include "QVTSheetController.h"

#include "support/QVTMTypingPause.h"
#include "windows/QVTWindowTitleRoom.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "QVTEditorSupport.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

QVTSheetController::QVTSheetController(QWidget *parent)
    : QDialog(parent)
{
    // Its frame shows its title whole, however few its controls are.
    QVTWindowTitleRoom::keep(this);
}

void QVTSheetController::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before loading, so a setter that calls ensureLoaded while the contents are being built
    // does not build them twice.
    m_loaded = true;
    loadSheetContents();
    QVTInterfaceLocalizer::localizeInterface(this); // -- interface localisation
}

void QVTSheetController::beginSheet(QWidget *window)
{
    ensureLoaded();
    // setParent without flags would turn the dialog into an embedded child widget; passing
    // Qt::Dialog keeps it a window of its own.
    if (window && parentWidget() != window)
        setParent(window, windowFlags() | Qt::Dialog);
    m_sheetWindow = window;
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    m_open = true;
    // A sheet that leaving a field brings up waits for the typing to pause.
    QVTMTypingPause::openWhenTypingPauses(this);
}

void QVTSheetController::endSheetWithReturnCode(int returnCode)
{
    m_open = false;
    if (m_errorAlert)
        m_errorAlert->close();
    // done() is used because reject() is overridden to call endSheet and would lead straight back
    // here.
    done(returnCode == kOKTag ? QDialog::Accepted : QDialog::Rejected);
    hide();
}

QMessageBox *QVTSheetController::presentError(const mirvo::Error &error)
{
    m_errorAlert = qvtPresentErrorAsSheet(error, this);
    return m_errorAlert;
}

void QVTSheetController::addButtons(QBoxLayout *layout, const QString &okTitle)
{
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(qvtEditorText("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *ok = buttons->addButton(okTitle.isEmpty() ? qvtEditorText("OK") : okTitle,
                                         QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { endSheet(kOKTag); });
    connect(cancel, &QPushButton::clicked, this, [this] { endSheet(kCancelTag); });
    layout->addWidget(buttons);
}

void QVTSheetController::reject()
{
    // Escape and the window's close button arrive here through QDialog, so they end the sheet just
    // as Cancel does.
    endSheet(kCancelTag);
}
