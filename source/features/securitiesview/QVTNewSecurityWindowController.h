#pragma once

#include "QVTSheetController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <functional>

class QVTAccountsPackage;
class QVTCurrency;
class QVTSecurity;

// The sheet that makes a security: symbol, name, note, type, risk type and
// currency. OK inserts the security into the package it was made with
// (unsaved: the opener decides when to save); a symbol that another
// security has, ignoring case and surrounding blanks, is refused with the
// model's error and the sheet stays up with what was entered. One
// controller may run several sheets in a row; each use should preset it.
class QVTNewSecurityWindowController : public QVTSheetController
{
    Q_OBJECT

public:
    // Told when the sheet ends: this controller and the security made, or
    // null when cancelled. Whatever context the caller needs it captures.
    using DidEnd = std::function<void(QVTNewSecurityWindowController *sheet, QVTSecurity *security)>;

    // Type 1 (stock), risk type 2 (growth) and the package's default
    // currency, made when the document has none. The package must outlive
    // the controller.
    explicit QVTNewSecurityWindowController(QVTAccountsPackage &package, QWidget *parent = nullptr);

    QVTAccountsPackage &accountsPackage() const { return m_package; }
    // A null text is none.
    QString symbol() const;
    void setSymbol(const QString &symbol);
    QString name() const;
    void setName(const QString &name);
    QString note() const;
    void setNote(const QString &note);
    qint32 securityType() const;
    void setSecurityType(qint32 type);
    qint32 securityRiskType() const;
    void setSecurityRiskType(qint32 riskType);
    QVTCurrency *currency() const;
    void setCurrency(QVTCurrency *currency);

    // Window-modal on `window`. Without a handler the sheet still runs and
    // nobody is told.
    void beginSheetModalForWindow(QWidget *window, DidEnd didEnd);

    // The buttons.
    void ok();
    void cancel();
    void endSheet(int tag) override;

    QLineEdit *symbolField() const { return m_symbolField; }
    QLineEdit *nameField() const { return m_nameField; }
    QPlainTextEdit *noteField() const { return m_noteField; }
    QComboBox *typePopUp() const { return m_typePopUp; }
    QComboBox *riskTypePopUp() const { return m_riskTypePopUp; }
    QComboBox *currencyPopUp() const { return m_currencyPopUp; }

protected:
    void loadSheetContents() override;

private:
    void fillCurrencies();
    void sheetDidEnd(int returnCode);

    QVTAccountsPackage &m_package;
    DidEnd m_didEnd;
    // The security of the last OK; a cancelled sheet reports none.
    QVTSecurity *m_createdSecurity = nullptr;
    QPointer<QLineEdit> m_symbolField;
    QPointer<QLineEdit> m_nameField;
    QPointer<QPlainTextEdit> m_noteField;
    QPointer<QComboBox> m_typePopUp;
    QPointer<QComboBox> m_riskTypePopUp;
    QPointer<QComboBox> m_currencyPopUp;
};
