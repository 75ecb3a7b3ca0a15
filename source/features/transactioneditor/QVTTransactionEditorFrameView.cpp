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
    // The helper's predicate for fields that some layout styles hide.
    bool (QVTTransactionEditorLayoutHelper::*shown)() const = nullptr;
};

// The fields the stand-in shows, on the frames the row draws them in.
const FieldPlace kFields[] = {
    {"dateFrame", &QVTTransactionEditorLayoutHelper::dateFrame, Qt::AlignCenter},
    {"transactionTypeFrame", &QVTTransactionEditorLayoutHelper::transactionTypeFrame, Qt::AlignLeft | Qt::AlignVCenter},
    {"payeeFrame", &QVTTransactionEditorLayoutHelper::payeeFrame, Qt::AlignLeft | Qt::AlignVCenter,
     &QVTTransactionEditorLayoutHelper::showPayee},
    {"debitFrame", &QVTTransactionEditorLayoutHelper::debitFrame, Qt::AlignRight | Qt::AlignVCenter},
    {"creditFrame", &QVTTransactionEditorLayoutHelper::creditFrame, Qt::AlignRight | Qt::AlignVCenter},
    {"transactionNumberFrame", &QVTTransactionEditorLayoutHelper::transactionNumberFrame, Qt::AlignLeft | Qt::AlignVCenter,
     &QVTTransactionEditorLayoutHelper::showTransactionNumber},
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
    for (const FieldPlace &place : kFields) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(place.frameName));
        label->setAlignment(place.alignment);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_fields.insert(label->objectName(), label);
    }
}

void QVTTransactionEditorFrameView::setFieldText(const QString &frameName, const QString &text)
{
    if (QLabel *label = m_fields.value(frameName))
        label->setText(text);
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
    setFieldText(QStringLiteral("dateFrame"), transaction->date().isValid() ? dates.format(transaction->date()) : QString());
    setFieldText(QStringLiteral("transactionTypeFrame"), type ? type->localizedName() : QString());
    setFieldText(QStringLiteral("payeeFrame"), transaction->title());
    setFieldText(QStringLiteral("debitFrame"), amountText(*lineItem, QVTLineItemFeatureDisplay::accountDebitAmount(*lineItem)));
    setFieldText(QStringLiteral("creditFrame"), amountText(*lineItem, QVTLineItemFeatureDisplay::accountCreditAmount(*lineItem)));
    setFieldText(QStringLiteral("transactionNumberFrame"), number ? QString::number(*number) : QString());
    setFieldText(QStringLiteral("categoryFrame"), QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*lineItem));
    setFieldText(QStringLiteral("memoFrame"), transaction->note());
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
        const bool shown = !place.shown || (m_helper.*place.shown)();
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
