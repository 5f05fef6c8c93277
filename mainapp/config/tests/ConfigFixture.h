// The configuration dialog over a small channel table, a device link and
// dialogs answered by the test; the main window's test grid kept in a map
// (the channel windows' fixture).
#pragma once

#include "mainapp/channels/tests/WindowFixture.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/config/frmConfiguration.h"
#include "mainapp/devicelink/DeviceLink.h"

#include <QFile>

#include <deque>
#include <memory>

namespace kv::config::test
{

using kv::common::Dialogs;

// Records every parameter change the broadcast hands to the windows.
class ParamRecorder : public kv::devicelink::ParamWindow
{
public:
    // Appends each broadcast change in arrival order, with the key widened to int.
    void Update(std::int16_t &key, float &value) override { changes.emplace_back(key, value); }
    std::vector<std::pair<int, float>> changes;
};

class ConfigTest : public kv::channels::test::WindowTest
{
protected:
    ConfigTest()
    {
        load(kv::channels::test::kSmallTable);
        // Each dialog request is logged in asked and answered with the oldest queued reply; once
        // the queue is empty, a default-constructed Reply answers.
        dialogs.setHandler([this](const Dialogs::Request &r) {
            asked.push_back(r);
            Dialogs::Reply reply;
            if (!replies.empty()) {
                reply = replies.front();
                replies.pop_front();
            }
            return reply;
        });
        // The recorder sits in the Throttle slot for the fixture's life, and the destructor closes
        // that slot before the recorder member is destroyed.
        link.windows.open(kv::devicelink::ParamWindowSlot::Throttle, &params);
        hooks.SaveSettings = [this] { kv::common::SaveSettings(app); };
    }
    ~ConfigTest() override { link.windows.close(kv::devicelink::ParamWindowSlot::Throttle); }

    // Each call builds a fresh dialog over the fixture's shared dialogs, link, table and hooks, so
    // replies queued before or after the call still answer its requests.
    std::unique_ptr<frmConfiguration> open(QWidget *parent = nullptr)
    {
        return std::make_unique<frmConfiguration>(app, dialogs, link, table, hooks, parent);
    }
    // Queued answers are consumed first in, first out by the next requests; path and colour answer
    // with NoButton and carry their value in the third or fourth field.
    void yes() { replies.push_back({QMessageBox::Yes, true, {}, {}, {}}); }
    void no() { replies.push_back({QMessageBox::No, false, {}, {}, {}}); }
    void path(const QString &p) { replies.push_back({QMessageBox::NoButton, true, {p}, {}, {}}); }
    void colour(const QColor &c) { replies.push_back({QMessageBox::NoButton, true, {}, c, {}}); }
    QByteArray storeBytes()
    {
        QFile f(app.store.filePath(kv::common::kAppSettings));
        // A missing or unreadable store file yields an empty array rather than a failure.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString stored(const QString &section, const QString &key)
    {
        return app.store.read(kv::common::kAppSettings, section, key, "<none>");
    }
    void storeValue(const QString &section, const QString &key, const QString &value)
    {
        app.store.write(kv::common::kAppSettings, section, key, value);
    }

    Dialogs dialogs;
    kv::devicelink::DeviceLink link{app};
    ConfigHooks hooks;
    ParamRecorder params;
    std::deque<Dialogs::Reply> replies;
    std::vector<Dialogs::Request> asked;
};

} // namespace kv::config::test
