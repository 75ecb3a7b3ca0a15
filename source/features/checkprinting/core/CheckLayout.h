#pragma once

#include "GraphicLayout.h"

#include <QVariantMap>

// What a check view decides, without a widget: the default fields of the
// four check styles (0 standard, 1 wallet, 2 voucher, 3 custom), filling
// them from a check content dictionary, which fields may be deleted, and
// the optional payee-address field. The view is flipped: y grows down.
class CheckLayout : public GraphicLayout
{
public:
    enum Style { Standard = 0, Wallet = 1, Voucher = 2, Custom = 3 };
    static constexpr double kCheckHeight = 252;
    static constexpr double kVoucherHeight = 758;

    // The standard fields in the frame.
    explicit CheckLayout(const QRectF &frame = QRectF(0, 0, 612, kCheckHeight));

    bool isFlipped() const override { return true; }
    int checkStyle() const { return m_checkStyle; }
    // Stores the style and sets up its default fields.
    void setCheckStyle(int style);
    void setupGraphicsForCheckStyle(int style);
    void setupGraphicsForStandardCheck();
    void setupGraphicsForWalletCheck();
    void setupGraphicsForVoucherCheck();
    void setupGraphicsForCustomCheck();

    // Type 0 adds the payee-address field unless it is there; every type redraws.
    void addFieldOfType(int type);
    // Writes each key's text into the fields showing it; a field whose key
    // is missing gets an empty text. The signature line keeps its text.
    void setContentInfo(const QVariantMap &content);

    // Only pictures and the payee-address field may be deleted.
    void tryDeleteOfSelectedGraphics() override;
    GraphicPtr newGraphicWithAttributes(const QVariantMap &attributes) override;
    void hideAllInfoShownForMovingGraphics() override;
    void paint(QPainter &painter, const QRectF &rect, bool onScreen) const override;

    // The user's own card for the custom check's sample; set before set-up.
    void setOwnNameAndAddress(const QString &text) { m_ownNameAndAddress = text; }

private:
    template<typename G>
    G *addField(const char *identifier, const QRectF &bounds, unsigned resize, const QString &text);
    std::shared_ptr<Graphic> makePayeeAddress() const;

    int m_checkStyle = Standard;
    QString m_ownNameAndAddress;
};
