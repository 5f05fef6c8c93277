// The channel windows over a small table, with the main window's test grid
// kept in a map and every window rendered into a PNG for a look.
#pragma once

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
        const QPixmap shot = w.grab();
        EXPECT_FALSE(shot.isNull());
        const QString folder = qEnvironmentVariable("KV_WINDOW_SHOTS");
        if (!folder.isEmpty())
            shot.save(folder + "/" + name + ".png");
    }

    std::map<std::pair<int, int>, QString> grid;
    std::vector<bool> refreshes;
};

} // namespace kv::channels::test
