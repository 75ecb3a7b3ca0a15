#pragma once

#include "core/Error.h"

#include <QPageLayout>
#include <QString>
#include <QVariantMap>

inline constexpr auto kQVTPrintErrorDomain = "QVTPrintErrorDomain";
// The printer or file refused to be painted on.
inline constexpr int kQVTPrintErrorDeviceNotPaintable = 1;

class QPagedPaintDevice;
class QPainter;

// The print settings of a document: the page, its orientation and margins.
// Content views keep them; the window hands them on as a settings
// dictionary ("paperSize", "orientation", "leftMargin", "topMargin",
// "rightMargin", "bottomMargin", margins in points).
QPageLayout qvtDefaultPrintInfo();
QVariantMap qvtPrintSettingsFromPrintInfo(const QPageLayout &printInfo);
// Keys that are missing or out of range keep the fallback's values.
QPageLayout qvtPrintInfoFromPrintSettings(const QVariantMap &settings, const QPageLayout &fallback = qvtDefaultPrintInfo());

// A print job made by a content view: it pages its content onto whatever
// device the window runs it on (a printer, a PDF file).
class QVTPrintOperation
{
public:
    explicit QVTPrintOperation(const QPageLayout &printInfo) : m_printInfo(printInfo) { }
    virtual ~QVTPrintOperation();
    QVTPrintOperation(const QVTPrintOperation &) = delete;
    QVTPrintOperation &operator=(const QVTPrintOperation &) = delete;

    const QPageLayout &printInfo() const { return m_printInfo; }
    // The job's name, which a printer shows in its queue and a PDF carries
    // as its title.
    const QString &jobTitle() const { return m_jobTitle; }
    void setJobTitle(const QString &title) { m_jobTitle = title; }

    // Gives the device the print info's page layout, then draws every page.
    // False with an error when the device cannot be painted on.
    bool runOnDevice(QPagedPaintDevice &device, mirvo::Error *error);
    // The pages the last run drew.
    int pageCount() const { return m_pageCount; }

protected:
    // Draws the pages, calling device.newPage() between them; answers how
    // many it drew.
    virtual int printPages(QPainter &painter, QPagedPaintDevice &device) = 0;

private:
    QPageLayout m_printInfo;
    QString m_jobTitle;
    int m_pageCount = 0;
};
