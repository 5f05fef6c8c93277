// What the test grid reaches of the rest of the program. An empty hook
// skips its step (a question not asked counts as answered yes).
#pragma once

#include <QPoint>
#include <QString>

#include <functional>

namespace kv::testgrid
{

struct TestGridHooks {
    // Status bar panels by key.
    std::function<void(const QString &key, const QString &text)> setPanel;
    std::function<void(const QString &key, bool visible, int widthTwips)> showPanel;
    std::function<bool()> test_running;
    // Test files: false when the operator cancels; the save of a test.
    std::function<bool(int start)> AskSaveTests;
    std::function<bool(int test)> SaveTestFile;
    // Recalculation and refresh of every test.
    std::function<void(bool recalculate)> ActualizaTodo;
    std::function<void()> LoadChannelListCtrl;
    // The Test menu's Delete command.
    std::function<void()> mnBorrar;
    // The Test menu as a pop-up, without its run entries.
    std::function<void(const QPoint &globalPos)> PopupTestMenu;
    // Ends the chart's cut mode.
    std::function<void()> EndCutMode;
    // The open service windows load the current values again.
    std::function<void()> RefreshTools;
    std::function<void()> HidePopup;
    // The window's keys go to it first (on) or wait (off).
    std::function<void(bool on)> setKeyPreview;
    // The comments window over a comment with real line breaks.
    std::function<bool(QString &text)> frmComment;
};

} // namespace kv::testgrid
