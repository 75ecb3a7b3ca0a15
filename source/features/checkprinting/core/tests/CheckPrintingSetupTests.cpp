/*
 * Checks the whole path from the print setup to a finished PDF. QVTCheckPrintingSetup owns the
 * page view and the check views on it, and switches both when the style, the grid or the page
 * settings change. Its layout can be taken as a map, archived, and applied to another setup.
 * QVTCheckPrintJob::layOut() fills a setup with one view for each line item, and
 * qvtWriteCheckPDF() then writes that same setup to a file, so laying out has to come first.
 */
#include "CheckPrintingTestSupport.h"

#include "CheckLayoutArchive.h"
#include "QVTAddressBook.h"
#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintingSetup.h"
#include "QVTCheckTextAttributes.h"
#include "TextGraphic.h"

#include "defaults/UserDefaults.h"

#include <poppler-qt6.h>

namespace {

// The frame is the check's place on the page view, while the bounds of its fields are relative to
// the check.
QRectF frameOf(const QVTCheckPrintingSetup &setup, int index)
{
    return setup.checkViews().at(index)->frame();
}

TEST(CheckPrintingSetupTest, TheWindowStartsWithThreeStandardChecks)
{
    QVTCheckPrintingSetup setup;
    ASSERT_EQ(setup.checkViews().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frameOf(setup, i), QRectF(0, 252 * i, 612, 252)) << i;
        EXPECT_EQ(setup.checkViews()[i]->selectable(), i == 0) << i;
        // Equal lists of pointers mean that the views show the same field objects, so an edit in
        // the first check appears in the others.
        EXPECT_EQ(setup.checkViews()[i]->graphics(), setup.firstCheckView()->graphics());
    }
    const QVariantMap info = setup.checkLayoutInfo();
    EXPECT_EQ(info.value(QStringLiteral("checkStyle")).toInt(), 0);
    EXPECT_EQ(info.value(QStringLiteral("checkFrame")), QStringLiteral("{{0, 0}, {612, 252}}"));
    EXPECT_EQ(info.value(QStringLiteral("graphicsAttributes")).toList().size(), 5);
    EXPECT_EQ(info.value(QStringLiteral("printInfo")).value<CheckPrintInfo>(), CheckPrintInfo::defaults());
}

// A style decides how many checks a sheet holds and which can be edited. The voucher check fills
// the sheet alone; going back to another style has to restore three views.
TEST(CheckPrintingSetupTest, StylesChangeTheChecksOnThePage)
{
    QVTCheckPrintingSetup setup;
    setup.setCheckStyle(CheckLayout::Voucher);
    ASSERT_EQ(setup.checkViews().size(), 1);
    EXPECT_EQ(frameOf(setup, 0).height(), 758);
    EXPECT_EQ(setup.pageView().numberOfChecksPerPage(), 1);
    EXPECT_EQ(setup.firstCheckView()->graphicWithIdentifier(QStringLiteral("voucherDate1"))->bounds().y(), 306);

    setup.setCheckStyle(CheckLayout::Custom);
    ASSERT_EQ(setup.checkViews().size(), 3);
    for (const auto &view : setup.checkViews()) {
        // In the custom style every view accepts selection, unlike the standard one, where it is
        // the first alone.
        EXPECT_TRUE(view->selectable());
        EXPECT_EQ(view->graphics(), setup.firstCheckView()->graphics());
        EXPECT_NE(view->graphicWithIdentifier(QStringLiteral("signatureLine")), nullptr);
    }
    setup.setCheckStyle(CheckLayout::Standard);
    EXPECT_EQ(setup.checkViews().size(), 3);
    EXPECT_FALSE(setup.checkViews()[1]->selectable());

    // A field added after the views were made has to reach each of them.
    setup.addFieldOfType(0);
    for (const auto &view : setup.checkViews())
        EXPECT_NE(view->graphicWithIdentifier(QStringLiteral("payeeAddress")), nullptr);
}

