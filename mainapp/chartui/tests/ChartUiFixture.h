// The whole program with its main window loaded, the channel list and chart
// part found, and helpers to make channels available and load tests.
#pragma once

#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/chartui/ChartUi.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

#include <initializer_list>
#include <ostream>

namespace kv::chartui::test
{

using namespace kv::chart;

// One entry of a pop-up menu as the operator sees it.
struct MenuEntry {
    QString text;
    bool checked;
    bool operator==(const MenuEntry &o) const { return text == o.text && checked == o.checked; }
};
inline void PrintTo(const MenuEntry &e, std::ostream *os)
{
    *os << '"' << e.text.toStdString() << (e.checked ? "\" checked" : "\"");
}

class ChartUiTest : public kv::mainwindow::test::ProgramTest
{
protected:
    ChartUiTest()
    {
        w().Form_Load({});
        ui = w().findChild<ChartUi *>();
        // Pop-ups are shown through the real menu; the test picks an item.
        ui->popupMenu = [this](QMenu *menu) {
            shown.clear();
            cursorChannel.clear();
            for (QAction *a : menu->actions())
                if (a->isVisible() && a->isCheckable()) { // the items of tests and channels
                    shown.push_back({a->text(), a->isChecked()});
                    if (a->font().bold())
                        cursorChannel = a->text();
                }
            ++popups;
            for (QAction *a : menu->actions())
                if (a->isVisible() && a->isEnabled() && a->text() == pick) {
                    a->trigger();
                    break;
                }
        };
    }
    KVView38 &chart() { return *w().oGraphs; }

    // The controller delivers these channels.
    void deliver(std::initializer_list<int> codes)
    {
        for (int code : codes)
            chart().setGch(chart().FindGch(std::int16_t(code)), chavailable, AVAIL_HW);
    }

    // A loaded test (the newest, test 0, grid row 1) with these channels.
    void loadTest(const QString &name, std::initializer_list<int> codes, int samples = 200)
    {
        chart().AddTest(samples);
        for (int code : codes) {
            const std::int16_t ch = chart().AddCh(std::int16_t(code), samples);
            const std::int16_t g = chart().FindGch(std::int16_t(code));
            chart().setInfo(ch, chname, chart().gch(g, chname));
            chart().setInfo(ch, chunit, chart().gch(g, chunit));
            chart().setInfo(ch, chpos, samples); // every row held, as a read test's
        }
        chart().setTest(TD_Path, name);
        chart().setTest(TD_Name, name);
        chart().setTest(TD_Visible, 1);
        w().tests.insertTestRow();
        w().tests.setTextMatrix(1, 1, name);
        chart().setTestSelCUR(0);
    }

    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < w_().lstChannels->rowCount(); ++i)
            out << w_().lstChannels->item(i, 0)->text();
        return out;
    }
    QStringList ticked() const
    {
        QStringList out;
        for (int i = 0; i < w_().lstChannels->rowCount(); ++i)
            if (w_().lstChannels->item(i, 0)->checkState() == Qt::Checked)
                out << w_().lstChannels->item(i, 0)->text();
        return out;
    }
    QTableWidgetItem *listItem(const QString &name) const
    {
        const int row = listed().indexOf(name);
        return row < 0 ? nullptr : w_().lstChannels->item(row, 0);
    }
    int visible(int code)
    {
        return chart().gch(chart().FindGch(std::int16_t(code)), chvisible).toInt();
    }
    int scaleShown(int code)
    {
        return chart().gch(chart().FindGch(std::int16_t(code)), chscale_visible).toInt();
    }
    QString nameOf(int code)
    {
        return chart().gch(chart().FindGch(std::int16_t(code)), chname).toString();
    }
    std::int16_t &view(int code) { return app().channels.ch_view[std::size_t(code)]; }

    ChartUi *ui = nullptr;
    QString pick;
    QList<MenuEntry> shown;
    QString cursorChannel; // the item in bold
    int popups = 0;

private:
    const kv::mainwindow::frmMain &w_() const { return *program.window; }
};

} // namespace kv::chartui::test
