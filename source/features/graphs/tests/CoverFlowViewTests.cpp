// The register's cover flow on the graphs' engines: twelve cards whose
// pictures the loader renders from category images, the position graph
// under them, and input through the views. Widgets off screen.
#include "RowsTestSupport.h"

#include "QVTCoverFlowController.h"
#include "QVTCoverFlowView.h"
#include "QVTCoverItem.h"
#include "QVTCoverItemLayout.h"
#include "QVTLineItemCoverFlow.h"
#include "QVTTransactionCoverFlowViewController.h"
#include "QVTXYGraphContainerView.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace mirvo;

namespace {

// A diagonal gradient with a translucent white disc in the middle, so that each category's picture
// can be told apart on the cards by its colours.
QImage artwork(const QColor &from, const QColor &to)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(160, 120), 70, 70);
    return image;
}

// Puts the cover flow into a real window over a saved register of twelve line items; layout and
// projection need actual sizes, so SetUp() ends only when the window is exposed.
class RegisterCoverFlowTest : public RowsTest
{
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        QVTLineItemCoverFlow::registerCoverFlowKeys();
        coverFlow.setUserDefaults(defaults.get());
        Error error;
        ASSERT_TRUE(food->setImage(artwork(QColor(240, 150, 40), QColor(200, 60, 30)), QStringLiteral("food"), &error));
        ASSERT_TRUE(rent->setImage(artwork(QColor(60, 120, 220), QColor(20, 40, 120)), QStringLiteral("rent"), &error));
        const char *amounts[] = {"-84.20", "2500", "-900", "-42.10", "-12", "-61.35",
                                 "-900", "-23.80", "1200", "-17.45", "-900", "-55"};
        for (int i = 0; i < 12; ++i) {
            // Deposits get no category account; of the payments, every third goes to rent and the
            // others to food. That gives rent to 2, 5 and 11, food to 0, 3, 4, 6, 7, 9 and 10, and
            // none to 1 and 8. The payee goes by position alone, so the deposit at 8 still says
            // Landlord.
            QVTAccount *other = amounts[i][0] != '-' ? nullptr : i % 3 == 2 ? static_cast<QVTAccount *>(rent) : food;
            lineItems.append(payment(amounts[i], other, i % 3 == 2 ? QStringLiteral("Landlord") : QStringLiteral("Grocer")));
        }
        ASSERT_TRUE(package->save(&error));
        // Replaces the list in booking order with the account's own order, which is the one the
        // cards and the indices in the test refer to.
        lineItems = checking->orderedLineItems();
        coverFlow.setRepresentedObject(package.get());
        coverFlow.setPrimaryAccount(checking);
        coverFlow.setVisibleLineItems(lineItems);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(coverFlow.view());
        window.resize(900, 520);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every card the layout finds in view has its own picture.
    bool picturesLoaded() const
    {
        QVTCoverFlowController *controller = coverFlow.coverFlowController();
        const QVTLayer *body = controller->bodyLayer();
        // Cards out of view are not asked for a picture. With no card in view the loop does not
        // run and the answer is true.
        for (qsizetype index : QVTCoverItemLayout::layoutManager().desktopImageIndicesOfLayer(*body, body->bounds()))
            if (controller->visibleCoverItems().at(std::size_t(index))->imageOfSize({}).isNull())
                return false;
        return true;
    }
    bool settled() const
    {
        // Positions and colours are only worth checking when both the cards and the graph have
        // stopped moving.
        return picturesLoaded() && !coverFlow.coverFlowView()->isAnimating() && !coverFlow.graphView()->isAnimating();
    }

    QVTTransactionCoverFlowViewController coverFlow;
    QList<QVTLineItem *> lineItems;
    QWidget window;
};

} // namespace

TEST_F(RegisterCoverFlowTest, TwelveCardsTurnInPerspectiveWithTheirPicturesOverTheRunningBalance)
{
    coverFlow.selectLineItems({lineItems[5]});
    // Pictures arrive some time after the selection, so the generous limit covers the loader as
    // well as the animation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 30000));
    QVTCoverFlowController *controller = coverFlow.coverFlowController();
    EXPECT_EQ(controller->totalDesktopImages(), 12);
    EXPECT_EQ(controller->headerTextLayer()->text(), lineItems[5]->transaction()->title());
    // The selected card's picture is the category's, rendered with its band.
    const QImage picture = controller->visibleCoverItems().at(5)->imageOfSize({});
    EXPECT_GE(picture.width(), 256);
    // The layer must show the loaded picture itself and not something put there until it came.
    EXPECT_EQ(controller->visibleCoverItems().at(5)->layer()->contents(), picture);
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    EXPECT_TRUE(window.grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(QStringLiteral("graphs-cover-flow.png"))));

    // A click on the card to the right of the selection selects it; the
    // slider and the aspect follow.
    const QVTLayer *right = controller->visibleCoverItems().at(6)->layer();
    const QPolygonF quad = controller->projectedQuadOfLayer(*right);
    // Corners 1 and 2 bound the right side of the projected card; their midpoint is moved 6 points
    // inwards so that the click lands on the card.
    const QPointF edge = (quad[1] + quad[2]) / 2 - QPointF(6, 0); // its outer edge, not under the selected card
    QVTCoverFlowView *view = coverFlow.coverFlowView();
    // The projected quad counts y upwards from the bottom and a widget counts downwards from the
    // top, so y is flipped: in a view 300 high, 100 becomes 200.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(int(edge.x()), view->height() - int(edge.y())));
    EXPECT_EQ(coverFlow.selectedIndex(), 6);
    // The slider counts from one, so index 6 stands at 7.
    EXPECT_EQ(coverFlow.selectedCoverItemSlider()->value(), 7);
    // The wheel and the keys of either view move it.
    QTest::keyClick(coverFlow.graphView(), Qt::Key_Left);
    EXPECT_EQ(coverFlow.selectedIndex(), 5);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(coverFlow.selectedIndex(), 6);
    // The duration is one static value that the next key press changes, so it is read before that.
    EXPECT_EQ(QVTLayerTransaction::animationDuration(), 2.0) << "Shift makes the move slow";
    QTest::keyClick(view, Qt::Key_Right);
    // A plain key sets the short duration again; the slow one lasts for the Shift move alone.
    EXPECT_EQ(QVTLayerTransaction::animationDuration(), 0.5);
    EXPECT_EQ(coverFlow.selectedIndex(), 7);
}
