#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser: QDesktopServices hands it the addresses that
// would have been opened.
class UrlOpenRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl &url) { urls.append(url); }
};
