#pragma once

#include "QVTAccountsViewControllerBase.h"
#include "QVTHiLoCloseGraph.h"
#include "QVTHiLoCloseGraphDelegate.h"
#include "QVTHiLoCloseGraphScrollArea.h"
#include "QVTNewSecurityWindowController.h"
#include "QVTSecuritiesListModel.h"
#include "QVTSecuritiesViewGraphData.h"

#include "core/Error.h"
#include "notifications/NotificationCenter.h"

#include <QComboBox>
#include "controls/QVTDateTextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QVTSecurity;
class QVTSecurityPrice;

// The securities list, which asks before its selection moves.
class QVTSecuritiesTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    // Asked before a click or a key moves the selection; false keeps it.
    void setSelectionShouldChange(std::function<bool()> ask) { m_selectionShouldChange = std::move(ask); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool selectionMayChange();
    std::function<bool()> m_selectionShouldChange;
};

// The content view of the document's securities: the list, filtered by the
// toolbar search; the selected security's name, symbol, note, type and risk
// type; and one day of its price history, picked by date, by the slider or
// in the price graph. All edits go to copies in a scratch-pad package and
// reach the document only through Save; the Save and Cancel strip slides
// into the button bar while there are edits. A day without a price starts a
// new price for it, its fields showing the latest earlier price as
// placeholders.
class PortfolioTableView;
class QVTPortfolioTableModel;

class QVTSecuritiesViewController : public QObject,
                                    public QVTAccountsViewControllerBase,
                                    public QVTHiLoCloseGraphDelegate
{
    Q_OBJECT

public:
    // Posted by the quote updater when a batch of downloads has ended.
    static constexpr auto kDidDownloadQuotesNotification = "QVTSecurityQuoteUpdateDidDownloadQuotes";
    // The pause after the last keystroke before the list is filtered.
    static constexpr int kSearchDelayMs = 100;

    QVTSecuritiesViewController();
    ~QVTSecuritiesViewController() override;

    // Content-view operations
    QString windowTitleDisplayName() const override;
    QString childWindowContentId() const override { return QStringLiteral("Securities"); }
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;
    bool answersSearch() const override { return true; }
    QString searchString() const override { return m_searchString.value_or(QString()); }
    // Filters once, kSearchDelayMs after the last change.
    void setSearchString(const QString &text) override;
    void releaseViews() override;

    // With edits, commitEditing answers false and asks "Save Changes"; the
    // asynchronous form reports the answer (Save when the save succeeded,
    // and Discard, commit; Cancel does not).
    bool commitEditing() override;
    void discardEditing() override;
    void commitEditingWithCompletion(
        const std::function<void(QVTAccountsViewControllerBase *controller, bool committed)> &didCommit) override;

    // State
    QList<QVTSecurity *> visibleSecurities() const { return m_visibleSecurities; }
    void updateVisibleSecurities();
    QVTSecurity *selectedSecurity() const;
    void selectSecurity(QVTSecurity *security);
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPadAccountsPackage.get(); }
    QVTSecurity *scratchPadSecurity() const { return m_scratchPadSecurity; }
    QVTSecurityPrice *currentSecurityPrice() const { return m_currentSecurityPrice; }
    QVTSecurityPrice *scratchPadSecurityPrice() const { return m_scratchPadSecurityPrice; }
    QVTSecurityPrice *mostRecentScratchPadSecurityPrice() const { return m_mostRecentScratchPadSecurityPrice; }
    QDate currentDate() const { return m_currentDate; }
    std::optional<QDateTime> firstHistoricalDate() const { return m_graphData.firstHistoricalDate(); }
    std::optional<QDateTime> lastHistoricalDate() const { return m_graphData.lastHistoricalDate(); }
    const QVTSecuritiesViewGraphData &graphData() const { return m_graphData; }
    bool edited() const { return m_edited; }
    void setEdited(bool edited);

    // What downloads quotes for securities given by id: the document's
    // quote updater, handed over by the window that shows the view. Without
    // one, refreshing does nothing.
    using QuoteDownloader = std::function<void(const QStringList &securityIDs)>;
    void setQuoteDownloader(QuoteDownloader downloader);

    // Actions
    void addNewSecurity();
    // Every security of the document, in list order, also those the search hides.
    void refreshHistoricalPrices();
    void deleteSecurity();
    void deletePriceHistory();
    void lookupSecurityOnline();
    // The selected security on the research site chosen in Preferences.
    void researchSecurityOnline();
    void save();
    // Copies the edits onto the selected security and saves the document.
    // A symbol another security has, or a failed save, is refused: the
    // document's security and prices are put back and the edits stay.
    bool saveSecurity(mirvo::Error *error);
    void cancel();
    void dateChanged(const QDate &date);
    void sliderChanged(int value);
    void updateForSecuritySelectionChange();
    // The holdings table of the selected security, valued at its prices now.
    void updateHoldings();
    // After a download: with nothing to save, the document is saved and the
    // prices shown afresh; with edits, Save Changes is asked instead.
    void securityQuoteUpdaterDidDownloadQuotes();

    // The graph's delegate.
    void hiLoCloseGraphDidChangeSelectedIndex(QVTHiLoCloseGraph *graph, qint64 selectedIndex) override;

    // The parts, for the window and for tests.
    QVTSecuritiesTableView *securitiesTableView() const { return m_tableView; }
    QVTSecuritiesListModel *securitiesListModel() const { return m_listModel; }
    QVTHiLoCloseGraph *hiLoCloseGraph() const { return m_graph; }
    QVTHiLoCloseGraphScrollArea *graphScrollArea() const { return m_graphArea; }
    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *symbolField() const { return m_symbolField; }
    QLineEdit *noteField() const { return m_noteField; }
    QComboBox *typePopUp() const { return m_typePopUp; }
    QComboBox *riskTypePopUp() const { return m_riskTypePopUp; }
    QVTDateTextField *dateField() const { return m_dateField; }
    QSlider *slider() const { return m_slider; }
    QLineEdit *openPriceTextField() const { return m_openField; }
    QLineEdit *closePriceTextField() const { return m_closeField; }
    QLineEdit *highPriceTextField() const { return m_highField; }
    QLineEdit *lowPriceTextField() const { return m_lowField; }
    QLabel *currentPriceTextField() const { return m_currentPriceField; }
    QWidget *buttonView() const { return m_buttonView; }
    QVTNewSecurityWindowController *newSecurityController() const { return m_newSecurityController; }

    PortfolioTableView *portfolioTable() const { return m_portfolioTable; }
    QVTPortfolioTableModel *portfolioModel() const { return m_portfolioModel; }
