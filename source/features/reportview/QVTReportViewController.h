#pragma once

#include "QVTAccountsViewControllerBase.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPagedPaintDevice;
class QPainter;
class QScrollArea;
class QVTMCenteringView;
class QVTReport;
class QVTReportCoordinator;
class QVTReportMultiPageView;
class QVTReportViewSession;

// What shows a report's pages in the report view, and prints them.
struct QVTReportPageArea
{
    QWidget *view = nullptr;
    // Draws every page, newPage() between them; answers the pages drawn.
    // Null: the view is drawn as it is on one page.
    std::function<int(QPainter &painter, QPagedPaintDevice &device)> printPages;
};

// The content view of a saved report: the pages its coordinator lays out,
// zoomed, with back and forward through the drill-downs, printable. The
// report is computed from a scratch-pad copy of the document (see
// QVTReportViewSession) and reloaded after saves and preference changes.
class QVTReportViewController : public QObject, public QVTAccountsViewControllerBase
{
    Q_OBJECT
    Q_PROPERTY(double reportScale READ reportScale WRITE setReportScale)
    Q_PROPERTY(bool sizeToFit READ sizeToFit WRITE setSizeToFit)

public:
    QVTReportViewController();
    ~QVTReportViewController() override;

    // A report of this controller's document, or null.
    void setRepresentedObject(QVTReport *report);
    QVTReport *representedObject() const;
    // The scratch-pad copy the pages are computed from.
    QVTReport *report();
    QVTReportCoordinator &reportCoordinator();
    QVTReportViewSession &session();
    QWidget *reportView();

    // The zoom: 1 shows the pages at their natural size. A zoom set here is
    // the person's own and is kept in the user defaults; zoom to fit follows
    // the width without replacing it, so turning the fit off returns to it.
    double reportScale() const;
    void setReportScale(double scale);
    bool sizeToFit() const { return m_sizeToFit; }
    void setSizeToFit(bool fit);
    void scaleToFit();
    // The zoom steps of the view's zoom buttons and keys; each turns the
    // fit off. Actual Size is a zoom of 1.
    void zoomIn();
    void zoomOut();
    void zoomToActualSize();
    bool canZoomIn() const;
    bool canZoomOut() const;
    static const QList<double> &zoomSteps();

    void goBack();
    void goForward();
    void updateNavigationControls();
    bool canNavigateBack() const;
    bool canNavigateForward() const;

    QString windowTitleDisplayName() const override;
    // The document's page setup: the pages are laid out on it.
    void setPrintInfo(const QPageLayout &printInfo) override;
    // The page setup the pages are laid out on now (landscape for a layout
    // drawn for landscape pages).
    QPageLayout pagePrintInfo() const;
    bool canPrintContent() const override { return true; }
    std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                  mirvo::Error *error) override;
    void releaseViews() override;
    // The pages take the keys, so the paging keys work at once.
    QWidget *initialKeyView() const override;

    // Opens the same report in a window of its own.
    QString childWindowContentId() const override;
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;

protected:
    QWidget *makeView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureSession();
    // Shows the pages at the zoom without storing it.
    void applyScale(double scale);
    void updateZoomControls();

    std::unique_ptr<QVTReportViewSession> m_session;
    QVTReport *m_pendingReport = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QVTMCenteringView> m_centeringView;
    QPointer<QAbstractButton> m_backButton;
    QPointer<QAbstractButton> m_forwardButton;
    QPointer<QComboBox> m_exportControl;
    QPointer<QAbstractButton> m_zoomInButton;
    QPointer<QAbstractButton> m_zoomOutButton;
    QPointer<QAbstractButton> m_actualSizeButton;
    QPointer<QCheckBox> m_zoomToFitBox;
    QVTReportPageArea m_pageArea;
    QPointer<QVTReportMultiPageView> m_pages;
    QPageLayout m_printInfo;
    // The person's own zoom, which the fit leaves alone.
    double m_chosenScale = 1.0;
    bool m_sizeToFit = false;
    bool m_fitting = false;
};
