// The channel windows over a small table, with the main window's test grid
// kept in a map and every window rendered into a PNG for a look.
#pragma once

#include "WindowShot.h"

#include "ChannelFixture.h"

#include <QPixmap>
#include <QWidget>

#include <map>

namespace kv::channels::test
{

class WindowTest : public ChannelTest
{
protected:
    WindowTest()
    {
        table.hooks.GridText = [this](int row, int col) { return grid[{row, col}]; };
        table.hooks.SetGridText = [this](int row, int col, const QString &t) {
            grid[{row, col}] = t;
        };
        table.hooks.MarcarModificado = [this](int row) {
            if (grid[{row, 43}].isEmpty())
                grid[{row, 43}] = "*";
        };
        table.hooks.ActualizaTodo = [this](bool recalcular) { refreshes.push_back(recalcular); };
    }
    // Paints the window; with KV_WINDOW_SHOTS set, saves the picture there.
    static void render(QWidget &w, const QString &name)
    {
        w.show();
        EXPECT_FALSE(w.grab().isNull());
        kv::test::SaveShot(w, name);
    }

    std::map<std::pair<int, int>, QString> grid;
    std::vector<bool> refreshes;
};

} // namespace kv::channels::test
