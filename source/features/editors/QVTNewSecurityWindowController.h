#pragma once

#include "QVTSheetController.h"

#include <QPointer>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QVTAccountsPackage;
class QVTSecurity;

// A plain new-security sheet (name, symbol, note); it stands in until the securities windows come.
// The security is made in the package given, in the default currency.
class QVTNewSecurityWindowController : public QVTSheetController
{
    Q_OBJECT

public:
    // The package must outlive the sheet.
    explicit QVTNewSecurityWindowController(QVTAccountsPackage &package, QWidget *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    QString symbol() const;
    void setSymbol(const QString &symbol);
    QString note() const;
    void setNote(const QString &note);

    // Window-modal on `window`; `didEnd` hears the security made, or null
    // when cancelled.
    void beginSheetModalForWindow(QWidget *window, std::function<void(QVTSecurity *made)> didEnd);
    void endSheet(int tag) override;

    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *symbolField() const { return m_symbolField; }
    QPlainTextEdit *noteField() const { return m_noteField; }

protected:
    void loadSheetContents() override;

private:
    QVTAccountsPackage &m_package;
    std::function<void(QVTSecurity *)> m_didEnd;
    QPointer<QLineEdit> m_nameField;
    QPointer<QLineEdit> m_symbolField;
    QPointer<QPlainTextEdit> m_noteField;
};
