// The gauges subsystem over a device link with a live channel table whose
// rows carry names, units and bounds, its dialogs answered by the test.
#pragma once

#include "WindowShot.h"
#include "mainapp/devicelink/tests/DeviceLinkFixture.h"

#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/Relays.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmGauge.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QStringList>

#include <cmath>
#include <ostream>

QT_BEGIN_NAMESPACE
// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kv::gaugewin::test
{

// WCAG contrast ratio of two colours (1 to 21).
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Labels of a window whose text is wider than the room they have.
inline QStringList cutLabels(const QWidget *window)
{
    QStringList cut;
    for (const QLabel *l : window->findChildren<QLabel *>())
        if (l->isVisibleTo(window) && !l->text().isEmpty() && !l->wordWrap() &&
            l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            cut << l->text();
    return cut;
}

struct ChannelRow {
    int code;
    const char *name, *unit;
    float uppb, lowb;
    int decs;
};

// In the order of the device link's live table (row 1 is the engine).
inline constexpr ChannelRow kRows[] = {
    {48, "Roller", "RPM", 0, 0, 0},    {49, "Engine RPM", "RPM", 0, 0, 0},
    {65, "Exhaust", "C", 900, 100, 0}, {73, "Load Cell", "Nm", 50, -5, 1},
    {74, "Analog 1", "V", 5, 0, 2},    {50, "HP", "HP", 250, 0, 1},
    {51, "TQ", "Nm", 400, 0, 1},       {66, "Water", "C", 120, 20, 0},
};

class GaugesTest : public kv::devicelink::test::DeviceLinkTest
{
protected:
    GaugesTest()
    {
        std::int16_t row = 0;
        for (const ChannelRow &r : kRows) {
            chart.setGch(row, kv::chart::chkey, r.code);
            chart.setGch(row, kv::chart::chname, QString::fromLatin1(r.name));
            chart.setGch(row, kv::chart::chunit, QString::fromLatin1(r.unit));
            chart.setGch(row, kv::chart::chuppb, r.uppb);
            chart.setGch(row, kv::chart::chlowb, r.lowb);
            chart.setGch(row, kv::chart::chdecs, r.decs);
            chart.setGch(row, kv::chart::chfactor, 1.0f);
            chart.setGch(row, kv::chart::chavailable, 2);
            ++row;
        }
        app.channels.ch_count = row;
        dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            reply.accepted = !paths.isEmpty() || colour.isValid();
            reply.paths = paths;
            reply.colour = colour;
            return reply;
        });
        gw.env.hooks.SetLinkState = [this] { ++linkStateAsked; };
    }
    ~GaugesTest() override { gw.CloseGaugesWindow(); }

    frmGauge &panel() { return *gw.panel(); }
    // Closes the frame, lets it go, opens a fresh one.
    void reopen(const QString &mode = {})
    {
        closeFrame();
        gw.ShowGaugesWindow(mode);
    }
    void closeFrame()
    {
        gw.CloseGaugesWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void store(const QString &section, const QString &key, const QString &value)
    {
        app.store.write(kv::common::kAppSettings, section, key, value);
    }
    QString stored(const QString &section, const QString &key)
    {
        return app.store.read(kv::common::kAppSettings, section, key);
    }
    // A window as a PNG for a look, when KV_WINDOW_SHOTS names a folder.
    static void snapshot(QWidget *w, const QString &name)
    {
        kv::test::SaveShot(*w, QStringLiteral("gauges_%1").arg(name));
    }

    kv::common::Dialogs dialogs;
    kv::devicelink::Relays relays{app, link};
    kv::gaugewin::GaugesWindows gw{app, dialogs, link, relays};
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList paths;
    QColor colour;
    int linkStateAsked = 0;
};

} // namespace kv::gaugewin::test
