#pragma once
// What the report window's road tests share.

#include "DocumentTestSupport.h"

#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportViewController.h"

#include <QCoreApplication>

// Waits until the report's pages are laid out with their data; null when it
// shows no pages.
inline QVTReportMultiPageView *waitForReportPages(QVTReportViewController *shown)
{
    if (!shown)
        return nullptr;
    auto *pages = qobject_cast<QVTReportMultiPageView *>(shown->reportView());
    if (!pages)
        return nullptr;
    waitFor([&] {
        return !pages->needsLayout() && pages->numberOfPages() > 0 && !shown->reportCoordinator().loadingData()
            && !pages->pages().pieces.empty();
    });
    QCoreApplication::processEvents();
    return pages;
}
