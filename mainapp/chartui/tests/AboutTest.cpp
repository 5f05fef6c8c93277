// The about box from the Help menu and the toolbar.
#include "ChartUiFixture.h"

#include "mainapp/chartui/frmAbout.h"
#include "mainapp/common/Settings.h"

#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/widgets/tests/TextFit.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace kv::chartui::test
{
namespace
{

using kv::common::test::answerNextModal;

// readBox copies what the box shows into members, and the tests check them after the box has
// closed.
class AboutTest : public ChartUiTest
{
protected:
    // Opens the box with `open` and reads it while it shows.
    void readBox(const std::function<void()> &open)
    {
        // The answer is set up before `open()` runs. Clicking OK at the end closes the box, so
        // `open()` can return.
        answerNextModal([this](QWidget *modal) {
            auto *box = qobject_cast<frmAbout *>(modal);
            ASSERT_NE(box, nullptr);
            frame = box->Frame1->title();
            version = box->lblVERSION->text();
            // Visibility is judged relative to the box, not to the screen.
            distributorShown = box->lblDistributor[0]->isVisibleTo(box);
            distributor = box->lblDistributor[1]->text();
            logo = box->Picture1->pixmap().toImage();
            kv::widgets::test::SaveShot(*box, QStringLiteral("frmAbout"));
            // The label's rendered band, which is compared in size with the logo's own pixmap.
            band = box->Picture1->grab().toImage();
            box->cmdAceptar->click();
        });
        open();
    }
    QString frame, version, distributor;
    QImage logo, band;
    // Starts true, so if the answer never runs, the "no distributor" check fails.
    bool distributorShown = true;
};

TEST_F(AboutTest, ShowsTheVersionFromTheMenuAndTheToolbar)
{
    ASSERT_TRUE(w().menus.mnAcerca->isEnabled());
    readBox([this] { w().menus.mnAcerca->trigger(); });
    EXPECT_EQ(frame, "KORVALINT Ver date: 14-DEC-2015 (3.8.28.5)");
    EXPECT_EQ(version, "VERSION 3.8.28.5");
    EXPECT_FALSE(distributorShown) << "no distributor configured";

    QAction *button = w().toolButtons.value("about");
    ASSERT_TRUE(button->isEnabled());
    // A second box built after this write reads it in its Form_Load.
    program.app.store.write(kv::common::kAppDistributor, "main", "distribuidor",
                            "Dyno Service Ltd");
    readBox([button] { button->trigger(); });
    EXPECT_TRUE(distributorShown);
    EXPECT_EQ(distributor, "Dyno Service Ltd");
}

TEST_F(AboutTest, TheLogoFillsItsBand)
{
    readBox([this] { w().menus.mnAcerca->trigger(); });
    ASSERT_FALSE(logo.isNull()) << "logo.gif is installed beside the program";
    // Equal sizes show the pixmap fills the whole band.
    EXPECT_EQ(logo.size(), band.size());
    // Not the black of an empty band: the picture's light title shows.
    int light = 0;
    // Counts pixels whose grey level is above 200. More than 200 such pixels means the band is not
    // just black.
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            light += qGray(band.pixel(x, y)) > 200;
    EXPECT_GT(light, 200);
}

} // namespace
} // namespace kv::chartui::test