TEST(CheckPrintingSetupTest, GridAndPageSetUpAreKept)
{
    {
        QVTCheckPrintingSetup setup;
        setup.setDrawsGrid(false);
        EXPECT_FALSE(mirvo::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("checkViewDrawsGrid")));
    }
    // The first setup is gone by now, so the value can come only from the stored defaults.
    QVTCheckPrintingSetup next;
    EXPECT_FALSE(next.drawsGrid());
    EXPECT_FALSE(next.checkViews()[2]->drawsGrid());
    // Puts the stored setting back to true, since it outlives this setup and would reach later
    // ones.
    next.setDrawsGrid(true);

    CheckPrintInfo a4;
    a4.paperSize = QSizeF(595, 842);
    a4.margins = QMarginsF(20, 30, 20, 30);
    next.didEndPageLayout(false, a4); // cancelled: nothing changes
    EXPECT_EQ(next.printInfo(), CheckPrintInfo::defaults());
    next.didEndPageLayout(true, a4);
    // The checks take the size of a slot of the sheet: a third of its
    // printable height, its printable width; stacked from the top margin.
    const double slot = (842 - 60) / 3.0;
    EXPECT_EQ(frameOf(next, 1), QRectF(0, slot, 595 - 30, slot));
    EXPECT_DOUBLE_EQ(next.checkHeight(), slot);
    EXPECT_DOUBLE_EQ(next.checkWidth(), 565);
}

// Edits a wallet check, sends it through the archive and applies it to a new setup.
TEST(CheckPrintingSetupTest, AStoredLayoutAppliesItsFrameAndFields)
{
    QVTCheckPrintingSetup editor;
    editor.setCheckStyle(CheckLayout::Wallet);
    editor.setTopMargin(36);
    editor.setLeftMargin(18);
    editor.firstCheckView()->graphicWithIdentifier(QStringLiteral("memo"))->moveBy(QSizeF(10, 5));
    mirvo::Error error;
    const QByteArray stored = QVTCheckLayoutArchive::archive(editor.checkLayoutInfo(), &error);
    ASSERT_FALSE(stored.isEmpty()) << error.localizedDescription().toStdString();
    const std::optional<QVariantMap> layout = QVTCheckLayoutArchive::unarchive(stored, &error);
    ASSERT_TRUE(layout);

    QVTCheckPrintingSetup other;
    // The style comes first because it sets up the fields. Stored attributes for a field that does
    // not exist yet, such as the wallet stubs, would be skipped.
    other.setCheckStyle(layout->value(QStringLiteral("checkStyle")).toInt());
    other.applyCheckViewFrameLayoutInfo(layout);
    other.applyGraphicsLayoutAttributes(layout->value(QStringLiteral("graphicsAttributes")).toList());
    EXPECT_EQ(frameOf(other, 0), QRectF(18, 36, 612, 252));
    // The wallet memo starts at (252, 188), and the move by (10, 5) takes it to (262, 193).
    EXPECT_EQ(other.firstCheckView()->graphicWithIdentifier(QStringLiteral("memo"))->bounds(),
              QRectF(262, 193, 200, 20));
    EXPECT_EQ(other.checkLayoutInfo().value(QStringLiteral("checkStyle")).toInt(), 1);
}

class CheckPrintTest : public ::testing::Test
{
protected:
    void SetUp() override { mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US"))); }
    CheckDocument m_doc;
    QTemporaryDir m_dir;
};

// Ten checks need four sheets: check 9 is on page 9 / 3 + 1 = 4.
TEST_F(CheckPrintTest, TenChecksLandThreeToASheetInSelectionOrder)
{
    QList<QVTLineItem *> items;
    for (int i = 0; i < 10; ++i)
        items.append(m_doc.pay(m_doc.checking, "-10", QStringLiteral("Payee %1").arg(i), 100 + i));
    QVTCheckPrintingSetup setup;
    const QVTCheckPrintJob job = QVTCheckPrintJob::layOut(setup, items, std::nullopt, QVTAddressBook());
    // Having no stored layout does not stop the job. It is noted once in the log, and the checks
    // are laid out regardless.
    EXPECT_EQ(job.log, QStringList{QString::fromLatin1(QVTCheckPrintJob::kNilLayoutMessage)});
    ASSERT_EQ(job.checks.size(), 10);
    EXPECT_EQ(job.pages, 4);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(job.checks[i].page, i / 3 + 1) << i;
        // View i must show item i, or a payee would end up on a check with another number.
        auto *payee = dynamic_cast<TextGraphic *>(setup.checkViews()[i]->graphicWithIdentifier(QStringLiteral("payee")));
        EXPECT_EQ(payee->text(), QStringLiteral("Payee %1").arg(i));
    }
}

