#pragma once

#include "QVTSheetController.h"

#include "securities/QVTCurrencyInfo.h"

#include <QMessageBox>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class QPushButton;
class QVTAccountsPackage;
class QVTCurrency;
class QVTCurrencyInfoTableModel;

// The new-currency sheet: the common currencies the document lacks, and
// the chosen one inserted into that document. One instance serves every
// document; each run takes its package and delegate anew and rebuilds
// the list for that package.
class QVTNewCurrencyWindowController : public QVTSheetController
{
    Q_OBJECT

public:
    // Told when the sheet has ended: whether a currency was made, and it.
    using Delegate = std::function<void(QVTNewCurrencyWindowController *controller, bool created, QVTCurrency *currency)>;

    explicit QVTNewCurrencyWindowController(QWidget *parent = nullptr);

    // The shared instance (made again should its last window have taken it).
    static QVTNewCurrencyWindowController *sharedNewCurrencyWindowControllerForAccountsPackage(QVTAccountsPackage *package);
    // Runs the shared sheet for the package, window-modal on the window.
    static QVTNewCurrencyWindowController *runNewCurrencyWindowWithAccountsPackage(QVTAccountsPackage *package,
                                                                                  Delegate delegate, QWidget *window);

    // Built on first read for the current package; refreshCurrencies drops it.
    const QList<QVTCurrencyInfo> &currencies();
    void refreshCurrencies();

    std::optional<QVTCurrencyInfo> selectedCurrencyInfo() const { return m_selectedCurrencyInfo; }
    void setSelectedCurrencyInfo(const std::optional<QVTCurrencyInfo> &info);

    QVTAccountsPackage *accountsPackage() const { return m_package; }
    void setAccountsPackage(QVTAccountsPackage *package) { m_package = package; }
    void setDelegate(Delegate delegate) { m_delegate = std::move(delegate); }

    // OK ends with 1, Cancel with 0; both hide the sheet.
    void ok();
    void cancel();
    void endSheet(int tag) override;

    QTableView *currenciesTable() const { return m_table; }
    QPushButton *okButton() const;

protected:
    void loadSheetContents() override;

private:
    void sheetDidEnd(int returnCode);
    void reloadList();
    void selectionChanged();

    QVTAccountsPackage *m_package = nullptr;
    Delegate m_delegate;
    std::optional<QList<QVTCurrencyInfo>> m_currencies;
    std::optional<QVTCurrencyInfo> m_selectedCurrencyInfo;
    QPointer<QTableView> m_table;
    QVTCurrencyInfoTableModel *m_model = nullptr;
};
