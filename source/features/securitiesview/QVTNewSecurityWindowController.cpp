/*
 * Runs a form whose widgets are the only store of what is entered: getters and setters go straight
 * to them, so the form must be built before any is used. The constructor loads and presets it; an
 * opener may change the presets, then calls beginSheetModalForWindow with its handler. ok() reads
 * the widgets, has the package insert the security and fills in the rest. Both ok() and cancel()
 * finish through sheetDidEnd, which hands the result to that handler.
 */
#include "QVTNewSecurityWindowController.h"

#include "QVTEditorSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr qint32 kFirstSecurityType = 1;
constexpr qint32 kLastSecurityType = 11;
constexpr qint32 kFirstRiskType = 1;
constexpr qint32 kLastRiskType = 4;

// A code outside the list is kept as it is, under the name the model gives it.
void selectCode(QComboBox *popUp, qint32 code, const QString &title)
{
    // Codes are matched by item data, not by title. With types 1 to 11 loaded, code 3 is found at
    // index 2, while code 15 gives -1, is appended and selected at index 11; a second call with 15
    // finds that item again.
    int index = popUp->findData(code);
    if (index < 0) {
        popUp->addItem(title, code);
        index = popUp->count() - 1;
    }
    popUp->setCurrentIndex(index);
}

} // namespace

QVTNewSecurityWindowController::QVTNewSecurityWindowController(QVTAccountsPackage &package, QWidget *parent)
    : QVTSheetController(parent), m_package(package)
{
    setObjectName(QStringLiteral("newSecuritySheet"));
    // The document's own currency, whatever the interface's language; one
    // is made from the locale only for a document that has none at all.
    QVTCurrency *proposed = m_package.documentCurrency();
    if (!proposed)
        proposed = m_package.defaultCurrencyCreate(true);
    // The setters below reach into pop-ups that loadSheetContents creates, so the form has to
    // exist first.
    ensureLoaded();
    setCurrency(proposed);
    setSecurityType(1);
    setSecurityRiskType(2);
}

void QVTNewSecurityWindowController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Security"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_symbolField = new QLineEdit;
    m_symbolField->setObjectName(QStringLiteral("symbolField"));
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(280);
    m_typePopUp = new QComboBox;
    m_typePopUp->setObjectName(QStringLiteral("typePopUp"));
    for (qint32 type = kFirstSecurityType; type <= kLastSecurityType; ++type)
        m_typePopUp->addItem(QVTSecurity::displayNameForSecurityType(type, false), type);
    m_riskTypePopUp = new QComboBox;
    m_riskTypePopUp->setObjectName(QStringLiteral("riskTypePopUp"));
    for (qint32 risk = kFirstRiskType; risk <= kLastRiskType; ++risk)
        m_riskTypePopUp->addItem(QVTSecurity::displayNameForSecurityRiskType(risk), risk);
    m_currencyPopUp = new QComboBox;
    m_currencyPopUp->setObjectName(QStringLiteral("currencyPopUp"));
    m_noteField = new QPlainTextEdit;
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setFixedHeight(60);
    m_noteField->setTabChangesFocus(true);
    form->addRow(qvtEditorText("Symbol:"), m_symbolField);
    form->addRow(qvtEditorText("Name:"), m_nameField);
    form->addRow(qvtEditorText("Type:"), m_typePopUp);
    form->addRow(qvtEditorText("Risk:"), m_riskTypePopUp);
    form->addRow(qvtEditorText("Currency:"), m_currencyPopUp);
    form->addRow(qvtEditorText("Note:"), m_noteField);
    layout->addLayout(form);
    addButtons(layout, qvtEditorText("OK"));
    fillCurrencies();
}

void QVTNewSecurityWindowController::fillCurrencies()
{
    // clear() drops the current choice, so it is read first and restored at the end.
    QVTCurrency *chosen = m_currencyPopUp->count() ? currency() : nullptr;
    m_currencyPopUp->clear();
    for (mirvo::ManagedObject *object : m_package.orderedActiveCurrencies()) {
        auto *each = dynamic_cast<QVTCurrency *>(object);
        if (!each)
            continue;
        const QString title = each->name().isEmpty() ? each->code()
                                                     : QStringLiteral("%1 (%2)").arg(each->name(), each->code());
        m_currencyPopUp->addItem(title, QVariant::fromValue(static_cast<void *>(each)));
    }
    // If the choice has left the package's list, setCurrency refills once more and then appends
    // it. That does not loop: by then the pop-up stands on its first listed item, which the nested
    // refill finds at once, or is empty.
    if (chosen)
        setCurrency(chosen);
}

QString QVTNewSecurityWindowController::symbol() const
{
    return m_symbolField->text();
}

void QVTNewSecurityWindowController::setSymbol(const QString &symbol)
{
    m_symbolField->setText(symbol);
}

