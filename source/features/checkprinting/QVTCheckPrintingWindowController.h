#pragma once

#include "QVTCheckPrintingSetup.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class AccountsDocument;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QScreen;
class QToolBar;
class QVTCheckRulerScrollView;
class QVTCheckView;
class QVTMultiplePageCheckView;
class QVTLineItem;
class QVTPrimaryAccount;

// The check printing window ("CheckViewManager"): the user picks the check
// style, the check's size and margins, the paper, the grid and the optional
// payee-address field, drags and resizes fields and changes their font and
// colour on the first check, and saves the layout for the account. The
// same controller lays out checks to print without showing its window.
class QVTCheckPrintingWindowController : public QMainWindow
{
    Q_OBJECT
public:
    explicit QVTCheckPrintingWindowController(QWidget *parent = nullptr);
    ~QVTCheckPrintingWindowController() override;

    QVTCheckPrintingSetup &setup() { return m_setup; }
    const QVTCheckPrintingSetup &setup() const { return m_setup; }
    QList<QVTCheckView *> checkViews() const;
    QVTMultiplePageCheckView *pageView() const { return m_pageView; }

    QVTPrimaryAccount *selectedAccount() const { return m_selectedAccount; }
    void setSelectedAccount(QVTPrimaryAccount *account) { m_selectedAccount = account; }
    // Told when the user saves the layout; false when it could not be
    // stored, and the window stays with its edits.
    std::function<bool(QVTCheckPrintingWindowController *)> didFinishEditing;

    void setCheckStyle(int style);
    void addFieldOfType(int type);
    // Ends the page set-up sheet: OK takes its settings.
    void didEndPageLayout(bool accepted, const CheckPrintInfo &info);
    void save();

    // Screen pixels per point of the page view.
    double zoom() const;
    void setZoom(double scale);
    QVTCheckRulerScrollView *scrollView() const { return m_scrollArea; }
    // Sizes the window for a sheet and places it over `over` (the window it
    // belongs to), whole inside the screen's free area.
    void placeInsideScreen(QScreen *screen, const QWidget *over = nullptr);

    // The document's commands.
    static void installInDocuments();
    static void showCheckPrintingSetupWindow(AccountsDocument *document);
    static void printCheck(AccountsDocument *document);
    // One check per line item with the layout (none: standard checks,
    // logged), printed through the document's print panel; the window's
    // controller is discarded once printing has started.
    static void printChecksForTransactions(AccountsDocument *document, const QList<QVTLineItem *> &lineItems,
                                           const std::optional<QVariantMap> &layout);

private:
    void buildToolbar();
    void buildZoomControls(QToolBar *bar);
    void fitInside(const QRect &area, QSize wanted);
    void zoomBy(double factor);
    void showZoom();
    void rebuildCheckViews();
    void refreshControls();
    void runPageLayout();
    void showFontPanel();
    void showColorPanel();
    void printDocument();

    QVTCheckPrintingSetup m_setup;
    QVTCheckRulerScrollView *m_scrollArea = nullptr;
    // The window it opens over.
    QPointer<const QWidget> m_over;
    QVTMultiplePageCheckView *m_pageView = nullptr;
    QComboBox *m_style = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QCheckBox *m_grid = nullptr;
    QComboBox *m_zoom = nullptr;
    QVTPrimaryAccount *m_selectedAccount = nullptr;
    bool m_refreshing = false;
};
