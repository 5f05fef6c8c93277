// A fresh App in a temporary home, with a chart stand-in and the operator's
// messages collected.
#pragma once

#include "FakeChart.h"
#include "mainapp/common/App.h"
#include "mainapp/common/FileText.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace kv::common::test
{

class AppTest : public kv::test::TempHomeTest
{
protected:
    AppTest()
    {
        app.chart = &chart;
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

    App app;
    FakeChart chart;
    QStringList infos, warnings;
};

} // namespace kv::common::test
