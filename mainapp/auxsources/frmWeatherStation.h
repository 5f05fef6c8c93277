// The weather station window: the station's port, a search of the ports
// for a station, automatic re-connection, the operator's corrections and
// the live readings. All station work is the reader's; this window drives it.
#pragma once

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv::common
{
class App;
}

namespace kv::auxsources
{

class Weather;

// The readings on any window with boxes named txtTemp, txtHumedad and
// txtPresion: green with the values while connected, red and empty while not.
void WeatherShowValues(kv::common::App &app, const Weather &weather, QWidget *form);

class frmWeatherStation : public QWidget
{
    Q_OBJECT
public:
    frmWeatherStation(kv::common::App &app, Weather &weather, QWidget *parent = nullptr);

    // The timer's tick: one poll, the values, the search.
    void tmrBuscar_Timer();

    QComboBox *cmbCOM;
    QPushButton *cmdSearch, *cmdAceptar;
    QCheckBox *chkAuto;
    QLabel *lblSearching;
    QLineEdit *txtTemp, *txtHumedad, *txtPresion;
    QLineEdit *txtTempComp, *txtHumedadComp, *txtPresionComp;
    QTimer *tmrBuscar;

    bool searching = false;
    // Stops counting at the tick that hides the search result.
    std::int16_t search_ticks = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void FillPortList();
    void cmbCOM_Click();
    void SearchStart();
    void SearchNext();
    void SearchStop();
    void StoreCorrections();
    void showSearch(const QString &text, const QColor &colour, bool bold);
    void selectQuietly(int index);

    kv::common::App &app_;
    Weather &weather_;
    bool filling = false;
};

} // namespace kv::auxsources
