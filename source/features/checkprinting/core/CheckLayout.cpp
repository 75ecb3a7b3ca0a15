/*
 * Builds the set of fields for each check style, fills them with sample or real text and paints
 * them. The wallet, voucher and custom styles start from the standard fields and add their own.
 * Fields are known by their identifiers, which link the builders, the content table, deletion and
 * the restoring of saved graphics. Changing the style rebuilds the fields, while setContentInfo
 * only replaces the text in those present.
 */
#include "CheckLayout.h"
#include "locale/TranslationKeys.h"

#include "ImageGraphic.h"
#include "QVTCheckTextAttributes.h"
#include "QVTMicrFont.h"
#include "TextGraphic.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

QString checkViewText(const char *text)
{
    return mirvo::translatedText("CheckView", text);
}

// Works on its own copy and replaces just the paragraph style, so the font and other attributes
// are kept.
QVariantMap aligned(QVariantMap attributes, Qt::Alignment alignment)
{
    attributes.insert(QLatin1String(QVTCheckText::kParagraphStyleKey),
                      QVariant::fromValue(QVTParagraphStyle{int(alignment)}));
    return attributes;
}

QString sampleDate() { return checkViewText("1/15/2008"); }
QString samplePayee() { return checkViewText("This is the payee and where it will go"); }
QString sampleAmount() { return checkViewText("123.45"); }
QString sampleMemo() { return checkViewText("This is the memo"); }
QString samplePayeeAddress() { return QStringLiteral("Jane Appleseed\n1 Orchard Lane\nSpringfield, VT 05156"); }

// Content keys and the fields that show them, in filling order.
const QList<std::pair<const char *, QList<const char *>>> &contentFields()
{
    // One key may fill several fields, and identifiers the current style lacks are skipped. On a
    // voucher check "payee" reaches payee, voucherPayee1 and voucherPayee2, but no stubPayee. A
    // new field that shows content needs its identifier here, or it keeps its sample text.
    static const QList<std::pair<const char *, QList<const char *>>> fields = {
        {"payee", {"payee", "stubPayee", "voucherPayee1", "voucherPayee2"}},
        {"amountAsText", {"amountAsText"}},
        {"amount", {"amount", "stubAmount", "voucherAmount1", "voucherAmount2"}},
        {"date", {"date", "stubDate", "voucherDate1", "voucherDate2"}},
        {"memo", {"memo", "stubMemo", "voucherMemo1", "voucherMemo2"}},
        {"checkNumber", {"checkNumber"}},
        {"accountNumber", {"accountNumber"}},
        {"routingNumber", {"routingNumber"}},
        {"payeeAddress", {"payeeAddress"}},
        {"nameAndAddress", {"nameAndAddress"}},
        {"bankNameAndAddress", {"bankNameAndAddress"}},
    };
    return fields;
}

} // namespace

CheckLayout::CheckLayout(const QRectF &frame)
{
    setFrame(frame);
    setupGraphicsForStandardCheck();
}

template<typename G>
G *CheckLayout::addField(const char *identifier, const QRectF &bounds, unsigned resize, const QString &text)
{
    auto graphic = std::make_shared<G>();
    graphic->setBounds(bounds);
    graphic->setResizeConstraints(resize);
    graphic->setFrameType(0);
    graphic->setString(text);
    graphic->setIdentifier(QLatin1String(identifier));
    // The pointer is taken before the move empties the shared pointer, so that callers can go on
    // to set attributes.
    G *field = graphic.get();
    appendGraphic(std::move(graphic));
    return field;
}

void CheckLayout::setCheckStyle(int style)
{
    // A known style replaces the fields, and with them any changes made to them or a payee address
    // added earlier. An unknown one is stored but leaves the fields as they are.
    m_checkStyle = style;
    setupGraphicsForCheckStyle(style);
}

void CheckLayout::setupGraphicsForCheckStyle(int style)
{
    switch (style) {
    case Standard: setupGraphicsForStandardCheck(); break;
    case Wallet: setupGraphicsForWalletCheck(); break;
    case Voucher: setupGraphicsForVoucherCheck(); break;
    case Custom: setupGraphicsForCustomCheck(); break;
    default: break;
    }
}

