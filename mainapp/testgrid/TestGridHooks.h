// Where the composition root plugs the main window and the parts around it
// into the test grid. An empty hook (in tests) skips its step (a question
// not asked counts as answered yes).
#pragma once

#include "mainapp/common/HookList.h"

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

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(setPanel),
                KV_HOOK(showPanel),
                KV_HOOK(test_running),
                KV_HOOK(AskSaveTests),
                KV_HOOK(SaveTestFile),
                KV_HOOK(ActualizaTodo),
                KV_HOOK(LoadChannelListCtrl),
                KV_HOOK(mnBorrar),
                KV_HOOK(PopupTestMenu),
                KV_HOOK(EndCutMode),
                KV_HOOK(RefreshTools),
                KV_HOOK(HidePopup),
                KV_HOOK(setKeyPreview),
                KV_HOOK(frmComment)};
    }
};

} // namespace kv::testgrid