protected:
    QWidget *makeView() override;
    QWidget *makeButtonBarView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindAccountsPackage();
    void unbindAccountsPackage();
    void scheduleListUpdate();
    void tableViewSelectionDidChange();
    void refreshSelectedSecurity();
    bool selectionShouldChange();
    void setupScratchPadForSecurity(QVTSecurity *security);
    void selectSecurityPrice(QVTSecurityPrice *price);
    void startNewScratchPadPrice(const QDate &day);
    void dropNewScratchPadPrice();
    void showPlaceholderValuesForSecurityPrice(const QVTSecurityPrice *price);
    void loadFields();
    void loadPriceFields();
    void priceFieldEdited(QLineEdit *field);
    void securityFieldEdited();
    void restoreGraphSelection();
    void scrollGraphToSelection();
    void newSecurityWindowControllerDidEnd(QVTSecurity *security);
    void showSaveChangesSheet(std::function<void(bool committed)> done);
    void doDelete(const QList<QVTSecurity *> &securities);
    void presentError(const mirvo::Error &error);
    void animateButtonViewIn();
    void keepSaveAfterThePrices();
    void animateButtonViewOut();
    void placeButtonView();
    QWidget *sheetWindow();
    QDateTime dayStart(const QDate &day);

    std::shared_ptr<QVTAccountsPackage> m_boundPackage;
    std::shared_ptr<QVTAccountsPackage> m_scratchPadAccountsPackage;
    int m_listObserver = 0;
    QuoteDownloader m_quoteDownloader;
    mirvo::ObserverToken m_downloadObserver;
    mirvo::ObserverToken m_saveObserver;
    bool m_listUpdatePending = false;
    QTimer m_searchTimer;
    std::optional<QString> m_searchString;
    QList<QVTSecurity *> m_visibleSecurities;

    QVTSecuritiesViewGraphData m_graphData;
    QVTSecurity *m_scratchPadSecurity = nullptr;
    QVTSecurityPrice *m_currentSecurityPrice = nullptr;
    QVTSecurityPrice *m_scratchPadSecurityPrice = nullptr;
    QVTSecurityPrice *m_mostRecentScratchPadSecurityPrice = nullptr;
    // A price the user began for a day without one; only in the scratch pad.
    QVTSecurityPrice *m_newScratchPadPrice = nullptr;
    QDate m_currentDate;
    bool m_edited = false;
    bool m_canChangeSelection = false;
    bool m_loading = false;

    QPointer<QVTSecuritiesTableView> m_tableView;
    QPointer<QVTSecuritiesListModel> m_listModel;
    QPointer<QVTHiLoCloseGraphScrollArea> m_graphArea;
    QPointer<QVTHiLoCloseGraph> m_graph;
    QPointer<QLineEdit> m_nameField;
    QPointer<QLineEdit> m_symbolField;
    QPointer<QLineEdit> m_noteField;
    QPointer<QComboBox> m_typePopUp;
    QPointer<QComboBox> m_riskTypePopUp;
    QPointer<QVTDateTextField> m_dateField;
    QPointer<QSlider> m_slider;
    QPointer<QLineEdit> m_openField;
    QPointer<QLineEdit> m_closeField;
    QPointer<QLineEdit> m_highField;
    QPointer<QLineEdit> m_lowField;
    QPointer<QLabel> m_currentPriceField;
    QPointer<QWidget> m_buttonView;
    QPointer<QPushButton> m_saveButton;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QToolButton> m_refreshButton;
    QPointer<QMessageBox> m_saveChangesSheet;
    QPointer<QVTNewSecurityWindowController> m_newSecurityController;
    QVTPortfolioTableModel *m_portfolioModel = nullptr;
    PortfolioTableView *m_portfolioTable = nullptr;
};
