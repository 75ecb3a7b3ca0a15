#pragma once

#include "QVTBudgetItemEditorSession.h"

#include "QVTMainSourceListItemEditorWindowController.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The envelope editor: amount, period, frequency and due interval of one
// envelope, edited on the editor's scratch pad and copied into the document
// on Save. A pop-up beside the envelope; leaving it with changes (Escape,
// closing it, or the budget view moving on) asks whether to save them.
class QVTBudgetItemEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    QVTBudgetItemEditorWindowController(std::shared_ptr<QVTAccountsPackage> package, QVTBudgetItemController &envelope,
                                        QObject *parent = nullptr);
    ~QVTBudgetItemEditorWindowController() override;

    QVTBudgetItemEditorSession &session() { return *m_session; }
    // The controls, there once the window is (window()).
    QComboBox *periodPopUpButton() const { return m_period; }
    QComboBox *frequencyPopUpButton() const { return m_frequency; }
    QComboBox *intervalPopUpButton() const { return m_interval; }
    QLineEdit *amountTextField() const { return m_amount; }
    QListWidget *lineItemsList() const { return m_lineItems; }
    QString errorText() const;

    QString saveChangesDialog() const override;
    void save() override;
    void cancel() override;
    void closeWindow() override;
    // Leaving with changes: asks Save, Discard or Cancel; without changes it
    // simply closes. Answers whether the editor is closed now.
    bool leave();

Q_SIGNALS:
    void didCommitChanges(bool committed);
    void windowDidClose();

protected:
    QWidget *loadContentView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refillControls();
    void showError(const mirvo::Error &error);
    // A pop-up choice changed the scratch copy: that is an edit too.
    void noteEdit();

    std::unique_ptr<QVTBudgetItemEditorSession> m_session;
    QString m_title;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_frequency = nullptr;
    QComboBox *m_interval = nullptr;
    QListWidget *m_lineItems = nullptr;
    QLabel *m_error = nullptr;
    bool m_filling = false;
};
