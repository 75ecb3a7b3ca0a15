/*
 * Works out what a register row paints, without painting. The layout helper is first set up for
 * the line item and the row's width; a short-lived builder then reads its frames and show flags,
 * moves each frame onto the cell and appends the texts in drawing order. Formatters, captions and
 * colour transformers are made on first use and shared by all rows. Since the helper carries the
 * state of the last row it was prepared for, preparing and building belong together.
 */
#include "QVTRegisterRowPlan.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTLineItemLayoutStyle.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionFeatureDisplay.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "locale/NumberFormatter.h"
#include "transformers/QVTValueTransformer.h"

#include <optional>

using mirvo::Decimal;
using Field = QVTRegisterRowField;
using Text = QVTRegisterRowText;

namespace {

// Made once: rows are drawn on every repaint of the register, on the main
// thread only.
struct RowFormatters
{
    RowFormatters()
        : exchangeRate(mirvo::NumberFormatter::Style::None)
        , shares(mirvo::NumberFormatter::Style::Decimal)
    {
        date.setDateStyle(mirvo::DateFormatter::Style::Short);
        date.setTimeStyle(mirvo::DateFormatter::Style::None);
        // A limit, not a fixed count: up to four decimals for rates and for shares.
        exchangeRate.setMaximumFractionDigits(4);
        shares.setMaximumFractionDigits(4);
    }

    mirvo::DateFormatter date;
    mirvo::NumberFormatter exchangeRate;
    mirvo::NumberFormatter shares;
};

const RowFormatters &formatters()
{
    // Built on the first call, when the first row needs a date, rate or share count.
    static const RowFormatters shared;
    return shared;
}

struct Captions
{
    // Translated when the first caption is asked for and then kept, so a later change of language
    // does not reach them.
    QString price = qvtLocalizedString(QStringLiteral("SH. PRICE"));
    QString commission = qvtLocalizedString(QStringLiteral("COMM"));
    QString income = qvtLocalizedString(QStringLiteral("DIV/INT INC."));
    QString exchangeRate = qvtLocalizedString(QStringLiteral("EX. RATE"));
    QString foreign = qvtLocalizedString(QStringLiteral("FOREIGN"));
    QString sharesOut = qvtLocalizedString(QStringLiteral("SH. OUT"));
    QString sharesIn = qvtLocalizedString(QStringLiteral("SH. IN"));
};

const Captions &captions()
{
    static const Captions shared;
    return shared;
}

// Nil and not-a-number give the empty text, as does a missing formatter.
QString formatted(const mirvo::NumberFormatter *formatter, const std::optional<Decimal> &value)
{
    if (!formatter || !value || value->isNaN())
        return QString();
    return formatter->stringFromNumber(*value);
}

// The frame moved onto the cell, then the text field's insets: 1 down, 2
// in on every side.
QRectF textRect(const QRectF &frame, const QRectF &cellRect)
{
    // A frame at (10, 0) of 80 by 17 in a cell at (100, 50) moves to (110, 50), drops to (110, 51)
    // and ends as (112, 53), 76 by 13.
    return frame.translated(cellRect.topLeft()).translated(0, 1).adjusted(2, 2, -2, -2);
}

// Builds one plan and is then dropped. It keeps references to the helper, the line item and the
// settings, so these must outlive it, and the helper must already be prepared for this very line
// item.
class PlanBuilder
{
public:
    PlanBuilder(QVTTransactionEditorLayoutHelper &helper, const QVTLineItem &lineItem, const QRectF &cellRect,
                const QVTRegisterRowPlan::Settings &settings)
        : m_helper(helper)
        , m_lineItem(lineItem)
        , m_transaction(lineItem.transaction())
        , m_cellRect(cellRect)
        , m_settings(settings)
    {
        // Without an account currency the formatter stays null, and formatted() then gives the
        // empty text for the account's amounts.
        if (const QVTCurrency *currency = lineItem.accountCurrency())
            m_accountFormatter = &currency->currencyFormatter();
        // With the setting on, every row is bold. With it off, a row in state 0 is bold, and one
        // in state 1 or 2 is plain.
        const bool bold = settings.clearedTransactionsInBold || lineItem.reconciledState() == 0;
        m_emphasis = bold ? Text::Bold : Text::Plain;
    }

