#pragma once

#include "QVTAccountsViewControllerBase.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QPagedPaintDevice;
class QPainter;
class QScrollArea;
class QVTMCenteringView;
class QVTReport;
class QVTReportCoordinator;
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

    double reportScale() const;
    void setReportScale(double scale);
    bool sizeToFit() const { return m_sizeToFit; }
    void setSizeToFit(bool fit);
    void scaleToFit();

    void goBack();
    void goForward();
    void updateNavigationControls();
    bool canNavigateBack() const;
    bool canNavigateForward() const;

    QString windowTitleDisplayName() const override;
    void setPrintInfo(const QPageLayout &printInfo) override { m_printInfo = printInfo; }
    bool canPrintContent() const override { return true; }
    std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                  mirvo::Error *error) override;
    void releaseViews() override;

protected:
    QWidget *makeView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureSession();

    std::unique_ptr<QVTReportViewSession> m_session;
    QVTReport *m_pendingReport = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QVTMCenteringView> m_centeringView;
    QPointer<QAbstractButton> m_backButton;
    QPointer<QAbstractButton> m_forwardButton;
    QPointer<QComboBox> m_exportControl;
    QVTReportPageArea m_pageArea;
    QPageLayout m_printInfo;
    bool m_sizeToFit = false;
    bool m_fitting = false;
};
