/*
 * Tests of the dialog's file actions: export, import, reset to defaults, and the constants grid.
 * Files are written and read as CRLF lines that cfgLine builds. Each file action is preceded by
 * path(), the answer its file chooser gets, or by an empty reply to cancel it. Import tests write
 * a small file, set the values in force, import, then check app.cfg, the chart, the controller
 * parameters, the store and each message shown.
 */
#include "ConfigFixture.h"

#include "mainapp/common/FileText.h"
#include "mainapp/common/SettingsState.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <map>

namespace kv::config::test
{
namespace
{

// Builds one tab-bar separated line with no line end; callers add the CRLF.
QString cfgLine(const QString &section, const QString &key, const QString &value)
{
    return "kv1_38\t|" + section + "\t|" + key + "\t|" + value;
}

class FilesTest : public ConfigTest
{
protected:
    // Names a file inside the test home root, so each test's files stay in its own home.
    QString file(const QString &name)
    {
        return QDir(QString::fromStdString(home.root())).filePath(name);
    }
    // Reads a file back through the program's own byte decoding and drops empty lines, so the
    // final CRLF adds no entry.
    QStringList lines(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return kv::common::fromFileBytes(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

// Constant 3 comes from the chart, constant 4 from a grid edit and the diameter from a typed
// field; all three must reach the exported file. Every constant from 0 to 14 is written exactly
// once.
TEST_F(FilesTest, ExportWritesSettingsProfileAndEveryConstant)
{
    storeValue("dyno1", "name", "Main bench");
    chart.setConstant(3, 2.5f);
    auto dlg = open();
    dlg->grdConstants->item(4, 1)->setText("7.25");
    dlg->txtDiametro->setText("400");
    const QString path = file("export.cfg");
    this->path(path);
    dlg->cmdSave_Click();
    EXPECT_TRUE(dlg->isVisible() || dlg->result() == 0); // stays open
    const QStringList got = lines(path);
    for (int i = 0; i < 15; ++i) {
        const QString key = QString::number(i);
        EXPECT_EQ(
            got.filter(QRegularExpression("^kv1_38\\t\\|constants\\t\\|" + key + "\\t")).size(), 1)
            << i;
    }
    // Numeric values under constants and main are written with a leading space; dyno1/diameter has
    // none.
    EXPECT_TRUE(got.contains(cfgLine("constants", "3", " 2.5")));
    EXPECT_TRUE(got.contains(cfgLine("constants", "4", " 7.25")));
    EXPECT_TRUE(got.contains(cfgLine("main", "max_speed", " 300")));
    EXPECT_TRUE(got.contains(cfgLine("dyno1", "diameter", "400")));
    EXPECT_TRUE(got.contains(cfgLine("main", "number_dynos", "1")));
    // The changed constant reached the chart and the store too.
    EXPECT_FLOAT_EQ(chart.Constant(4), 7.25f);
    EXPECT_EQ(stored("constants", "4"), " 7.25");
    EXPECT_FLOAT_EQ(app.cfg.roller_diameter, 400);
}

TEST_F(FilesTest, CancelledFileDialogsChangeNothing)
{
    auto dlg = open();
    // Two cancelled choosers must leave the store byte for byte as it was and end any redirection
    // of settings.
    const QByteArray before = storeBytes();
    replies.push_back({});
    dlg->cmdSave_Click();
    replies.push_back({});
    dlg->cmdCargar_Click();
    EXPECT_EQ(storeBytes(), before);
    EXPECT_FALSE(app.settings.redirecting());
}

// What the file holds is taken, in force and into the store; what it lacks
// keeps its value in force.
TEST_F(FilesTest, ImportTakesWhatTheFileHoldsAndKeepsTheRest)
{
    // max_engine_rpm is missing from the file, so it keeps 5 in force and the store is given that
    // 5 as well. The tab the dialog was on stays selected.
    app.cfg.max_engine_rpm = 5;
    app.cfg.max_speed = 100;
    const QString path = file("import.cfg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kv::common::toFileBytes(cfgLine("main", "max_speed", " 222") + "\r\n" +
                                    cfgLine("main", "roller_teeth", " 60") + "\r\n" +
                                    cfgLine("constants", "3", " 2.5") + "\r\n"));
    f.close();
    auto dlg = open();
    dlg->pestana->setCurrentIndex(2);
    this->path(path);
    dlg->cmdCargar_Click();
    EXPECT_FALSE(app.settings.redirecting());
    EXPECT_EQ(app.cfg.max_speed, 222);
    EXPECT_EQ(app.cfg.max_engine_rpm, 5);
    EXPECT_EQ(dlg->txtMaxSpeed->text(), "222");
    EXPECT_EQ(dlg->txtMaxEngine->text(), "5");
    EXPECT_EQ(dlg->pestana->currentIndex(), 2);
    EXPECT_EQ(stored("main", "max_speed").trimmed(), "222");
    EXPECT_EQ(stored("main", "max_engine_rpm").trimmed(), "5");
    EXPECT_FLOAT_EQ(chart.Constant(3), 2.5f);
    EXPECT_EQ(stored("constants", "3"), " 2.5");
}

// The controller is sent only what the file carries: a file without the
// calibration and the teeth sends neither (the program's copy of them stays
// as it was); one with the calibration sends it.
TEST_F(FilesTest, ImportSendsTheControllerOnlyWhatTheFileCarries)
{
    // The dialog stays open across both cases, and each case reads the parameters before its own
    // import. In the calibration case only the scale and zero change, and the teeth stay at 60.
    app.cfg.device_model = 5;
    app.cfg.lcell_scale = 4998;
    app.cfg.roller_teeth = 60;
    using kv::chart::CTRL_LC_SCALE, kv::chart::CTRL_LC_ZERO, kv::chart::CTRL_TEETH;
    const struct {
        const char *name;
        QString lines;
        std::map<int, float> sent;
    } cases[] = {
        {"no calibration", cfgLine("main", "max_speed", " 222"), {}},
        {"calibration",
         cfgLine("cell", "scale", " 6423") + "\r\n" + cfgLine("cell", "zero", " 31000"),
         {{CTRL_LC_SCALE, 6423}, {CTRL_LC_ZERO, 31000}}},
    };
    auto dlg = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("import.cfg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kv::common::toFileBytes(c.lines + "\r\n"));
        f.close();
        std::map<int, float> before, changed;
        for (const int key : {CTRL_LC_SCALE, CTRL_LC_ZERO, CTRL_TEETH})
            before[key] = link.ReadParam(std::int16_t(key));
        this->path(path);
        dlg->cmdCargar_Click();
        for (const auto &[key, value] : before)
            if (link.ReadParam(std::int16_t(key)) != value)
                changed[key] = link.ReadParam(std::int16_t(key));
        EXPECT_EQ(changed, c.sent);
    }
    EXPECT_FLOAT_EQ(app.cfg.lcell_scale, 6423);
    EXPECT_EQ(stored("cell", "scale").trimmed(), "6423");
}

// A file's controller link is the operator's choice: an import takes it, in
// force and into the store, and says so; a file without one leaves the link
// in force and in the store as it was, and says that too.
TEST_F(FilesTest, ImportTakesTheFilesControllerLinkAndSaysSo)
{
    const struct {
        const char *name;
        QString lines;
        QString host;
        int port, comm;
        QString told;
    } cases[] = {
        {"no link", cfgLine("main", "max_speed", " 222"), "10.1.2.3", 4000, 0,
         "The file holds no controller link: the link to the controller stays as it was."},
        {"a network link",
         cfgLine("COMMS", "Main_COMM", "0") + "\r\n" + cfgLine("TCP", "RemoteHost", "192.168.7.9") +
             "\r\n" + cfgLine("TCP", "TCP_port", "5001"),
         "192.168.7.9", 5001, 0,
         "The file holds a controller link: the program connects through it from its next "
         "start."},
        {"a port", cfgLine("COMMS", "Main_COMM", "7"), "10.1.2.3", 4000, 7,
         "The file holds a controller link: the program connects through it from its next "
         "start."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The bench's own network link, in force and stored.
        app.cfg.main_comm = 0;
        chart.setSocket(0, 2);
        chart.setSocket(1, 4000);
        chart.setRemoteHost("10.1.2.3");
        kv::common::SaveSettings(app);
        const QString path = file("import.cfg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kv::common::toFileBytes(c.lines + "\r\n"));
        f.close();
        auto dlg = open();
        asked.clear();
        this->path(path);
        dlg->cmdCargar_Click();
        EXPECT_EQ(chart.RemoteHost(), c.host);
        EXPECT_EQ(chart.Socket(1), c.port);
        EXPECT_EQ(app.cfg.main_comm, c.comm);
        EXPECT_EQ(stored("TCP", "RemoteHost"), c.host);
        EXPECT_EQ(stored("TCP", "TCP_port").trimmed(), QString::number(c.port));
        EXPECT_EQ(stored("TCP", "socket_type").trimmed(), "2");
        EXPECT_EQ(stored("COMMS", "Main_COMM").trimmed(), QString::number(c.comm));
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().kind, Dialogs::Kind::Information);
        EXPECT_EQ(asked.back().text, c.told);
    }
}

// A value outside what its setting can mean is refused with a message that
// names its line; the setting keeps the value in force (not its default)
// and the rest of the file is read.
TEST_F(FilesTest, ImportRefusesAValueOutsideItsSettingWithAMessage)
{
    // A megabyte of digits: the message quotes only its start.
    const std::string huge(1 << 20, '9');
    const struct {
        const char *section, *key, *value;
        const char *inForce;
    } lines[] = {
        {"main", "max_test", "2147483647", "6000"}, {"main", "max_test", "-2147483648", "6000"},
        {"main", "max_test", "0", "6000"},          {"main", "diameter", "1e30", "400"},
        {"main", "diameter", "-1e30", "400"},       {"main", "ratio", "1e30", "2.5"},
        {"main", "ratio", "-1e30", "2.5"},          {"main", "ratio", huge.c_str(), "2.5"},
    };
    auto dlg = open();
    for (const auto &c : lines) {
        const QString value = QString::fromLatin1(c.value);
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + value.left(40).toStdString());
        const QString path = file("import.cfg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kv::common::toFileBytes(cfgLine("main", "max_speed", " 222") + "\r\n" +
                                        cfgLine(c.section, c.key, c.value) + "\r\n" +
                                        cfgLine("main", "max_roller", " 5000") + "\r\n"));
        f.close();
        app.cfg.max_speed = 100;
        app.cfg.max_roller = 100;
        // The setting main/max_test is held in max_test_samples.
        app.cfg.max_test_samples = 6000;
        app.cfg.roller_diameter = 400;
        app.cfg.rpm_ratio = 2.5f; // the ratio is the controller parameter's
        link.SetParamLocal(kv::chart::CTRL_RATIO, 2.5f);
        asked.clear();
        this->path(path);
        dlg->cmdCargar_Click();
        EXPECT_EQ(app.cfg.max_test_samples, 6000);
        EXPECT_FLOAT_EQ(app.cfg.roller_diameter, 400);
        EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 2.5f);
        EXPECT_EQ(app.cfg.max_speed, 222) << "the lines around it are read";
        EXPECT_EQ(app.cfg.max_roller, 5000);
        QStringList texts;
        for (const Dialogs::Request &r : asked)
            texts << r.text;
        // The file chooser, the refusal, the closing word.
        ASSERT_EQ(asked.size(), 3u) << texts.join("\n|").toStdString();
        ASSERT_EQ(asked[1].kind, Dialogs::Kind::Warning);
        const QString warned = asked[1].text;
        // A value longer than 40 characters is quoted by its first 40 followed by ..., so the
        // million-digit case gives a short message on a single line.
        const QString shown = value.size() <= 40 ? value : value.left(40) + "...";
        EXPECT_TRUE(warned.startsWith(
            QStringLiteral("Line 2 of the file: the setting %1/%2 = \"%3\" is not ")
                .arg(c.section, c.key, shown)))
            << warned.left(200).toStdString();
        EXPECT_TRUE(warned.endsWith(QStringLiteral(": %1 stays.").arg(c.inForce)))
            << warned.left(200).toStdString();
        EXPECT_FALSE(warned.contains('\n'));
    }
}

// A no keeps max_speed at 120. A yes brings back the default 300, leaves a single bench named
// VU325 and removes the second bench's stored name.
TEST_F(FilesTest, ResetAllReturnsToTheDefaults)
{
    storeValue("dyno1", "name", "A");
    storeValue("dyno2", "name", "B");
    storeValue("main", "number_dynos", "2");
    storeValue("menu", "language", "English");
    app.cfg.max_speed = 120;
    auto dlg = open();
    no();
    dlg->cmdReset_Click();
    EXPECT_EQ(app.cfg.max_speed, 120);
    yes();
    dlg->cmdReset_Click();
    EXPECT_EQ(app.cfg.max_speed, 300);
    EXPECT_EQ(dlg->cmbBanco->count(), 1);
    EXPECT_EQ(dlg->cmbBanco->currentText(), "VU325");
    EXPECT_EQ(stored("dyno2", "name"), "<none>");
}

TEST_F(FilesTest, ConstantsGridStoresOnlyChangedValues)
{
    chart.setConstant(2, 0.1f);
    chart.setConstant(5, 3.0f);
    auto dlg = open();
    // The grid editor box appears only once the dialog is shown.
    dlg->show();
    // Typed through the grid editor: the comma becomes a dot.
    dlg->pestana->setCurrentIndex(4);
    dlg->grdConstants->setCurrentCell(1, 1);
    QLineEdit *box = dlg->txtGrd;
    ASSERT_TRUE(box->isVisible());
    box->setText("1,5");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(dlg->grdConstants->item(1, 1)->text(), "1.5");
    // A changed description alone is not stored, and 0.1 typed over an unchanged 0.1 is not stored
    // either. abc for constant 5 becomes 0, which differs from 3.0, so it is stored as " 0".
    dlg->grdConstants->item(0, 2)->setText("only a description");
    dlg->grdConstants->item(2, 1)->setText("0.1");
    dlg->grdConstants->item(5, 1)->setText("abc");
    dlg->cmdAceptar_Click();
    EXPECT_FLOAT_EQ(chart.Constant(1), 1.5f);
    EXPECT_EQ(stored("constants", "1"), " 1.5");
    EXPECT_EQ(stored("constants", "desc0"), "<none>");
    EXPECT_EQ(stored("constants", "2"), "<none>");
    EXPECT_FLOAT_EQ(chart.Constant(5), 0.0f);
    EXPECT_EQ(stored("constants", "5"), " 0");
}

} // namespace
} // namespace kv::config::test
