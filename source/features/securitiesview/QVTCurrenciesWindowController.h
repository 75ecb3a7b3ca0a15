#pragma once

#include "QVTSheetController.h"

#include "notifications/ObserverToken.h"

#include <QMessageBox>
#include <QPointer>
#include <QTableView>

class AccountsDocument;
class NewAccountController;
class QPushButton;
class QVTAccountsPackage;
class QVTCurrenciesTableModel;
class QVTCurrency;
class QVTNewCurrencyWindowController;

// The currencies window: a sheet listing the document's currencies with
// their rates to the display currency, adding one through the new-currency
// sheet, deleting one that nothing uses, and starting the download of
// exchange rates. Closing it has the document recount its currencies.
class QVTCurrenciesWindowController : public QVTSheetController
{
    Q_OBJECT

public:
    // The package must outlive the window.
    explicit QVTCurrenciesWindowController(QVTAccountsPackage *package, QWidget *parent = nullptr);
    ~QVTCurrenciesWindowController() override;

    QVTAccountsPackage *accountsPackage() const { return m_package; }

    // Window-modal on the window; the modal delegate is not told when it ends.
    void runAsSheetOnWindow(QWidget *window, QObject *modalDelegate);

    // The buttons.
    void endSheet(int tag) override; // Close
    void addSecurity(); // adds a currency
    void deleteCurrency();
    void downloadExchangeRates();

    // Downloaded rates show: the list arranges its currencies again.
    void exchangeRatesUpdated();
    // The new-currency sheet's answer: the list is read again and the new
    // currency, when one was made, selected.
    void newCurrencyWindowControllerDidCreate(QVTNewCurrencyWindowController *controller, bool created,
                                              QVTCurrency *currency);

    QTableView *currenciesTable() const { return m_table; }
    QVTCurrenciesTableModel *currenciesModel() const { return m_model; }
    QPushButton *button(const char *name) const;
    // The in-use alert while it is up.
    QMessageBox *inUseAlert() const { return m_inUseAlert; }

    // The document's "showCurrenciesWindow:": one window per document,
    // made on first use; and the new-account sheet's "editCurrencies:", a
    // new window each time on that sheet. Installed once at start-up.
    static QVTCurrenciesWindowController *showCurrenciesWindow(AccountsDocument *document);
    static QVTCurrenciesWindowController *editCurrencies(NewAccountController *sheet);
    static void installInDocuments();

protected:
    void loadSheetContents() override;

private:
    AccountsDocument *owningDocument() const;
    QVTCurrency *lastSelectedCurrency() const;
    void observeExchangeRates();
    void updateButtons();

    QVTAccountsPackage *m_package = nullptr;
    QVTCurrenciesTableModel *m_model = nullptr;
    QPointer<QTableView> m_table;
    QPointer<QMessageBox> m_inUseAlert;
    mirvo::ObserverToken m_exchangeRatesObserver;
};
