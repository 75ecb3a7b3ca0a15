#pragma once

#include "QVTEditorEditedFlags.h"
#include "QVTEditorPopUpContents.h"

#include "notifications/ObserverToken.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QMessageBox;
class QVTCurrency;
class QVTLineItem;
class QVTSecurity;
class QVTTransaction;
class QVTTransactionEditorController;
class QVTTransactionEditorFrameView;
class QVTTransactionEditorPopUpButton;
class QVTTransactionType;

namespace mirvo {
class Error;
class UserDefaults;
} // namespace mirvo

// Runs the editor's single-value controls from the field rules: fills the
// transaction-type, currency and distribution pop-ups and the cleared
// button from the line item the editor shows, applies a choice to the copy
// (through the begin-editing gate while not editing), toggles the cleared
// state on the document at once, enables the fields the transaction type
// opens, sets the layout flags and follows the model and the preferences
// so that the controls stay current. Owned by the controller.
class QVTTransactionEditorControlsBinder : public QObject
{
public:
    using DefaultsSource = std::function<mirvo::UserDefaults &()>;

    // The number field's colour when a type choice filled in the check number.
    static QColor autofillColor() { return QColor::fromRgbF(250.0f / 255.0f, 1.0f, 189.0f / 255.0f); }

    QVTTransactionEditorControlsBinder(QVTTransactionEditorController &controller, DefaultsSource defaults);
    ~QVTTransactionEditorControlsBinder() override;
    QVTTransactionEditorControlsBinder(const QVTTransactionEditorControlsBinder &) = delete;
    QVTTransactionEditorControlsBinder &operator=(const QVTTransactionEditorControlsBinder &) = delete;

    // Shows the fields' values again after a choice changed the copy's
    // (check number, amounts). Empty: the view refills every field.
    std::function<void()> showFieldValues;

    // The edited flags the type choice reads and sets; not owned. Unset,
    // the binder keeps flags of its own, cleared with each new line item.
    void setEditedFlags(QVTEditorEditedFlags *flags) { m_sharedFlags = flags; }
    const QVTEditorEditedFlags &editedFlags() const { return m_sharedFlags ? *m_sharedFlags : m_ownFlags; }

    // After the controller showed another line item, or the copy came or went.
    void reloadControls();

    void reloadTransactionTypeControll();
    void reloadTransactionCurrencyControll();
    void reloadDistributionControll();
    void reloadLineItemClearedControll();

    // The pop-ups' actions. While not editing the choice waits behind the
    // begin-editing warning (the pop-up shows the current value meanwhile)
    // and is applied after "Edit"; false when it was not applied now.
    // A choice the rules refuse answers false with their error.
    bool takeTransactionType(QVTTransactionType *type, mirvo::Error *error = nullptr);
    bool takeCurrency(QVTCurrency *currency, mirvo::Error *error = nullptr);
    bool takeDistribution(int tag, mirvo::Error *error = nullptr);

    // The cleared button: writes the document's line item at once (and the
    // copy while editing); a reconciled one is left alone with an alert.
    void toggelRecociledState();
    bool setReconciledState(int reconciledState, mirvo::Error *error = nullptr);

    void updateEnabledControlls();
    // Sets the layout flags of the line item on the view's helper; when that
    // changed anything the view lays out and the host hears of it.
    void relayout(bool animated);
    void preferencesChanged();

    void setNumberFieldTinted(bool tinted);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool numberFieldTinted() const { return m_numberFieldTinted; }

private:
    // What the controls were last built from; a model change that leaves
    // it alone leaves them alone.
    struct Shown
    {
        const QVTTransaction *transaction = nullptr;
        const QVTTransactionType *type = nullptr;
        const QVTCurrency *currency = nullptr;
        int reconciledState = 0;
        int distribution = 0;
        const QVTSecurity *security = nullptr;
        qsizetype activeCurrencies = 0;

        bool operator==(const Shown &) const = default;
    };

    QVTTransactionEditorFrameView *view();
    QVTLineItem *editorItem() const;
    mirvo::UserDefaults &defaults() const { return m_defaults(); }
    QVTEditorEditedFlags &flags() { return m_sharedFlags ? *m_sharedFlags : m_ownFlags; }
    static Shown shownOf(const QVTLineItem *lineItem);

    void connectView(QVTTransactionEditorFrameView *view);
    void observeModel();
    void modelChanged();
    void popUpChosen(QVTTransactionEditorPopUpButton *popUp, int index);
    void fill(QVTTransactionEditorPopUpButton *popUp, const QVTEditorPopUpContents &contents);
    void refreshFields();
    void applyShowTransactionIcons();

    bool applyTransactionType(QVTTransactionType *type, mirvo::Error *error);
    bool applyCurrency(QVTCurrency *currency, mirvo::Error *error);
    bool applyDistribution(int tag, mirvo::Error *error);
    void showReconciledAlert(const QString &message, const QString &informative, const QString &button);

    QVTTransactionEditorController &m_controller;
    DefaultsSource m_defaults;
    QPointer<QVTTransactionEditorFrameView> m_view;
    QPointer<QMessageBox> m_reconciledAlert;
    QVTEditorPopUpContents m_typeContents;
    QVTEditorPopUpContents m_currencyContents;
    QVTEditorPopUpContents m_distributionContents;
    QVTEditorEditedFlags m_ownFlags;
    QVTEditorEditedFlags *m_sharedFlags = nullptr;
    const QVTLineItem *m_flagsLineItem = nullptr;
    Shown m_shown;
    bool m_numberFieldTinted = false;
    std::vector<mirvo::ObserverToken> m_modelObservers;
    mirvo::ObserverToken m_defaultsObserver;
};
