// The test set-up panel over a device link with a live channel table, shown
// offscreen; and the same with the bench simulator as the controller,
// whose received parameter writes the tests read back.
#pragma once

#include "mainapp/devicelink/tests/DeviceLinkFixture.h"
#include "mainapp/devicelink/tests/SimulatedController.h"

#include "mainapp/gauges/GaugesEnv.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/setup/frmTestData.h"

#include "ParamTable.h"
#include "WindowShot.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>
#include <string>
#include <ostream>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kv::setup::test
{

using Frame = std::pair<int, double>; // key, value

class TestDataTest : public kv::devicelink::test::DeviceLinkTest
{
protected:
    TestDataTest() { app.cfg.disable_feedback = 1; }
    ~TestDataTest() override { panel.reset(); }

    frmTestData &open()
    {
        panel = std::make_unique<frmTestData>(env);
        panel->resize(panel->sizeHint().expandedTo(panel->size()));
        panel->show();
        return *panel;
    }
    // Types into a box and leaves it, as the operator does.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->setText(text);
        box->setModified(true); // as typing leaves it
        Q_EMIT box->editingFinished();
    }
    // The keys of the parameter writes that reached the controller port.
    std::vector<int> sentKeys()
    {
        std::vector<int> keys;
        for (const std::string &item : sent())
            if (const auto eq = item.find('='); eq != std::string::npos)
                keys.push_back(std::stoi(item.substr(0, eq)));
        return keys;
    }
    void showTab(int tab) { panel->stab->setCurrentIndex(tab); }
    static void snapshot(QWidget *w, const QString &name)
    {
        kv::test::SaveShot(*w, QStringLiteral("testdata_%1").arg(name));
    }

    kv::gaugewin::GaugesShared shared;
    TestDataEnv env{app, link, shared};
    std::unique_ptr<frmTestData> panel;
};

class SimPanelTest : public TestDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.connect(14, 5, 5));
        for (const char *letter : {"S", "C", "V", "&"}) {
            controller.command(letter);
            run(40);
        }
        ASSERT_EQ(app.cfg.firmware_ver, 5);
        link.state.link.link_state = 3;
        controller.sim().clearReceived();
    }

    void run(int ms) { controller.run(ms); }

    // The parameter writes the controller received since the last call.
    std::vector<Frame> frames()
    {
        run(60);
        std::vector<Frame> out;
        for (const auto &logged : controller.sim().commands()) {
            const auto &b = logged.command.bytes;
            if (logged.command.kind != kv::benchsim::Command::Kind::ParamWrite || b.size() < 3)
                continue;
            const int key = b[0];
            double v = (b[1] + 256 * b[2]) * kv::benchsim::ParamTable::scaleOf(key);
            if (key == kv::benchsim::key::kRampRate && b[1] + 256 * b[2] > 32767)
                v = (b[1] + 256 * b[2] - 65536) * kv::benchsim::ParamTable::scaleOf(key);
            out.emplace_back(key, v);
        }
        controller.sim().clearReceived();
        return out;
    }
    double held(int key) { return controller.sim().params().value(key); }

    kv::devicelink::test::SimulatedController controller{app, chart, link, clock};
};

} // namespace kv::setup::test
