#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

// One bank web site of the source list: a name, an icon and the address
// that is its identity. The address is kept as the account's stored text,
// so sites whose addresses differ in any letter or a trailing slash stay
// apart, as the user typed them. The entry also keeps the browser's page
// view of the site, so a page and its history outlive the view showing it.
class QVTWebsiteInfo
{
public:
    // initWithURL: the address text, the generic icon, no name yet.
    explicit QVTWebsiteInfo(const QString &websiteURL);
    ~QVTWebsiteInfo();
    QVTWebsiteInfo(const QVTWebsiteInfo &) = delete;
    QVTWebsiteInfo &operator=(const QVTWebsiteInfo &) = delete;

    // A new entry of the same address, name and icon; no page view, index 0.
    std::shared_ptr<QVTWebsiteInfo> copy() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // The address as stored on the accounts; its identity.
    const QString &websiteURLText() const { return m_websiteURL; }
    QUrl websiteURL() const { return QUrl(m_websiteURL); }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }

    // The page view the browser made for the site; none until first shown.
    // The entry keeps it (released with the entry unless a widget tree
    // took it over first).
    QObject *webView() const { return m_webView.data(); }
    void setWebView(QObject *view);

    // The source list's second line: host, then the path when there is one.
    QString subtitle() const;

    // The application image "generic_web_icon".
    static QImage genericWebIcon();

    bool operator==(const QVTWebsiteInfo &other) const { return m_websiteURL == other.m_websiteURL; }

private:
    QString m_name;
    QImage m_image;
    const QString m_websiteURL;
    qint64 m_index = 0;
    QPointer<QObject> m_webView;
};

inline size_t qHash(const QVTWebsiteInfo &info, size_t seed = 0)
{
    return qHash(info.websiteURLText(), seed);
}