// Reads the written file back with Poppler. The custom style is used because it has the routing
// number field, which is set in the GnuMICR font.
TEST_F(CheckPrintTest, APrintedPdfCarriesTheFieldsAndEmbedsTheMicrFont)
{
    QVTCheckPrintingSetup editor;
    editor.setCheckStyle(CheckLayout::Custom);
    QVariantMap layout = editor.checkLayoutInfo();
    QVTCheckPrintingSetup setup;
    const QList<QVTLineItem *> items{m_doc.pay(m_doc.checking, "-250", QStringLiteral("Grocer"), 7),
                                     m_doc.pay(m_doc.checking, "-12.5", QStringLiteral("Baker"), 8),
                                     m_doc.pay(m_doc.checking, "-3", QStringLiteral("Florist"), 9),
                                     m_doc.pay(m_doc.checking, "-4", QStringLiteral("Tailor"), 10)};
    const QVTCheckPrintJob job = QVTCheckPrintJob::layOut(setup, items, layout, QVTAddressBook());
    EXPECT_TRUE(job.log.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("checks.pdf"));
    mirvo::Error error;
    ASSERT_TRUE(qvtWriteCheckPDF(path, setup, &error)) << error.localizedDescription().toStdString();

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    // Four checks at three to a sheet.
    ASSERT_EQ(pdf->numPages(), 2);
    std::unique_ptr<Poppler::Page> first = pdf->page(0);
    EXPECT_EQ(first->pageSizeF(), QSizeF(612, 792));
    const auto textAt = [&first](const QRectF &rect) { return first->text(rect).simplified(); };
    // The second check starts at 252, and its payee field lies at (72, 89) within it. The area
    // begins 2 points earlier to catch the glyph edges, and taking the first word ignores other
    // text in the strip.
    EXPECT_EQ(textAt(QRectF(72 - 2, 252 + 89 - 2, 300, 24)).section(QLatin1Char(' '), 0, 0), QStringLiteral("Baker"));
    // simplified() strips blanks at both ends, so a blank in front of the words does not show
    // here.
    EXPECT_TRUE(textAt(QRectF(20, 116, 470, 24)).startsWith(QStringLiteral("Two Hundred Fifty and 00/100")))
        << textAt(QRectF(20, 116, 470, 24)).toStdString();
    bool micrEmbedded = false;
    // The name is searched rather than compared because an embedded subset carries a prefix before
    // the font name.
    for (const Poppler::FontInfo &font : pdf->fonts())
        micrEmbedded |= font.name().contains(QStringLiteral("GnuMICR")) && font.isEmbedded();
    EXPECT_TRUE(micrEmbedded);
}

TEST_F(CheckPrintTest, AnUnwritablePdfIsAnError)
{
    QVTCheckPrintingSetup setup;
    // The returned job is not needed: layOut() changes the setup in place, and that is what gets
    // written.
    QVTCheckPrintJob::layOut(setup, {m_doc.pay(m_doc.checking, "-1", QStringLiteral("X"))}, std::nullopt,
                             QVTAddressBook());
    mirvo::Error error;
    // The folders in the path do not exist, so opening the file fails although the checks are
    // ready.
    EXPECT_FALSE(qvtWriteCheckPDF(m_dir.filePath(QStringLiteral("no/such/folder/c.pdf")), setup, &error));
    EXPECT_FALSE(error.isNull());
}

} // namespace
