#include "QVTTransactionEditorFrameView.h"

#include "QVTLineItemFeatureDisplay.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"

#include <QLabel>
#include <QPainter>

namespace {

struct FieldPlace
{
    const char *frameName;
    QRectF (QVTTransactionEditorLayoutHelper::*frame)() const;
    Qt::Alignment alignment;
};

// The fields the stand-in shows, on the frames the row draws them in.
const FieldPlace kFields[] = {
    {"dateFrame", &QVTTransactionEditorLayoutHelper::dateFrame, Qt::AlignCenter},
    {"transactionTypeFrame", &QVTTransactionEditorLayoutHelper::transactionTypeFrame, Qt::AlignLeft | Qt::AlignVCenter},
    {"payeeFrame", &QVTTransactionEditorLayoutHelper::payeeFrame, Qt::AlignLeft | Qt::AlignVCenter},
    {"debitFrame", &QVTTransactionEditorLayoutHelper::debitFrame, Qt::AlignRight | Qt::AlignVCenter},
    {"creditFrame", &QVTTransactionEditorLayoutHelper::creditFrame, Qt::AlignRight | Qt::AlignVCenter},
    {"transactionNumberFrame", &QVTTransactionEditorLayoutHelper::transactionNumberFrame, Qt::AlignLeft | Qt::AlignVCenter},
    {"categoryFrame", &QVTTransactionEditorLayoutHelper::categoryFrame, Qt::AlignLeft | Qt::AlignVCenter},
    {"memoFrame", &QVTTransactionEditorLayoutHelper::memoFrame, Qt::AlignLeft | Qt::AlignVCenter},
};

QString amountText(const QVTLineItem &lineItem, const std::optional<mirvo::Decimal> &amount)
{
    if (!amount)
        return QString();
    const QVTCurrency *currency = lineItem.accountCurrency();
    return currency ? currency->currencyFormatter().stringFromNumber(*amount) : amount->toString();
}

} // namespace

QVTTransactionEditorFrameView::QVTTransactionEditorFrameView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transactionEditorView"));
    setAutoFillBackground(false);
    for (const FieldPlace &place : kFields)
        field(QString::fromLatin1(place.frameName), place.alignment);
}

QLabel *QVTTransactionEditorFrameView::field(const QString &frameName, Qt::Alignment alignment)
{
    QLabel *&label = m_fields[frameName];
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(frameName);
        label->setAlignment(alignment);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return label;
}

QString QVTTransactionEditorFrameView::fieldText(const QString &frameName) const
{
    const QLabel *label = m_fields.value(frameName);
    return label ? label->text() : QString();
}

void QVTTransactionEditorFrameView::showLineItem(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    if (!lineItem || !transaction) {
        for (QLabel *label : std::as_const(m_fields))
            label->clear();
        return;
    }
    mirvo::DateFormatter dates;
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    const QVTTransactionType *type = transaction->transactionType();
    const std::optional<qint64> number = transaction->checkNumber();
    field(QStringLiteral("dateFrame"), {})->setText(transaction->date().isValid() ? dates.format(transaction->date()) : QString());
    field(QStringLiteral("transactionTypeFrame"), {})->setText(type ? type->localizedName() : QString());
    field(QStringLiteral("payeeFrame"), {})->setText(transaction->title());
    field(QStringLiteral("debitFrame"), {})->setText(amountText(*lineItem, QVTLineItemFeatureDisplay::accountDebitAmount(*lineItem)));
    field(QStringLiteral("creditFrame"), {})->setText(amountText(*lineItem, QVTLineItemFeatureDisplay::accountCreditAmount(*lineItem)));
    field(QStringLiteral("transactionNumberFrame"), {})->setText(number ? QString::number(*number) : QString());
    field(QStringLiteral("categoryFrame"), {})->setText(QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*lineItem));
    field(QStringLiteral("memoFrame"), {})->setText(transaction->note());
}

void QVTTransactionEditorFrameView::resizeFrame(const QRect &frame, bool)
{
    setGeometry(frame);
    relayout();
}

void QVTTransactionEditorFrameView::relayout()
{
    m_helper.setEditorWidth(width());
    for (const FieldPlace &place : kFields) {
        QLabel *label = m_fields.value(QString::fromLatin1(place.frameName));
        const bool shown = !(place.frame == &QVTTransactionEditorLayoutHelper::payeeFrame && !m_helper.showPayee())
                        && !(place.frame == &QVTTransactionEditorLayoutHelper::transactionNumberFrame
                             && !m_helper.showTransactionNumber());
        label->setGeometry((m_helper.*place.frame)().toAlignedRect());
        label->setVisible(shown);
    }
}

void QVTTransactionEditorFrameView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() != m_helper.editorWidth())
        relayout();
}

void QVTTransactionEditorFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().highlight().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