    QVTRegisterRowPlan build()
    {
        QVTRegisterRowPlan plan;
        const QVTTransactionEditorLayoutHelper &h = m_helper;
        plan.cellRect = m_cellRect;
        // Saves regrowth and is no limit. A row with more texts grows the list, which may move the
        // entries and leave references from add() stale.
        plan.texts.reserve(16);

        // Selected rows and rows without a valid category colour leave the tint invalid, which
        // means none.
        if (!m_settings.selected && m_settings.categoryColour.isValid()) {
            QColor tint = m_settings.categoryColour.toRgb();
            // Replaces whatever alpha the category colour brought along, so a half transparent
            // colour tints as strongly as an opaque one.
            tint.setAlphaF(QVTRegisterRowPlan::kTintAlpha);
            plan.tint = tint;
        }

        addDate(plan);
        if (h.showTransactionNumber()) {
            // A missing number still adds an entry, with empty text. So text() returns null for a
            // field the layout leaves out, but not for one that merely has no value.
            const std::optional<qint64> number = m_transaction ? m_transaction->checkNumber() : std::nullopt;
            add(plan, Field::TransactionNumber, h.transactionNumberFrame(), number ? QString::number(*number) : QString(),
                Qt::AlignLeft, Text::Plain, Text::DisabledColour);
        }
        if (h.showSecurity()) {
            const QVTSecurity *security = m_lineItem.security();
            add(plan, Field::Security, h.securityFrame(), security ? security->displayNameLong() : QString(),
                Qt::AlignLeft, m_emphasis, Text::TextColour);
        }
        if (h.showPayee())
            add(plan, Field::Payee, h.payeeFrame(), m_transaction ? m_transaction->title() : QString(), Qt::AlignLeft,
                m_emphasis, Text::TextColour);
        if (h.showSecurityPrice())
            addWithCaption(plan, Field::SecurityPrice, h.securityPriceFrame(),
                           formatted(m_accountFormatter, m_lineItem.securityPricePerShare()), Text::TextColour,
                           captions().price);
        // The sign is turned for display: a commission held as -9.95 reads 9.95.
        if (h.showSecurityCommission())
            addWithCaption(plan, Field::SecurityCommission, h.securityCommissionFrame(),
                           formatted(m_accountFormatter, qvtfDecimalNumberByNegatingNumber(m_lineItem.securityCommission())),
                           Text::TextColour, captions().commission);
        if (h.showSecurityIncome())
            addWithCaption(plan, Field::SecurityIncome, h.securityIncomeFrame(),
                           formatted(m_accountFormatter, m_lineItem.securityIncome()), Text::TextColour,
                           captions().income);

        // Each row fills exactly one of the two, without a sign: outflows and
        // zero as withdrawals, inflows as deposits.
        // Amounts in the user's amount colours, a balance below zero in red;
        // a selected row keeps the selection's text colour.
        const Decimal amount = m_lineItem.accountAmount();
        // Taken from the signed amount, before the withdrawal's sign is dropped for its text. An
        // amount of -25 is coloured as -25 but written as 25 under Debit.
        const QColor amountColour = valueColour(amountColours(), amount);
        if (qvtfIsNegitiveNumberOrZero(amount))
            colour(add(plan, Field::Debit, h.debitFrame(),
                       formatted(m_accountFormatter, qvtfDecimalNumberByNegatingNumber(amount)), Qt::AlignRight,
                       m_emphasis, Text::TextColour),
                   amountColour);
        if (qvtfIsPositiveNumber(amount))
            colour(add(plan, Field::Credit, h.creditFrame(), formatted(m_accountFormatter, amount), Qt::AlignRight,
                       m_emphasis, Text::TextColour),
                   amountColour);
        if (h.showRunningBalance()) {
            // A function in the settings replaces the item's own balance altogether: when it
            // answers nothing, the balance is left empty and does not fall back to the item's.
            const std::optional<Decimal> balance =
                m_settings.runningBalance ? m_settings.runningBalance(m_lineItem) : m_lineItem.runningBalance();
            // The reference is used before the next text is appended, as an append may move the
            // list's entries.
            Text &shown = add(plan, Field::Balance, h.balanceFrame(), formatted(m_accountFormatter, balance),
                              Qt::AlignRight, Text::Plain, m_settings.selected ? Text::TextColour : Text::DarkGrey);
            if (qvtfIsNegitiveNumber(balance))
                colour(shown, valueColour(balanceColours(), *balance));
        }
        if (h.showAccount()) {
            const QVTAccount *account = m_lineItem.account();
            add(plan, Field::Account, h.accountFrame(), account ? account->name() : QString(), Qt::AlignRight,
                Text::Plain, Text::TextColour);
        }

        plan.clearedImageName = QVTRegisterRowPlan::clearedImageNameForState(m_lineItem.reconciledState());
        // The glyph's frame is only moved onto the cell; the text insets do not apply to it.
        plan.clearedRect = h.clearedFrame().translated(m_cellRect.topLeft());
        plan.clearedHighlighted = m_settings.clearedHighlighted;

        const QVTTransactionType *type = m_transaction ? m_transaction->transactionType() : nullptr;
        // Type, category and memo are added for every row, with no show flag asked. A missing type
        // or transaction leaves the text empty.
        add(plan, Field::TransactionType, h.transactionTypeFrame(), type ? type->localizedName() : QString(),
            Qt::AlignLeft, Text::Plain, Text::TextColour);
        // A split (three or more line items) shows its category text oblique.
        const bool split = m_lineItem.orderedSiblingLineItems().size() > 1;
        add(plan, Field::Category, h.categoryFrame(), QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(m_lineItem),
            Qt::AlignLeft, split ? Text::Oblique : Text::Plain, Text::DisabledColour);
        add(plan, Field::Memo, h.memoFrame(), m_transaction ? m_transaction->note() : QString(), Qt::AlignLeft,
            Text::Plain, Text::DisabledColour);
        if (h.showExchangeRate())
            addWithCaption(plan, Field::ExchangeRate, h.exchangeRateFrame(),
                           formatted(&formatters().exchangeRate, m_lineItem.exchangeRate()), Text::DisabledColour,
                           captions().exchangeRate);
        if (h.showTransactionAmount()) {
            const QVTCurrency *currency = m_transaction ? m_transaction->currency() : nullptr;
            // Written in the transaction's own currency, not the account's. Without a currency the
            // value is empty, while its caption can still show.
            addWithCaption(plan, Field::TransactionAmount, h.transactionAmountFrame(),
                           formatted(currency ? &currency->currencyFormatter() : nullptr, m_lineItem.transactionAmount()),
                           Text::DisabledColour, captions().foreign);
        }
        if (h.showSecurityShares()) {
            const std::optional<Decimal> shares = m_lineItem.securityShares();
            // Split by sign like the amounts: -10 is written as 10 under shares out, 10 as 10
            // under shares in, and zero counts as out.
            if (qvtfIsNegitiveNumberOrZero(shares))
                addWithCaption(plan, Field::SharesOut, h.securitySharesOutFrame(),
                               formatted(&formatters().shares, qvtfDecimalNumberByNegatingNumber(shares)),
                               Text::TextColour, captions().sharesOut);
            if (qvtfIsPositiveNumber(shares))
                addWithCaption(plan, Field::SharesIn, h.securitySharesInFrame(), formatted(&formatters().shares, shares),
                               Text::TextColour, captions().sharesIn);
        }

        // The ruling comes from the same helper state as the texts, so the helper must not be
        // prepared for another row in between.
        plan.strokes = QVTRegisterGridLines::wireFrameStrokes(h, m_cellRect);
        addPictureAndPaperclip(plan);
        return plan;
    }

private:
    void addDate(QVTRegisterRowPlan &plan)
    {
        const QDateTime date = m_transaction ? m_transaction->date() : QDateTime();
        const QRectF rect = textRect(m_helper.dateFrame(), m_cellRect);
        add(plan, Field::Date, m_helper.dateFrame(), date.isValid() ? formatters().date.format(date) : QString(),
            Qt::AlignHCenter, Text::Plain, Text::TextColour);
        // A date still to come is hatched behind its text.
        if (date.isValid() && m_settings.now.isValid() && date > m_settings.now)
            plan.hatchBox = QRectF(rect.x() - 2, rect.y() - 7, rect.width() + 6, m_helper.dateFrame().height() + 5);
    }