QString QVTNewSecurityWindowController::name() const
{
    return m_nameField->text();
}

void QVTNewSecurityWindowController::setName(const QString &name)
{
    m_nameField->setText(name);
}

QString QVTNewSecurityWindowController::note() const
{
    return m_noteField->toPlainText();
}

void QVTNewSecurityWindowController::setNote(const QString &note)
{
    m_noteField->setPlainText(note);
}

qint32 QVTNewSecurityWindowController::securityType() const
{
    return qint32(m_typePopUp->currentData().toInt());
}

void QVTNewSecurityWindowController::setSecurityType(qint32 type)
{
    selectCode(m_typePopUp, type, QVTSecurity::displayNameForSecurityType(type, false));
}

qint32 QVTNewSecurityWindowController::securityRiskType() const
{
    return qint32(m_riskTypePopUp->currentData().toInt());
}

void QVTNewSecurityWindowController::setSecurityRiskType(qint32 riskType)
{
    selectCode(m_riskTypePopUp, riskType, QVTSecurity::displayNameForSecurityRiskType(riskType));
}

QVTCurrency *QVTNewSecurityWindowController::currency() const
{
    return static_cast<QVTCurrency *>(m_currencyPopUp->currentData().value<void *>());
}

void QVTNewSecurityWindowController::setCurrency(QVTCurrency *currency)
{
    // Items are matched by the object's address, so another currency object with the same code is
    // no match.
    int index = m_currencyPopUp->findData(QVariant::fromValue(static_cast<void *>(currency)));
    if (index < 0 && currency) {
        // A currency made since the list was filled.
        fillCurrencies();
        index = m_currencyPopUp->findData(QVariant::fromValue(static_cast<void *>(currency)));
    }
    if (index < 0 && currency) {
        // Not yet in the package's list (made in this pass): offered all the same.
        m_currencyPopUp->addItem(currency->name().isEmpty()
                                     ? currency->code()
                                     : QStringLiteral("%1 (%2)").arg(currency->name(), currency->code()),
                                 QVariant::fromValue(static_cast<void *>(currency)));
        index = m_currencyPopUp->count() - 1;
    }
    // A null currency arrives here with index -1, which clears the selection; currency() then
    // returns null.
    m_currencyPopUp->setCurrentIndex(index);
}

void QVTNewSecurityWindowController::beginSheetModalForWindow(QWidget *window, DidEnd didEnd)
{
    m_didEnd = std::move(didEnd);
    // The package's currencies may have changed since the form was built or last run; the refill
    // keeps the opener's preset choice.
    fillCurrencies();
    beginSheet(window);
    m_symbolField->setFocus(Qt::OtherFocusReason);
}

void QVTNewSecurityWindowController::ok()
{
    // Ends typing in a field: the fields are read as they show.
    m_symbolField->setFocus(Qt::OtherFocusReason);
    const QString typedName = name();
    const QString typedSymbol = symbol();
    mirvo::Error error;
    QVTSecurity *made = m_package.insertNewSecurity(typedName.isEmpty() ? QString() : typedName,
                                                    typedSymbol.isEmpty() ? QString() : typedSymbol, currency(), &error);
    // Stored even when null, so a refused attempt does not leave an earlier run's security behind.
    m_createdSecurity = made;
    // A refusal returns before sheetDidEnd, so the handler is kept for the next try or for
    // cancel().
    if (!made) {
        // Stays up with everything entered.
        presentError(error);
        return;
    }
    made->setSecurityType(securityType());
    made->setSecurityRiskType(securityRiskType());
    const QString typedNote = note();
    if (!typedNote.isEmpty())
        made->setNote(typedNote);
    // The sheet is ended before the handler is told. Nothing may follow sheetDidEnd here, because
    // the handler may delete this controller.
    endSheetWithReturnCode(kOKTag);
    sheetDidEnd(kOKTag);
}

void QVTNewSecurityWindowController::cancel()
{
    endSheetWithReturnCode(kCancelTag);
    sheetDidEnd(kCancelTag);
}

void QVTNewSecurityWindowController::endSheet(int tag)
{
    // Without this check, a call after the sheet has ended could insert a second security. Any tag
    // but kOKTag counts as a cancel.
    if (!isSheetOpen())
        return;
    if (tag == kOKTag)
        ok();
    else
        cancel();
}

void QVTNewSecurityWindowController::sheetDidEnd(int returnCode)
{
    // m_createdSecurity can still hold an earlier run's security, so a cancel passes null
    // explicitly. Moving the handler into a local empties the member: it is called once per run,
    // outlives a controller deleted during the call, and a new run started from inside it keeps
    // its own handler.
    QVTSecurity *reported = returnCode == kCancelTag ? nullptr : m_createdSecurity;
    // The opener may let go of this sheet from its handler.
    if (DidEnd didEnd = std::exchange(m_didEnd, {}))
        didEnd(this, reported);
}
