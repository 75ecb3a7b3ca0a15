#include "windows/QVTWindowTitleRoom.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

namespace {

// A frame's title bar holds the window's icon and three buttons (close,
// maximize, minimize), each about as wide as the bar is high.
constexpr int kTitleBarControls = 4;

class TitleWatch : public QObject
{
public:
    static constexpr const char *kName = "qvtWindowTitleRoom";

    explicit TitleWatch(QWidget *window) : QObject(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange || event->type() == QEvent::Show)
            apply(static_cast<QWidget *>(watched));
        return false;
    }

    // Widened, not given a minimum: an explicit minimum would take the place
    // of the one its layout keeps for its controls.
    static void apply(QWidget *window)
    {
        if (const int needed = QVTWindowTitleRoom::neededWidth(window); window->width() < needed)
            window->resize(needed, window->height());
    }
};

} // namespace

namespace QVTWindowTitleRoom {

QString shownTitle(const QWidget *window)
{
    // As Qt hands the title to the desktop: the application's display name
    // added after a dash unless the title holds it already.
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    const QString application = QGuiApplication::applicationDisplayName();
    if (!title.isEmpty() && !application.isEmpty() && !title.contains(application))
        title += QStringLiteral(" \u2014 ") + application;
    return title;
}

int neededWidth(const QWidget *window)
{
    const QString title = shownTitle(window);
    if (title.isEmpty())
        return 0;
    QFont bold = window->font();
    bold.setBold(true);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarControls * bar;
}

void keep(QWidget *window)
{
    if (!window->findChild<QObject *>(QString::fromLatin1(TitleWatch::kName), Qt::FindDirectChildrenOnly))
        new TitleWatch(window);
    TitleWatch::apply(window);
}

} // namespace QVTWindowTitleRoom
