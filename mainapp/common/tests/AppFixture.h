// A fresh App in a temporary home, bound to a fresh chart control, with the
// operator's messages collected.
#pragma once

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/FileText.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::common::test
{

class AppTest : public kv::test::TempHomeTest
{
protected:
    AppTest()
    {
        app.chart = &control;
        app.messages.information = [this](const QString &, const QString &t) { infos << t; };
        app.messages.warning = [this](const QString &, const QString &t) { warnings << t; };
    }

    QString path(const QString &name) const
    {
        return QString::fromStdString(home.root()) + "/" + name;
    }

    // Lines of a configuration file as "section|key|value".
    static QStringList cfgLines(const QString &file)
    {
        QString text;
        readTextFile(file, text);
        QStringList out;
        for (QString line : splitLines(text)) {
            EXPECT_TRUE(line.startsWith("kv1_38\t|")) << line.toStdString();
            out << line.mid(8).replace("\t|", "|");
        }
        return out;
    }

    // The control's current controller parameters, keys 192..253.
    static std::map<int, float> currentParams(kv::chart::KVView38 &c)
    {
        std::map<int, float> out;
        for (std::int16_t key = 192; key <= 253; ++key)
            out[key] = c.ReadConfig(kv::chart::CFG_CURR_VALUE, key);
        return out;
    }
    // Gives every parameter "no value", then the values of `set`.
    static void setCurrentParams(kv::chart::KVView38 &c, const std::map<int, float> &set)
    {
        for (std::int16_t key = 192; key <= 253; ++key)
            c.SetConfig(kv::chart::CFG_CURR_VALUE, key, -999999.0f);
        for (const auto &[key, value] : set)
            c.SetConfig(kv::chart::CFG_CURR_VALUE, static_cast<std::int16_t>(key), value);
    }

    App app;
    kv::chart::KVView38 control;
    QStringList infos, warnings;
};

} // namespace kv::common::test
