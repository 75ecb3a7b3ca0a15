/*
 * Shows running transaction downloads as a modal list and keeps it in step with the connect
 * controller. The model stores no rows: it turns controller state into roles on request, and the
 * delegate paints those roles as text, bar and icon. Controller signals drive the display: a
 * changed set of connections resets the model, a changed row repaints it, and both refresh the
 * summary line. Cancelling runs the other way, from the button or Escape to the controller, whose
 * signal then closes the sheet.
 */
#include "CVLOFXConnectSheet.h"

#include "CVLOFXConnectController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace OFXConnectSheetDetail {

// Title and state on the first line, the progress bar and the status image
// beneath, the error (plain text) in place of the bar after a failure.
class ConnectionRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Two text lines plus 22 pixels for margins and gap. With a font height of 16 the row is
        // 54 high, and paint() uses 5 + 16 + 4 + 16 = 41 of it. The height depends on the font
        // alone, which the uniform item sizes set on the list rely on.
        return QSize(option.rect.width(), option.fontMetrics.height() * 2 + 22);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With the text removed the style draws just the row background; the title would otherwise
        // appear a second time under the text drawn below.
        background.text.clear();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        const QRect area = option.rect.adjusted(10, 5, -10, -5);
        const int line = option.fontMetrics.height();
        const int iconSize = 16;
        // Shares its top edge with the bar. For an area starting at x = 10 and 440 wide, the icon
        // starts at 433 and the bar covers 10 to 425, so they don't touch.
        const QRect iconRect(area.right() - iconSize, area.top() + line + 4, iconSize, iconSize);
        const QString image = index.data(CVLOFXConnectionsModel::ButtonImageRole).toString();
        if (!image.isEmpty()) {
            // Only this name gives the warning icon; other non-empty names give the stop icon.
            const QIcon icon = image == QLatin1String("warning_badge")
                ? style->standardIcon(QStyle::SP_MessageBoxWarning)
                : style->standardIcon(QStyle::SP_BrowserStop);
            icon.paint(painter, iconRect);
        }

        // The painter is shared with the other rows, so the bold font and the grey pen must be
        // undone before returning to the view.
        painter->save();
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        const QRect titleRect(area.left(), area.top(), area.width() * 2 / 3, line);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
        painter->setFont(option.font);
        const QRect stateRect(titleRect.right(), area.top(), area.right() - titleRect.right(), line);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(stateRect, Qt::AlignRight | Qt::AlignVCenter,
                          index.data(CVLOFXConnectionsModel::StateTextRole).toString());
        painter->restore();

        const QRect barRect(area.left(), area.top() + line + 4, area.width() - iconSize - 8, iconSize);
        const QString error = index.data(CVLOFXConnectionsModel::ErrorMessageRole).toString();
        // A non-empty error takes the bar's place, and the early return keeps the bar from being
        // painted over it.
        if (!error.isEmpty()) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(barRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(error, Qt::ElideRight, barRect.width()));
            painter->restore();
            return;
        }
        const qint64 size = index.data(CVLOFXConnectionsModel::DownloadSizeRole).toLongLong();
        const qint64 maximum = index.data(CVLOFXConnectionsModel::MaxDownloadSizeRole).toLongLong();
        QStyleOptionProgressBar bar;
        bar.rect = barRect;
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        bar.palette = option.palette;
        bar.minimum = 0;
        // Nothing known yet: an empty bar; an answer without a length: a
        // busy bar; otherwise the share received.
        if (maximum == 0) {
            bar.maximum = 1;
            bar.progress = 0;
        } else {
            // The style option holds plain ints while byte counts are 64-bit, so progress is
            // scaled to thousandths: 250000 of 1000000 bytes gives 250. The bound keeps it at 1000
            // if more arrives than was announced. A negative maximum leaves both ends at 0, which
            // styles draw as busy.
            bar.maximum = maximum > 0 ? 1000 : 0;
            bar.progress = maximum > 0 ? int(qBound(qint64(0), size * 1000 / maximum, qint64(1000))) : 0;
        }
        bar.textVisible = false;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

} // namespace OFXConnectSheetDetail

CVLOFXConnectionsModel::CVLOFXConnectionsModel(CVLOFXConnectController *controller, QObject *parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
{
    connect(controller, &CVLOFXConnectController::connectionsChanged, this, [this] {
        // Nothing needs changing between the two calls, because the rows live in the controller;
        // the reset makes views ask for the count and data again.
        beginResetModel();
        endResetModel();
    });
    connect(controller, &CVLOFXConnectController::connectionChanged, this, [this](qsizetype row) {
        // The row comes from outside the model, so it is checked against the current count before
        // an index is built from it.
        if (row >= 0 && row < rowCount()) {
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed);
        }
    });
}

int CVLOFXConnectionsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list and has no children. Without a controller the list
    // is empty.
    return parent.isValid() || !m_controller ? 0 : int(m_controller->connectionCount());
}

QVariant CVLOFXConnectionsModel::data(const QModelIndex &index, int role) const
{
    if (!m_controller || index.row() < 0 || index.row() >= m_controller->connectionCount())
        return QVariant();
    const CVLOFXConnectionState state = m_controller->connectionState(index.row());
    const CVLOFXConnectionState *connection = &state;
    switch (role) {
    case Qt::DisplayRole:
        return connection->bankName;
    case ErrorMessageRole:
        // Empty unless the connection failed; the delegate takes the empty string as the sign to
        // draw the bar.
        return connection->hadError ? connection->errorMessage : QString();
    case Qt::ToolTipRole:
        // A server's text is shown as it is, never read as markup.
        return connection->hadError && !connection->errorMessage.isEmpty()
            ? QStringLiteral("<p>%1</p>").arg(connection->errorMessage.toHtmlEscaped())
            : QString();
    case DownloadSizeRole:
        return connection->downloadSize;
    case MaxDownloadSizeRole:
        return connection->maxDownloadSize;
    case ButtonImageRole:
        return connection->buttonImage;
    case StateTextRole:
        // The order decides when several flags are set: a connection that is both complete and
        // failed reads as failed. With no flag set it counts as downloading.
        if (connection->hadError)
            return tr("Failed");
        if (connection->downloadComplete)
            return tr("Done");
        if (connection->waitingInQueue)
            return tr("Waiting");
        if (connection->establishingConnection)
            return tr("Connecting…");
        return tr("Downloading…");
    default:
        return QVariant();
    }
}

CVLOFXConnectSheet::CVLOFXConnectSheet(CVLOFXConnectController *controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_model(new CVLOFXConnectionsModel(controller, this))
    , m_summary(new QLabel(this))
    , m_list(new QListView(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("OFXConnect"));
    setWindowTitle(tr("Downloading Transactions"));
    setWindowModality(Qt::WindowModal);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OFXConnectSheetDetail::ConnectionRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Lets the view measure one row and reuse its height for the rest.
    m_list->setUniformItemSizes(true);
    m_list->setAlternatingRowColors(true);
    m_summary->setTextFormat(Qt::PlainText);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(460, 360);

    // The password alert over the sheet; account names are shown as text.
    controller->setAlertPresenter([this](const QString &title, const QString &text) {
        QMessageBox alert(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText(text);
        // The informative label guesses its format on its own.
        if (auto *informative = alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
        alert.setWindowModality(Qt::WindowModal);
        // Runs its own event loop, so the controller's call returns once the user has dismissed
        // the alert.
        alert.exec();
    });
    // The button doesn't close the dialog itself; that waits for sheetShouldClose.
    connect(m_cancel, &QPushButton::clicked, controller, &CVLOFXConnectController::cancelConnection);
    connect(controller, &CVLOFXConnectController::sheetShouldClose, this, &QDialog::accept);
    connect(controller, &CVLOFXConnectController::connectionsChanged, this, &CVLOFXConnectSheet::updateSummary);
    connect(controller, &CVLOFXConnectController::connectionChanged, this, &CVLOFXConnectSheet::updateSummary);
    updateSummary();
}

void CVLOFXConnectSheet::reject()
{
    // Goes through the button so that Escape and Cancel share one path, and the dialog stays open
    // until the controller asks for it to close. If the button is hidden or disabled, the dialog
    // closes directly.
    if (m_cancel && m_cancel->isVisible() && m_cancel->isEnabled())
        m_cancel->click();
    else
        QDialog::reject();
}

void CVLOFXConnectSheet::beginSheet()
{
    if (m_controller)
        m_controller->beginSheet();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    // Returns at once, so the caller can start the downloads while the sheet is showing.
    open();
}

void CVLOFXConnectSheet::updateSummary()
{
    if (!m_controller)
        return;
    qsizetype done = 0;
    for (qsizetype i = 0; i < m_controller->connectionCount(); ++i) {
        const CVLOFXConnectionState state = m_controller->connectionState(i);
        // Failed connections count as finished too: one complete, one failed and one running give
        // "2 of 3". A row with both flags counts once.
        done += state.downloadComplete || state.hadError ? 1 : 0;
    }
    // Accounts were requested but no connection exists for them, so "0 of 0" would mislead.
    if (m_controller->connectionCount() == 0 && m_controller->numberOfAccountsToDownload() > 0)
        m_summary->setText(tr("None of the accounts could be downloaded."));
    else
        m_summary->setText(tr("%1 of %2 accounts finished").arg(done).arg(m_controller->connectionCount()));
}
