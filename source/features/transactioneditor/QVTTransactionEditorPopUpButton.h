#pragma once

#include "controls/QVTMElidingComboBox.h"

#include <QString>

class QTimer;

// The editor's pop-up (transaction type, currency, distribution). Typing
// selects the first item whose title starts with what was typed in the
// last half second, ignoring case and accents, and reports it as a choice
// from the menu would (`activated`); the up and down arrows open the menu.
// It takes part in tabbing only while it is shown and enabled. A title wider
// than its field ("Withdrawal" at a large font) is cut with an ellipsis and
// shown whole in the tool tip.
class QVTTransactionEditorPopUpButton : public QVTMElidingComboBox
{
    Q_OBJECT

public:
    // How long the typed characters stay after the last keystroke.
    static constexpr int kTypingTimeoutMs = 500;

    explicit QVTTransactionEditorPopUpButton(QWidget *parent = nullptr);
    ~QVTTransactionEditorPopUpButton() override;

    bool canBecomeKeyView() const { return !isHidden() && isEnabled(); }

    // Appends to the search and selects by it (see the class comment).
    void insertText(const QString &characters);
    QString typedString() const { return m_typedString; }
    // Ends the search, so that the next keystroke starts a new one.
    void clearTypedString();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_typedString;
    QTimer *m_timeoutTimer = nullptr; // made on first use, a child
};
