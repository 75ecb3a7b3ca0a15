/*
 * Runs a sheet that collects a name, symbol and note and creates a security from them in the
 * package it was given. Opening stores the completion handler and shows the sheet; both buttons
 * lead to endSheet, which creates the security on OK and nothing on Cancel, then closes the sheet
 * and passes the result to the handler. A failed creation leaves the sheet open and the handler
 * stored, so the user can correct the fields and try again.
 */
#include "QVTNewSecurityWindowController.h"

#include "QVTEditorSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

QVTNewSecurityWindowController::QVTNewSecurityWindowController(QVTAccountsPackage &package, QWidget *parent)
    : QVTSheetController(parent), m_package(package)
{
    setObjectName(QStringLiteral("newSecuritySheet"));
}

void QVTNewSecurityWindowController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Security"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(260);
    m_symbolField = new QLineEdit;
    m_symbolField->setObjectName(QStringLiteral("symbolField"));
    m_noteField = new QPlainTextEdit;
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setFixedHeight(60);
    form->addRow(qvtEditorText("Name:"), m_nameField);
    form->addRow(qvtEditorText("Symbol:"), m_symbolField);
    form->addRow(qvtEditorText("Note:"), m_noteField);
    layout->addLayout(form);
    addButtons(layout, qvtEditorText("Create"));
}

QString QVTNewSecurityWindowController::name() const
{
    return m_nameField ? m_nameField->text() : QString();
}

void QVTNewSecurityWindowController::setName(const QString &name)
{
    // The fields exist only once the contents are loaded, so setting a value early builds them
    // here; the getters answer an empty string until then.
    ensureLoaded();
    m_nameField->setText(name);
}

QString QVTNewSecurityWindowController::symbol() const
{
    return m_symbolField ? m_symbolField->text() : QString();
}

void QVTNewSecurityWindowController::setSymbol(const QString &symbol)
{
    ensureLoaded();
    m_symbolField->setText(symbol);
}

QString QVTNewSecurityWindowController::note() const
{
    return m_noteField ? m_noteField->toPlainText() : QString();
}

void QVTNewSecurityWindowController::setNote(const QString &note)
{
    ensureLoaded();
    m_noteField->setPlainText(note);
}

void QVTNewSecurityWindowController::beginSheetModalForWindow(QWidget *window, std::function<void(QVTSecurity *)> didEnd)
{
    m_didEnd = std::move(didEnd);
    beginSheet(window);
}

void QVTNewSecurityWindowController::endSheet(int tag)
{
    QVTSecurity *made = nullptr;
    if (tag == kOKTag) {
        const QString name = this->name().trimmed();
        const QString symbol = this->symbol().trimmed();
        mirvo::Error error;
        // A blank name falls back to the symbol: name "  " with symbol "ABC" creates a security
        // named "ABC".
        made = m_package.insertNewSecurity(name.isEmpty() ? symbol : name, symbol, m_package.defaultCurrencyCreate(true), &error);
        // Stays up with the reason; the opener hears nothing yet.
        if (!made) {
            presentError(error);
            return;
        }
        if (!note().isEmpty())
            made->setNote(note());
    }
    // The sheet closes before the handler runs. The handler is moved out of the member first, so a
    // second endSheet finds none to call.
    endSheetWithReturnCode(tag);
    // The opener may let go of this sheet from its handler.
    if (std::function<void(QVTSecurity *)> didEnd = std::exchange(m_didEnd, {}))
        didEnd(made);
}