    static QColor valueColour(const QVTValueTransformer *colours, const Decimal &value)
    {
        // Without a transformer, or when its answer is not a colour, the result is an invalid
        // colour. colour() ignores that, and the text keeps the colour it was added with.
        return colours ? colours->transformedValue(QVariant::fromValue(value)).value<QColor>() : QColor();
    }
    // Looked up once: every row of every repaint asks.
    static const QVTValueTransformer *amountColours()
    {
        // The first answer is kept even if it is null, so the transformer must be registered
        // before the first row is planned.
        static const QVTValueTransformer *shared = QVTValueTransformer::valueTransformerForName(QStringLiteral("AmountColorTransformer"));
        return shared;
    }
    static const QVTValueTransformer *balanceColours()
    {
        static const QVTValueTransformer *shared = QVTValueTransformer::valueTransformerForName(QStringLiteral("RedAmountColorTransformer"));
        return shared;
    }

    // Unselected rows show the value's colour; the selection keeps its own.
    void colour(Text &text, const QColor &value) const
    {
        if (m_settings.selected || !value.isValid())
            return;
        // Both fields change together: the value's colour counts only when the entry is marked
        // ValueColour.
        text.colour = Text::ValueColour;
        text.valueColour = value;
    }

    // Appends one entry, with its frame moved and inset by textRect(), and returns it for later
    // changes. The reference points into the plan's list and holds until the next append.
    Text &add(QVTRegisterRowPlan &plan, Field field, const QRectF &frame, const QString &text,
              Qt::Alignment alignment, Text::Font font, Text::Colour colour)
    {
        Text entry;
        entry.field = field;
        entry.rect = textRect(frame, m_cellRect);
        // Turns a null string into an empty one, so that texts added here are never null.
        entry.text = text.isNull() ? QString(QLatin1String("")) : text;
        entry.alignment = alignment;
        entry.font = font;
        entry.colour = colour;
        plan.texts.append(entry);
        return plan.texts.last();
    }

