#pragma once

#include "CheckLayout.h"
#include "CheckPrintInfo.h"
#include "MultiplePageCheckLayout.h"

#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The state and rules of the check printing window, without a widget: the
// check views on the page view (three standard checks sharing one field
// list, only the first editable; one voucher; or three custom ones), the
// check size and margins, the print settings, the grid, the layout
// dictionary it produces and applies, and the checks it lays out to print.
class QVTCheckPrintingSetup
{
public:
    using CheckPtr = std::shared_ptr<CheckLayout>;

    // As the window loads: the page view and the default checks.
    QVTCheckPrintingSetup();

    const QList<CheckPtr> &checkViews() const { return m_checkViews; }
    CheckLayout *firstCheckView() const { return m_first.get(); }
    const MultiplePageCheckLayout &pageView() const { return m_pageView; }

    void setupDefaultCheckViews();
    void removeAllCheckViews();

    int checkStyle() const { return m_checkStyle; }
    void setCheckStyle(int style);
    double checkHeight() const { return m_checkHeight; }
    void setCheckHeight(double height);
    double checkWidth() const { return m_checkWidth; }
    // A width wider than the page view beeps; it is used all the same.
    void setCheckWidth(double width);
    double topMargin() const { return m_topMargin; }
    void setTopMargin(double margin);
    double leftMargin() const { return m_leftMargin; }
    void setLeftMargin(double margin);
    bool drawsGrid() const { return m_drawsGrid; }
    // Every check view and the user default "checkViewDrawsGrid".
    void setDrawsGrid(bool draws);

    void addFieldOfType(int type);
    // The sample name and address of the editor's checks (the user's own
    // card); empty shows the placeholder.
    void setOwnNameAndAddress(const QString &text) { m_first->setOwnNameAndAddress(text); }
    qint64 numberOfPages() const { return m_pageView.numberOfPages(); }

    const CheckPrintInfo &printInfo() const { return m_printInfo; }
    void setPrintInfo(const CheckPrintInfo &info);
    void setPaperSize(QSizeF size);
    // The page set-up sheet ended; OK takes its settings.
    void didEndPageLayout(bool accepted, const CheckPrintInfo &info);

    void applyCheckViewFrameLayoutInfo(const std::optional<QVariantMap> &layout);
    void applyGraphicsLayoutAttributes(const QVariantList &attributes);
    // "checkStyle", "checkFrame", "graphicsAttributes" and "printInfo" of the first check.
    QVariantMap checkLayoutInfo() const;

    // One check view per content dictionary, each with the layout applied
    // and filled, placed on the pages.
    void printChecks(const QList<QVariantMap> &contents, const std::optional<QVariantMap> &layout);
    void deselectAllFields();

    // Told when check views come or go, and when the system should beep.
    std::function<void()> checkViewsChanged;
    std::function<void()> beep;
    // Told when a check view other than the one edited must be redrawn.
    std::function<void(CheckLayout *)> redrawCheckView;

private:
    void syncPageView();
    void printInfoUpdated();
    void adopt(const CheckPtr &view);
    void announce();

    CheckPtr m_first;
    QList<CheckPtr> m_checkViews;
    MultiplePageCheckLayout m_pageView;
    CheckPrintInfo m_printInfo = CheckPrintInfo::defaults();
    double m_checkHeight = CheckLayout::kCheckHeight;
    double m_checkWidth = 612;
    double m_topMargin = 0;
    double m_leftMargin = 0;
    bool m_drawsGrid = true;
    int m_checkStyle = 0;
};