void CheckLayout::setupGraphicsForStandardCheck()
{
    setGraphics({});
    // The selection must not go on holding graphics that are no longer in the layout.
    deselectAllGraphics();
    addField<TextGraphic>("date", QRectF(504, 44, 72, 20), 1, sampleDate());
    addField<TextGraphic>("payee", QRectF(72, 89, 300, 20), 1, samplePayee());
    // Starts with no text so that the fill side and alignment are in place before the sample is
    // set. The other aligned fields are built in the same order.
    auto *amount = addField<FillCharactersTextGraphic>("amount", QRectF(504, 89, 72, 20), 1, QString());
    amount->setFillRightOfText(false);
    amount->setTextAttributes(aligned(amount->textAttributes(), Qt::AlignRight));
    amount->setString(sampleAmount());
    addField<FillCharactersTextGraphic>("amountAsText", QRectF(20, 116, 468, 20), 1,
                                        checkViewText("One hundred twenty three and 45/100"));
    addField<TextGraphic>("memo", QRectF(72, 188, 200, 20), 1, sampleMemo());
    setNeedsDisplay();
}

void CheckLayout::setupGraphicsForWalletCheck()
{
    // Has to come first, as it empties the layout before adding the shared fields.
    setupGraphicsForStandardCheck();
    // Makes room for the stub on the left: the stub's fields end at 136 at most, and after the
    // shift of 180 the leftmost of these, amountAsText, starts at 200. The date and amount stay
    // where they are.
    for (const char *moved : {"payee", "amountAsText", "memo"})
        if (Graphic *g = graphicWithIdentifier(QLatin1String(moved)))
            g->moveBy(QSizeF(180, 0));
    const double h = bounds().height();
    addField<TextGraphic>("stubAmount", QRectF(10, 110, 100, 20), 1, sampleAmount());
    addField<TextGraphic>("stubPayee", QRectF(10, 60, 126, 50), 3, samplePayee());
    addField<TextGraphic>("stubDate", QRectF(10, 12, 72, 20), 1, sampleDate());
    // Placed from the bottom edge: with a height of 200 it runs from 142 to 192, leaving 8 points
    // free.
    addField<TextGraphic>("stubMemo", QRectF(10, h - 58, 126, 50), 3, sampleMemo());
    setNeedsDisplay();
}

void CheckLayout::setupGraphicsForVoucherCheck()
{
    setupGraphicsForStandardCheck();
    // The frame's height when this runs is the distance between the repeated parts. With 200, the
    // two payee copies stand at 299 and 499.
    const double h = frame().height();
    addField<TextGraphic>("voucherAmount1", QRectF(432, h + 99, 100, 20), 1, sampleAmount());
    addField<TextGraphic>("voucherAmount2", QRectF(432, 2 * h + 99, 100, 20), 1, sampleAmount());
    addField<TextGraphic>("voucherPayee1", QRectF(72, h + 99, 216, 20), 1, samplePayee());
    addField<TextGraphic>("voucherPayee2", QRectF(72, 2 * h + 99, 216, 20), 1, samplePayee());
    addField<TextGraphic>("voucherDate1", QRectF(432, h + 54, 72, 20), 1, sampleDate());
    addField<TextGraphic>("voucherDate2", QRectF(432, 2 * h + 54, 72, 20), 1, sampleDate());
    addField<TextGraphic>("voucherMemo1", QRectF(72, h + 198, 120, 20), 1, sampleMemo());
    addField<TextGraphic>("voucherMemo2", QRectF(72, 2 * h + 198, 120, 20), 1, sampleMemo());
    setNeedsDisplay();
}

void CheckLayout::setupGraphicsForCustomCheck()
{
    setupGraphicsForStandardCheck();
    const double h = bounds().height();
    const double w = bounds().width();
    // The account's own name and address win; the sample stands in when there are none.
    const QString own = m_ownNameAndAddress.isEmpty() ? checkViewText("Your Name\nAddress not in Address Book") : m_ownNameAndAddress;
    auto *name = addField<TextGraphic>("nameAndAddress", QRectF(16, 8, 144, 64), 3, QString());
    name->setTextAttributes(aligned(name->textAttributes(), Qt::AlignHCenter));
    name->setString(own);
    auto *bank = addField<TextGraphic>("bankNameAndAddress", QRectF(250, 8, 144, 64), 3, QString());
    bank->setTextAttributes(aligned(bank->textAttributes(), Qt::AlignHCenter));
    bank->setString(checkViewText("Some Bank\n12345 First St.\nSome City, VT 05346"));
    addField<FixedFontTextGraphic>("routingNumber", QRectF(20, h - 22, 110, 20), 1, QStringLiteral("a1212121212a"));
    auto *account = addField<TextGraphic>("accountNumber", QRectF(140, h - 22, 200, 20), 1, QString());
    account->setTextAttributes(QVTMicrFont::micrFontAttributes());
    account->setString(QStringLiteral("123412341234c 1234"));
    // Placed from the right edge, so the number ends 10 points inside the check whatever its
    // width.
    auto *number = addField<TextGraphic>("checkNumber", QRectF(w - 50, 20, 40, 20), 1, QString());
    number->setTextAttributes(aligned(number->textAttributes(), Qt::AlignRight));
    number->setString(QStringLiteral("123"));
    // The signature line is made of text and not drawn as a stroke. In English, 13 copies of 20
    // characters with 12 spaces between them give 272 characters for a field 240 points wide.
    QStringList signature;
    for (int i = 0; i < 13; ++i)
        signature.append(checkViewText("AUTHORIZED SIGNATURE"));
    auto *line = addField<TextGraphic>("signatureLine", QRectF(342, 198, 240, 20), 1, QString());
    line->setTextAttributes(aligned(TextGraphic::signatureLineAttributes(), Qt::AlignHCenter));
    line->setString(signature.join(QLatin1Char(' ')));
    setNeedsDisplay();
}

