// The main window's chart as the operator sees it at both screen sizes,
// with no test and with a run of eleven channels loaded. With
// KV_WINDOW_SHOTS set, each picture is saved there.
#include "ChartUiFixture.h"

#include "Legibility.h"
#include "WindowShot.h"

#include "chartcontrol/view/PainterCanvas.h"
#include "chartcontrol/view/ScaleFormat.h"
#include "mainapp/common/ImageFile.h"

#include <QCoreApplication>
#include <QImage>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace kv::chartui::test
{
namespace
{

using ChartPictureTest = ChartUiTest;

struct Screen {
    const char *name;
    QSize size;
};
const Screen kScreens[] = {{"1920x1080", {1920, 1080}}, {"1366x768", {1366, 768}}};

// Eleven channels, power peaking at 105.6 on sample 291.
constexpr int kCodes[] = {48, 49, 50, 51, 65, 66, 67, 73, 74, 75, 76};

void showAt(kv::mainwindow::frmMain &window, QSize size)
{
    window.resize(size);
    window.show();
    QCoreApplication::processEvents();
}

} // namespace

// With no test loaded the axis, its labels and its caption stand out from
// the chart's black ground.
TEST_F(ChartPictureTest, TheEmptyChartsAxisTextStandsOutAtBothSizes)
{
    for (const Screen &s : kScreens) {
        showAt(w(), s.size);
        kv::test::SaveShot(w(), QStringLiteral("main-empty-%1").arg(QLatin1String(s.name)));
        const QImage chartShot = chart().grab().toImage();
        const QColor ground = toQColor(chart().BackColor());
        double strongest = 1;
        for (int y = 0; y < chartShot.height(); ++y)
            for (int x = 0; x < chartShot.width(); ++x)
                strongest = std::max(strongest,
                                     kv::test::ContrastRatio(chartShot.pixelColor(x, y), ground));
        // The axis line is drawn whole in the text's colour.
        EXPECT_GE(strongest, 6.5) << s.name;
    }
}

// A run of eleven channels in the window and in the chart image, at both
// sizes: each axis keeps its room and the plot most of the width.
TEST_F(ChartPictureTest, ARunOfElevenChannelsAtBothSizes)
{
    loadTest("RUN1", {48, 49, 50, 51, 65, 66, 67, 73, 74, 75, 76}, 400);
    chart().setTest(TD_PreCount, 50);
    for (int k = 0; k < 400; ++k) {
        chart().setDataMatrix(k, 0, 10.0f * k);
        chart().setDataMatrix(k, 1, 25.0f * k);
        chart().setDataMatrix(k, 2, 105.6f - 0.001f * float((k - 291) * (k - 291)));
        chart().setDataMatrix(k, 3, 60.0f - 0.0005f * float((k - 200) * (k - 200)));
        for (int c = 4; c < 11; ++c)
            chart().setDataMatrix(k, std::int16_t(c), 20.0f + c * 10 + 5 * std::sin(k * 0.05f));
    }
    for (int code : kCodes) {
        view(code) = 1;
        chart().setGch(chart().FindGch(std::int16_t(code)), chscale_visible, 1);
    }
    ui->UpdateVisibleChannels();
    ui->LoadChannelListCtrl();
    w().optX->setCurrentIndex(1);
    w().optX->setCurrentIndex(0);
    for (const Screen &s : kScreens) {
        showAt(w(), s.size);
        kv::test::SaveShot(w(), QStringLiteral("main-run-%1").arg(QLatin1String(s.name)));
        kv::test::SaveImageShot(kv::common::ChartPicture(app(), chart().size()),
                                QStringLiteral("chart-image-%1").arg(QLatin1String(s.name)));
        EXPECT_GE(chart().ox(), 11 * kAxisWidth) << s.name;
        EXPECT_LT(chart().ox(), chart().width() / 2) << s.name;
    }
}

} // namespace kv::chartui::test