    // A right-aligned plain value with its caption in the free part at its
    // left, 2 points lower; no caption where the value leaves a point or less.
    void addWithCaption(QVTRegisterRowPlan &plan, Field field, const QRectF &frame, const QString &value,
                        Text::Colour colour, const QString &caption)
    {
        // The rectangle is copied, not referenced, because the caption's own append below may move
        // the entry.
        const QRectF rect = add(plan, field, frame, value, Qt::AlignRight, Text::Plain, colour).rect;
        // Without a measuring function the value counts as taking no width, so the caption gets
        // the whole field.
        const double used = m_settings.textWidth ? m_settings.textWidth(value, Text::Plain) : 0;
        // In a rectangle 76 wide, a value of 50 leaves 26 for the caption. A value of 75.5 leaves
        // 0.5, which is too little, and no caption is added.
        const double free = rect.width() - used;
        if (free <= QVTRegisterRowPlan::kMinimumCaptionWidth)
            return;
        Text entry;
        entry.field = field;
        // Value and caption share the field; this flag alone tells them apart in text().
        entry.caption = true;
        entry.rect = QRectF(rect.x(), rect.y() + 2, free, rect.height());
        entry.text = caption;
        entry.alignment = Qt::AlignLeft;
        entry.font = Text::Caption;
        entry.colour = Text::LightGrey;
        plan.texts.append(entry);
    }