// The field is returned unattached; the caller appends it.
std::shared_ptr<Graphic> CheckLayout::makePayeeAddress() const
{
    auto graphic = std::make_shared<TextGraphic>();
    graphic->setBounds(QRectF(72, 129, 130, 52));
    graphic->setResizeConstraints(3);
    graphic->setFrameType(0);
    graphic->setString(samplePayeeAddress());
    graphic->setIdentifier(QStringLiteral("payeeAddress"));
    return graphic;
}

void CheckLayout::addFieldOfType(int type)
{
    // Type 0 is the payee address, and a second one is refused because lookups go by identifier.
    // Other types add nothing.
    if (type == 0 && !graphicWithIdentifier(QStringLiteral("payeeAddress")))
        appendGraphic(makePayeeAddress());
    setNeedsDisplay();
}

void CheckLayout::setContentInfo(const QVariantMap &content)
{
    for (const auto &[key, identifiers] : contentFields()) {
        // A missing key gives an empty string, which clears the field. A check without a memo thus
        // prints a blank there and not the sample memo.
        const QString text = content.value(QLatin1String(key)).toString();
        for (const char *identifier : identifiers)
            if (auto *field = dynamic_cast<TextGraphic *>(graphicWithIdentifier(QLatin1String(identifier))))
                field->setString(text);
    }
    setNeedsDisplay();
}

void CheckLayout::tryDeleteOfSelectedGraphics()
{
    // Collected first and removed afterwards, so the selection is not changed while it is being
    // walked. Fields other than pictures and the payee address are left alone, so the check keeps
    // its basic fields.
    QList<Graphic *> doomed;
    for (const GraphicPtr &g : selected())
        if (g->kind() == Graphic::Kind::Image || g->identifier() == QLatin1String("payeeAddress"))
            doomed.append(g.get());
    removeGraphics(doomed);
}

GraphicLayout::GraphicPtr CheckLayout::newGraphicWithAttributes(const QVariantMap &attributes)
{
    GraphicPtr made = GraphicLayout::newGraphicWithAttributes(attributes);
    if (attributes.value(QStringLiteral("identifier")).toString() != QLatin1String("payeeAddress"))
        return made;
    // A saved payee address is rebuilt as a plain text field in place of the base class's graphic.
    // The text is set last, so the sample shows whatever setAttributes left there.
    auto graphic = std::make_shared<TextGraphic>();
    graphic->setAttributes(attributes);
    graphic->setString(samplePayeeAddress());
    return graphic;
}

void CheckLayout::hideAllInfoShownForMovingGraphics()
{
    // The null graphic tells the listener that nothing is being moved any more.
    GraphicLayout::hideAllInfoShownForMovingGraphics();
    if (didMoveGraphic)
        didMoveGraphic(this, nullptr);
}

// The background goes down before the base class paints, so it lies under the fields.
void CheckLayout::paint(QPainter &painter, const QRectF &rect, bool onScreen) const
{
    // A blank sheet gets the check's background when printed.
    if (m_checkStyle == Custom && !onScreen)
        drawBackgroundGradientInRect(painter, rect);
    GraphicLayout::paint(painter, rect, onScreen);
    // The voucher's dividing lines are a screen aid and are not printed. They split the frame into
    // three equal parts: a height of 600 puts them at 200 and 400.
    if (onScreen && drawsBorder() && m_checkStyle == Voucher) {
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        const double h = frame().height();
        painter.drawLine(QPointF(0, h / 3), QPointF(bounds().width(), h / 3));
        painter.drawLine(QPointF(0, 2 * h / 3), QPointF(bounds().width(), 2 * h / 3));
    }
}
