#include "windows/QVTWindowTitleRoom.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>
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
    void apply(QWidget *window)
    {
        const int needed = QVTWindowTitleRoom::neededWidth(window);
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            makeRoomInMessageBox(box, needed);
            return;
        }
        if (window->width() < needed)
            window->resize(needed, window->height());
    }

private:
    // A message box fixes its size from its layout as it shows (and makes
    // that layout anew with each new text): the room is a spacer across
    // the layout's columns, put in as it shows.
    void makeRoomInMessageBox(QMessageBox *box, int needed)
    {
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        if (!grid || needed <= 0)
            return;
        const QMargins margins = grid->contentsMargins();
        const int width = needed - margins.left() - margins.right();
        if (m_spacer && grid->indexOf(m_spacer) >= 0) {
            m_spacer->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            grid->invalidate();
            return;
        }
        m_spacer = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        grid->addItem(m_spacer, grid->rowCount(), 0, 1, grid->columnCount());
    }

    // Owned by the box's layout; only compared while it is there.
    QSpacerItem *m_spacer = nullptr;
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
    QObject *found = window->findChild<QObject *>(QString::fromLatin1(TitleWatch::kName), Qt::FindDirectChildrenOnly);
    auto *watch = found ? static_cast<TitleWatch *>(found) : new TitleWatch(window);
    // A message box takes its room as it shows, with its texts all set.
    if (!qobject_cast<QMessageBox *>(window))
        watch->apply(window);
}

} // namespace QVTWindowTitleRoom
