/*
 * Shows a given list of securities in two columns and draws the small badge for a security type.
 * Rows follow the order handed to setSecurities; data() finds its security through securityAt and
 * asks it for its texts at each call. securityImage paints a badge on first need and then serves
 * it from a static cache.
 */
#include "QVTSecuritiesListModel.h"

#include "QVTSecurityTypeImage.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTSecurity.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

// The list holds plain pointers that data() dereferences, so a security must be taken off the list
// before it is deleted.
void QVTSecuritiesListModel::setSecurities(const QList<QVTSecurity *> &securities)
{
    beginResetModel();
    m_securities = securities;
    endResetModel();
}

QVTSecurity *QVTSecuritiesListModel::securityAt(int row) const
{
    return row >= 0 && row < m_securities.size() ? m_securities.at(row) : nullptr;
}

int QVTSecuritiesListModel::rowOf(const QVTSecurity *security) const
{
    // The cast only lets a const pointer be compared with the list's elements; a security not
    // listed gives -1.
    return int(m_securities.indexOf(const_cast<QVTSecurity *>(security)));
}

int QVTSecuritiesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_securities.size());
}

int QVTSecuritiesListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QVTSecuritiesListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which securityAt returns null.
    const QVTSecurity *security = securityAt(index.row());
    if (!security)
        return {};
    if (role == Qt::DisplayRole)
        return index.column() == SymbolColumn ? security->symbol() : security->displayNameLong();
    if (role == Qt::DecorationRole && index.column() == SymbolColumn)
        return securityImage(security->securityType());
    if (role == Qt::ToolTipRole)
        return security->displaySymbolAndName();
    return {};
}

QVariant QVTSecuritiesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == SymbolColumn ? qvtLocalizedString(QStringLiteral("Symbol")) : qvtLocalizedString(QStringLiteral("Name"));
}

QIcon QVTSecuritiesListModel::securityImage(qint32 securityType)
{
    // Keyed by image name rather than type code, so types that share an image share one icon. It
    // has no lock and belongs to the GUI thread, like the pixmap painting below.
    static QHash<QString, QIcon> cache;
    const QString name = QVTSecurityTypeImage::imageName(securityType);
    if (name.isEmpty())
        return {};
    if (const auto found = cache.constFind(name); found != cache.cend())
        return *found;
    static const QHash<QString, std::pair<QColor, QChar>> badges{
        {QStringLiteral("stock_security.png"), {QColor(93, 135, 183), QLatin1Char('S')}},
        {QStringLiteral("cd_security.png"), {QColor(120, 160, 90), QLatin1Char('C')}},
        {QStringLiteral("bond_security.png"), {QColor(150, 110, 70), QLatin1Char('B')}},
        {QStringLiteral("mutual_fund_security.png"), {QColor(110, 90, 160), QLatin1Char('F')}},
        {QStringLiteral("other_security.png"), {QColor(128, 128, 128), QLatin1Char('O')}},
        {QStringLiteral("index_security.png"), {QColor(40, 140, 150), QLatin1Char('I')}},
        {QStringLiteral("precious_metal_security.png"), {QColor(200, 160, 40), QLatin1Char('M')}},
        {QStringLiteral("commodity_security.png"), {QColor(180, 90, 60), QLatin1Char('K')}},
    };
    // A name missing from the table still gets a badge, a grey one with a question mark.
    const auto badge = badges.value(name, {QColor(128, 128, 128), QLatin1Char('?')});
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(badge.first);
    painter.setPen(Qt::NoPen);
    // The shape runs from 0.5 to 15.5, which keeps its smoothed edge inside the 16-pixel pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    // The shape was drawn with no pen, which would leave the letter undrawn.
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString(badge.second));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return *cache.insert(name, QIcon(pixmap));
}
