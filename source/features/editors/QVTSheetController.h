#pragma once

#include <QMessageBox>
#include "core/Error.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QMessageBox;

// A sheet: a dialog that is window-modal on the window it was begun on.
// Its buttons end it through endSheet with their tag (OK carries 1); a
// failed creation leaves it up with an alert sheet of its own on top.
class QVTSheetController : public QDialog
{
    Q_OBJECT

public:
    explicit QVTSheetController(QWidget *parent = nullptr);

    static constexpr int kOKTag = 1;
    static constexpr int kCancelTag = 0;

    // The window made on first use (loadSheetContents runs once).
    void ensureLoaded();
    // Opens the sheet on the window; the window becomes its parent.
    void beginSheet(QWidget *window);
    // Closes the sheet with the return code; nothing more.
    void endSheetWithReturnCode(int returnCode);
    bool isSheetOpen() const { return m_open; }
    QWidget *sheetParentWindow() const { return m_sheetWindow; }

    // An alert made from the error, as a sheet on this sheet.
    QMessageBox *presentError(const mirvo::Error &error);
    QMessageBox *errorAlert() const { return m_errorAlert; }

    // The buttons' action: OK is tag 1, any other button another tag.
    virtual void endSheet(int tag) = 0;

protected:
    // Builds the sheet's controls into the dialog; the OK and Cancel buttons
    // made with addButtons end the sheet with their tags.
    virtual void loadSheetContents() = 0;
    void addButtons(class QBoxLayout *layout, const QString &okTitle = QString());
    void reject() override; // Escape cancels

private:
    bool m_loaded = false;
    bool m_open = false;
    QPointer<QWidget> m_sheetWindow;
    QPointer<QMessageBox> m_errorAlert;
};
