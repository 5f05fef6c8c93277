/*
 * Builds and drives the weather station window. The constructor builds the controls, fills the
 * correction boxes and port list under the filling guard, then starts a 500 ms timer. Each tick
 * polls the station and repaints the three reading boxes through WeatherShowValues. When no search
 * is running, the tick counts toward hiding the last search result; during a search it advances
 * the port search. A search walks the combo upward from index 0, choosing each entry through
 * cmbCOM_Click, which tries to open the port and saves the result, and moves on unless a nonzero
 * pressure arrives.
 */
#include "frmWeatherStation.h"

#include "PortCombo.h"
#include "Weather.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsIo.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::auxsources
{

namespace
{

constexpr std::uint32_t kConnectedBack = 0xC0FFC0, kLostBack = 0x0000FF;
constexpr std::uint32_t kReadOnlyBack = 0xE0E0E0, kCorrectionBack = 0xD0FFFF;
constexpr std::uint32_t kSearchGreen = 0x00FF00, kBlinkGrey = 0xA0A0A0;
// After a search ends, the result label stays for up to 13 ticks of 500 ms, about 6.5 s, counted
// from whatever search_ticks held when the search stopped.
constexpr std::int16_t kHideResultTicks = 13;
// A port is left after the increment takes search_ticks from 6 to 7, so each port gets seven
// ticks, about 3.5 s, unless a pressure arrives first.
constexpr std::int16_t kTicksPerPort = 6;

// The object name is what WeatherShowValues finds boxes by; a tag of 0 means no tag is set, and a
// nonzero one is stored as its decimal text.
template <typename T> T *named(T *w, const char *name, int tag = 0)
{
    w->setObjectName(QLatin1String(name));
    if (tag)
        kv::common::setTag(w, QString::number(tag));
    return w;
}

QLineEdit *valueBox(const char *name, std::uint32_t back, bool readOnly)
{
    auto *box = named(new QLineEdit, name);
    box->setAlignment(Qt::AlignRight);
    box->setReadOnly(readOnly);
    setBackColour(box, back);
    return box;
}

} // namespace

// Boxes are looked up by object name, so any form with those names can be refreshed, and a form
// lacking one of them just skips it; all three texts are formatted even when the station is not
// connected.
void WeatherShowValues(kv::common::App &app, const Weather &weather, QWidget *form)
{
    QLineEdit *const boxes[] = {form->findChild<QLineEdit *>(QStringLiteral("txtTemp")),
                                form->findChild<QLineEdit *>(QStringLiteral("txtHumedad")),
                                form->findChild<QLineEdit *>(QStringLiteral("txtPresion"))};
    const bool on = weather.ws_connected;
    const QString texts[] = {kv::common::FormatTemperature(app, weather.ws_temp),
                             kv::common::FormatNum(weather.ws_humidity, 1),
                             kv::common::FormatPressure(app, weather.ws_pressure)};
    for (int i = 0; i < 3; ++i) {
        if (!boxes[i])
            continue;
        setBackColour(boxes[i], on ? kConnectedBack : kLostBack);
        boxes[i]->setText(on ? texts[i] : QString());
    }
}

frmWeatherStation::frmWeatherStation(kv::common::App &app, Weather &weather, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), app_(app), weather_(weather)
{
    setObjectName(QStringLiteral("frmWeatherStation"));
    // Closing the window, by Ok or Escape, also deletes it, along with its timer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Weather Station"));
    kv::common::setTag(this, QStringLiteral("303"));
    buildControls();
    // Translation runs after buildControls so the tagged captions exist; the texts below are set
    // under filling so their textChanged signals do not call StoreCorrections to read them back
    // into the reader.
    kv::common::TranslateForm(app_, this);
    filling = true;
    txtTempComp->setText(kv::common::plainSingle(weather_.ws_corr_temp));
    txtHumedadComp->setText(kv::common::plainSingle(weather_.ws_corr_humi));
    txtPresionComp->setText(kv::common::plainSingle(weather_.ws_corr_pres));
    // FillPortList clears filling itself and ends with cmbCOM_Click, so opening the window tries
    // to open the selected port again and writes it to the settings.
    FillPortList();
    chkAuto->setChecked(weather_.ws_retry);
    filling = false;
    // The size is fixed from the layout's hint after translation, so the translated captions
    // decide it.
    setFixedSize(sizeHint());
    kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
    tmrBuscar->start();
}

void frmWeatherStation::buildControls()
{
    auto *fraCOM = new QGroupBox(QStringLiteral("COM"));
    cmbCOM = named(new QComboBox, "cmbCOM");
    cmdSearch = named(new QPushButton(QStringLiteral("Search")), "cmdSearch");
    cmdSearch->setToolTip(QStringLiteral("Search COM"));
    cmdSearch->setAutoDefault(false);
    setBackColour(cmdSearch, kSearchGreen);
    chkAuto = named(new QCheckBox(QStringLiteral("Auto re-connect")), "chkAuto", 473);
    lblSearching = named(new QLabel(QStringLiteral("Searching...")), "lblSearching", 546);
    lblSearching->hide();
    auto *port = new QGridLayout(fraCOM);
    port->addWidget(cmbCOM, 0, 0);
    port->addWidget(cmdSearch, 0, 1);
    port->addWidget(chkAuto, 1, 0, 1, 2);
    port->addWidget(lblSearching, 2, 0, 1, 2);

    // Both frames reuse the same three caption tags; the boxes must come in temperature, humidity,
    // pressure order to match them.
    const auto valueFrame = [](const char *caption, int tag, QLineEdit *const boxes[3]) {
        auto *frame = new QGroupBox(QLatin1String(caption));
        kv::common::setTag(frame, QString::number(tag));
        auto *g = new QGridLayout(frame);
        const char *captions[] = {"Temperature", "Humidity", "Pressure"};
        const int tags[] = {66, 10, 67};
        for (int i = 0; i < 3; ++i) {
            auto *label = new QLabel(QLatin1String(captions[i]));
            kv::common::setTag(label, QString::number(tags[i]));
            g->addWidget(label, i, 0);
            g->addWidget(boxes[i], i, 1);
        }
        return frame;
    };
    txtTemp = valueBox("txtTemp", kReadOnlyBack, true);
    txtHumedad = valueBox("txtHumedad", kReadOnlyBack, true);
    txtPresion = valueBox("txtPresion", kReadOnlyBack, true);
    txtTempComp = valueBox("txtTempComp", kCorrectionBack, false);
    txtHumedadComp = valueBox("txtHumedadComp", kCorrectionBack, false);
    txtPresionComp = valueBox("txtPresionComp", kCorrectionBack, false);
    QLineEdit *const current[] = {txtTemp, txtHumedad, txtPresion};
    QLineEdit *const corrections[] = {txtTempComp, txtHumedadComp, txtPresionComp};

    cmdAceptar = named(new QPushButton(QStringLiteral("&Ok")), "cmdAceptar", 79);
    tmrBuscar = named(new QTimer(this), "tmrBuscar");
    // This interval sets the pace of both the polling and the search.
    tmrBuscar->setInterval(500);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraCOM);
    layout->addWidget(valueFrame("Current Data", 547, current));
    layout->addWidget(valueFrame("Correction (add or subs)", 548, corrections));
    layout->addWidget(cmdAceptar, 0, Qt::AlignRight);

    // activated fires only on the user's choice, so index changes made in code take effect only
    // where cmbCOM_Click is then called explicitly.
    connect(cmbCOM, &QComboBox::activated, this, [this] { cmbCOM_Click(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        if (searching)
            SearchStop();
        else
            SearchStart();
    });
    connect(chkAuto, &QCheckBox::clicked, this,
            [this](bool checked) { weather_.ws_retry = checked; });
    // Each keystroke in any correction box re-reads all three boxes, so Escape loses no correction
    // already typed.
    for (QLineEdit *box : corrections)
        connect(box, &QLineEdit::textChanged, this, [this] { StoreCorrections(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] {
        StoreCorrections();
        close();
    });
    connect(tmrBuscar, &QTimer::timeout, this, [this] { tmrBuscar_Timer(); });
}

void frmWeatherStation::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (!kv::common::LanguageDebugKey(app_, this, event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void frmWeatherStation::FillPortList()
{
    filling = true;
    // The selection is applied below: the simulation in use stays listed.
    FillPortCombo(cmbCOM, weather_.ws_com_filter, weather_.weather_com,
                  weather_.ws_show_simulation);
    filling = false;
    // Applying the selection here opens whatever port FillPortCombo left selected.
    cmbCOM_Click();
}

// Moves the combo without a port change; callers that want the port opened call cmbCOM_Click
// themselves.
void frmWeatherStation::selectQuietly(int index)
{
    filling = true;
    cmbCOM->setCurrentIndex(index);
    filling = false;
}

void frmWeatherStation::cmbCOM_Click()
{
    if (filling)
        return;
    const std::int16_t port = ComboPort(cmbCOM);
    // A port that fails to open is stored and saved as 0, while weathermode still follows the
    // chosen port: port 5 failing gives weather_com 0 and weathermode 2.
    weather_.weather_com = weather_.AbrirWeather(port) ? port : 0;
    weather_.weathermode = port != 0 ? 2 : 0;
    kv::common::SettingsIo(app_).plain(QStringLiteral("weather"), QStringLiteral("weather_com"),
                                       weather_.weather_com);
}

void frmWeatherStation::showSearch(const QString &text, const QColor &colour, bool bold)
{
    lblSearching->setText(text);
    QPalette p = lblSearching->palette();
    p.setColor(QPalette::WindowText, colour);
    lblSearching->setPalette(p);
    QFont f = lblSearching->font();
    f.setBold(bold);
    lblSearching->setFont(f);
    lblSearching->show();
}

void frmWeatherStation::SearchStart()
{
    showSearch(kv::channels::langText(app_, 546, QStringLiteral("Searching...")), Qt::black, false);
    FillPortList();
    // With fewer than two entries there is nothing after index 0 to try, so the label shows
    // Searching... but no search starts.
    if (cmbCOM->count() < 2)
        return;
    searching = true;
    search_ticks = 0;
    // Index 0 is the starting point only; SearchNext's first step selects index 1, so entry 0 is
    // never tried.
    selectQuietly(0);
    SearchNext();
}

void frmWeatherStation::SearchNext()
{
    // Past the last entry the search gives up, returns the combo to index 0 and applies it before
    // stopping.
    if (cmbCOM->currentIndex() >= cmbCOM->count() - 1) {
        showSearch(QStringLiteral("Not Found..."), Qt::red, false);
        cmbCOM->setCurrentIndex(0);
        cmbCOM_Click();
        SearchStop();
        return;
    }
    selectQuietly(cmbCOM->currentIndex() + 1);
    showSearch(kv::channels::langText(app_, 546, QStringLiteral("Searching...")) +
                   cmbCOM->currentText(),
               Qt::black, false);
    cmbCOM_Click();
}

void frmWeatherStation::SearchStop()
{
    searching = false;
    // The blink may have left the button grey or in the window colour, so its green is restored.
    setBackColour(cmdSearch, kSearchGreen);
}

void frmWeatherStation::StoreCorrections()
{
    if (filling)
        return;
    weather_.ws_corr_temp = kv::common::readSingle(txtTempComp->text());
    weather_.ws_corr_humi = kv::common::readSingle(txtHumedadComp->text());
    weather_.ws_corr_pres = kv::common::readSingle(txtPresionComp->text());
}

void frmWeatherStation::tmrBuscar_Timer()
{
    // Polling and repainting happen on every tick, whether or not a search is running.
    weather_.WeatherRead();
    WeatherShowValues(app_, weather_, this);
    if (!searching) {
        // Counting stops at kHideResultTicks, so the label is hidden once and the counter never
        // overflows.
        if (search_ticks < kHideResultTicks)
            ++search_ticks;
        if (search_ticks >= kHideResultTicks)
            lblSearching->hide();
        return;
    }
    // Success is judged only by a nonzero pressure, so a station reporting exactly 0 pressure is
    // never found.
    if (weather_.ws_pressure != 0) {
        showSearch(kv::channels::langText(app_, 378, QStringLiteral("Found at")) +
                       QLatin1Char(' ') + QString::number(ComboPort(cmbCOM)),
                   QColor(0x00, 0xAA, 0x00), true);
        SearchStop();
        return;
    }
    // The button alternates between the window colour and grey on odd and even ticks while a port
    // is tried.
    if (search_ticks % 2 != 0)
        setBackColour(cmdSearch, palette().color(QPalette::Window));
    else
        setBackColour(cmdSearch, kBlinkGrey);
    if (++search_ticks > kTicksPerPort) {
        search_ticks = 0;
        SearchNext();
    }
}

} // namespace kv::auxsources
