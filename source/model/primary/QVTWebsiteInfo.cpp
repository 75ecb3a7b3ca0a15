/*
 * Holds one web-site entry and decides when its page view is deleted. The view is tracked by a
 * QPointer, so one destroyed elsewhere reads as null, and the entry deletes it only while it has
 * no parent.
 */
#include "primary/QVTWebsiteInfo.h"

#include <QPainter>
#include <QPainterPath>

QVTWebsiteInfo::QVTWebsiteInfo(const QString &websiteURL)
    : m_image(genericWebIcon())
    , m_websiteURL(websiteURL)
{
}

QVTWebsiteInfo::~QVTWebsiteInfo()
{
    // The entry is the page's owner; a view that still shows the page has
    // handed it back before this point, or its widget tree deletes it.
    if (m_webView && !m_webView->parent())
        m_webView->deleteLater();
}

std::shared_ptr<QVTWebsiteInfo> QVTWebsiteInfo::copy() const
{
    // The address is const, so it can only be given through the constructor; the other fields
    // follow by assignment.
    auto twin = std::make_shared<QVTWebsiteInfo>(m_websiteURL);
    twin->m_name = m_name;
    twin->m_image = m_image;
    return twin;
}

void QVTWebsiteInfo::setWebView(QObject *view)
{
    // Setting the same view again must stop here, or a parentless view would be scheduled for
    // deletion and still kept.
    if (m_webView == view)
        return;
    if (m_webView && !m_webView->parent())
        m_webView->deleteLater();
    m_webView = view;
}

QString QVTWebsiteInfo::subtitle() const
{
    // Path "/login" is appended to the host; scheme, port and query are left out. Text stored
    // without a scheme parses as a path with an empty host.
    const QUrl url = websiteURL();
    const QString path = url.path();
    return path.isEmpty() ? url.host() : url.host() + path;
}

QImage QVTWebsiteInfo::genericWebIcon()
{
    // Drawn once: a globe of meridians and parallels.
    static const QImage icon = [] {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF globe(3, 3, 26, 26);
        painter.setBrush(QColor(0x4a, 0x8f, 0xd4));
        painter.setPen(QPen(QColor(0x1d, 0x4f, 0x85), 1.5));
        painter.drawEllipse(globe);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        painter.drawEllipse(QRectF(10, 3, 12, 26));
        painter.drawLine(QPointF(16, 3), QPointF(16, 29));
        painter.drawLine(QPointF(3, 16), QPointF(29, 16));
        painter.drawLine(QPointF(6, 9.5), QPointF(26, 9.5));
        painter.drawLine(QPointF(6, 22.5), QPointF(26, 22.5));
        return image;
    }();
    return icon;
}