    void addPictureAndPaperclip(QVTRegisterRowPlan &plan)
    {
        // Inset by 4 on every side, so a frame of 40 by 40 holds a picture of 32 by 32. The
        // rectangle is set even when no picture is shown, since the paperclip's place depends on
        // its width.
        const QRectF rect = m_helper.imageFrame().translated(m_cellRect.topLeft()).adjusted(4, 4, -4, -4);
        plan.pictureRect = rect;
        if (m_helper.showTransactionIcons())
            plan.pictureURL = QVTLineItemFeatureDisplay::imageURL(m_lineItem);
        // Whether or not pictures are shown. Counted from the cell's left
        // edge, so that a column left of the row cell does not take it.
        if (m_transaction && QVTTransactionFeatureDisplay::hasFileAttachment(*m_transaction)) {
            plan.showsPaperclip = true;
            // With a picture 32 wide, the paperclip's point lies 23 to the right of the cell's
            // left edge, at the cell's top.
            plan.paperclipPoint = QPointF(m_cellRect.x() + rect.width() - 9, m_cellRect.y());
        }
    }

    QVTTransactionEditorLayoutHelper &m_helper;
    const QVTLineItem &m_lineItem;
    const QVTTransaction *m_transaction;
    QRectF m_cellRect;
    const QVTRegisterRowPlan::Settings &m_settings;
    const mirvo::NumberFormatter *m_accountFormatter = nullptr;
    Text::Font m_emphasis = Text::Bold;
};

} // namespace

void QVTRegisterRowPlan::prepareHelper(QVTTransactionEditorLayoutHelper &helper, const QVTLineItem &lineItem,
                                       double width)
{
    // Width, style and the income flag are all set on each call, so a helper shared between rows
    // keeps none of the three from the row before.
    helper.setEditorWidth(width);
    helper.setEditorLayoutStyle(QVTLineItemLayout::transactionEditorLayoutStyle(lineItem));
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    // A line item without a transaction or type turns the income field off.
    helper.setShowSecurityIncome(type && type->securityIncomeType() != 0);
}

QVTRegisterRowPlan QVTRegisterRowPlan::forLineItem(QVTTransactionEditorLayoutHelper &helper,
                                                   const QVTLineItem &lineItem, const QRectF &cellRect,
                                                   const Settings &settings)
{
    // The helper gets just the width, so its frames are relative to the cell; the builder adds the
    // cell's position.
    prepareHelper(helper, lineItem, cellRect.width());
    return PlanBuilder(helper, lineItem, cellRect, settings).build();
}

QString QVTRegisterRowPlan::clearedImageNameForState(int reconciledState)
{
    switch (reconciledState) {
    case 2: return QStringLiteral("line_item_reconciled.png");
    case 1: return QStringLiteral("line_item_cleared.png");
    default: return QStringLiteral("line_item_uncleared.png");
    }
}

const QVTRegisterRowText *QVTRegisterRowPlan::text(QVTRegisterRowField field, bool caption) const
{
    // Finds the first match in drawing order. The pointer leads into this plan's list, so it is
    // good only while the plan lives and its texts are unchanged.
    for (const QVTRegisterRowText &entry : texts)
        if (entry.field == field && entry.caption == caption)
            return &entry;
    return nullptr;
}
