/*
 * Builds the external sources window: one row per instrument with a port list, a status lamp and a
 * reading, plus Update and OK buttons. Choosing a port saves the auxiliary settings and opens that
 * connection at once through AuxLink's library. A 500 ms timer then repaints each lamp from the
 * connection status and shows the instrument's values. OK rebuilds the auxiliary channels and asks
 * the main window to refill its channel list before closing.
 */
#include "frmCOMMs.h"

#include "AUXLINK.h"
#include "PortCombo.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::auxsources
{

namespace
{

// Colour values in Windows order, red in the low byte: 0x80FFFF is red 255, green 255, blue 128.
constexpr std::uint32_t kBlack = 0, kRed = 255, kGreen = 0x00FF00, kPaleYellow = 0x80FFFF;
constexpr int kLampSize = 14;
const QString kNoData = QStringLiteral("(no data)");

} // namespace

std::uint32_t LampColour(std::int16_t status, std::int16_t port)
{
    // A port of 0 (OFF) is black whatever the status, and statuses other than 0, 1 and 2 are black
    // too.
    if (port == 0)
        return kBlack;
    switch (status) {
    case 0:
        return kRed;
    case 1:
        return kGreen;
    case 2:
        return kPaleYellow;
    default:
        return kBlack;
    }
}

frmCOMMs::frmCOMMs(kv::common::App &app, AuxLink &aux, QWidget *parent)
    : QWidget(parent, Qt::Window), app_(app), aux_(aux)
{
    setObjectName(QStringLiteral("frmCOMMs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("COMMs"));
    kv::common::setTag(this, QStringLiteral("474"));
    buildControls();
    kv::common::TranslateForm(app_, this);
    // enable_simul decides whether the port lists offer "(simulation)". A missing key reads as -1
    // and is written back as 0, and any negative value is also treated as 0.
    const QString section = QStringLiteral("COMMS"), key = QStringLiteral("enable_simul");
    simulation_ = kv::common::readInteger(
        app_.store.read(kv::common::kAppSettings, section, key, QStringLiteral("-1")));
    if (simulation_ < 0) {
        simulation_ = 0;
        app_.store.write(kv::common::kAppSettings, section, key, QStringLiteral("0"));
    }
    cmdUpdate_Click();
    kv::common::PlaceOnFirstShow(this);
    trmStatus->start();
}

void frmCOMMs::buildControls()
{
    auto *frame = new QGroupBox(QStringLiteral("External Data Sources"));
    frame->setObjectName(QStringLiteral("fraSources"));
    kv::common::setTag(frame, QStringLiteral("474"));
    auto *grid = new QGridLayout(frame);
    int row = 0;
    // grid and row are captured by reference, so each call lays its widgets one row lower. The
    // four widgets are returned so a caller can hide the whole row.
    const auto addRow = [&](const char *caption, int tag, const QString &suffix, QComboBox *&combo,
                            QLabel *&lamp, QLabel *&status) {
        auto *label = new QLabel(QLatin1String(caption));
        kv::common::setTag(label, QString::number(tag));
        combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cmb") + suffix);
        lamp = new QLabel;
        lamp->setObjectName(QStringLiteral("shp") + suffix);
        lamp->setFixedSize(kLampSize, kLampSize);
        setBackColour(lamp, kBlack);
        status = new QLabel;
        status->setObjectName(QStringLiteral("lbl") + suffix);
        status->setMinimumWidth(220);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        grid->addWidget(lamp, row, 2);
        grid->addWidget(status, row, 3);
        ++row;
        return std::array<QWidget *, 4>{label, combo, lamp, status};
    };
    addRow("Exhaust Gas Analyzer", 475, QStringLiteral("EGA"), cmbEGA, shpEGA, lblEGA);
    const char *sensors[] = {"OMEGA Infrared Sensor 1", "Sensor 2", "Sensor 3"};
    for (int i = 0; i < 3; ++i)
        addRow(sensors[i], 476 + i, QStringLiteral("IR_") + QString::number(i), cmbIR[i], shpIR[i],
               lblIR[i]);
    addRow("Pelvarstonix Brake Power Supply V3.1 Telemetry", 479, QStringLiteral("PWS"), cmbPWS,
           shpPWS, lblPWS);
    // This row is built and then hidden; it has no port handler and no status update.
    for (QWidget *w : addRow("Pelvarstonix External Analog Card (provision)", 480,
                             QStringLiteral("EXT"), cmbEXT, shpEXT, lblEXT))
        w->hide();

    cmdUpdate = new QPushButton(QStringLiteral("Update COMMs"));
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    kv::common::setTag(cmdUpdate, QStringLiteral("481"));
    cmdAceptar = new QPushButton(QStringLiteral("&OK"));
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    kv::common::setTag(cmdAceptar, QStringLiteral("79"));
    cmdAceptar->setDefault(true);
    trmStatus = new QTimer(this);
    trmStatus->setObjectName(QStringLiteral("trmStatus"));
    trmStatus->setInterval(500);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // activated fires only on the user's own choice. Each handler passes the AuxLink field to
    // write, the connection number and the instrument's mark call; sensor i uses connection number
    // i.
    connect(cmbEGA, &QComboBox::activated, this, [this] {
        choosePort(cmbEGA, aux_.ega_com, kConnGasAnalyser, shpEGA, [this] { aux_.MarcarEGA(); });
    });
    for (int i = 0; i < 3; ++i)
        connect(cmbIR[i], &QComboBox::activated, this, [this, i] {
            choosePort(cmbIR[i], aux_.ir_com[i], std::int16_t(i), shpIR[i],
                       [this] { aux_.MarcarIR(); });
        });
    connect(cmbPWS, &QComboBox::activated, this, [this] {
        choosePort(cmbPWS, aux_.pws_com, kConnPowerSupply, shpPWS, [this] { aux_.MarcarPWS(); });
    });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    // The auxiliary channels are rebuilt before the list refill, so the refill runs on the updated
    // channels.
    connect(cmdAceptar, &QPushButton::clicked, this, [this] {
        aux_.ActualizaCanalesAux();
        if (LoadChannelListCtrl)
            LoadChannelListCtrl();
        close();
    });
    connect(trmStatus, &QTimer::timeout, this, [this] { trmStatus_Timer(); });
}

void frmCOMMs::keyPressEvent(QKeyEvent *event)
{
    // Escape closes without OK's channel update. Other keys go to the language tool first and
    // reach QWidget only when it returns false.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (!kv::common::LanguageDebugKey(app_, this, event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void frmCOMMs::cmdUpdate_Click()
{
    // busy_ makes choosePort ignore any selection while the lists are refilled, so a refill cannot
    // reopen a connection.
    busy_ = true;
    FillPortCombo(cmbEGA, {}, aux_.ega_com, simulation_);
    for (int i = 0; i < 3; ++i)
        FillPortCombo(cmbIR[i], {}, aux_.ir_com[i], simulation_);
    FillPortCombo(cmbPWS, {}, aux_.pws_com, simulation_);
    busy_ = false;
}

void frmCOMMs::choosePort(QComboBox *combo, std::int16_t &port, std::int16_t connection,
                          QLabel *lamp, const std::function<void()> &mark)
{
    if (busy_)
        return;
    // The chosen port is written into AuxLink's field and saved before the open, so it is kept
    // even when the open fails. The open's status paints the lamp at once, without waiting for the
    // next timer tick.
    port = ComboPort(combo);
    aux_.SaveAuxSettings();
    const std::int16_t status = aux_.library.COMM_Open_Connection(connection, port);
    mark();
    setBackColour(lamp, LampColour(status, port));
}

void frmCOMMs::trmStatus_Timer()
{
    using kv::common::FormatNum;
    AuxLinkLibrary &lib = aux_.library;

    std::int16_t status = lib.COMM_Is_Connected(kConnGasAnalyser);
    setBackColour(shpEGA, LampColour(status, aux_.ega_com));
    // The label follows the list's current entry, while the lamp follows AuxLink's port. An entry
    // below 1, such as OFF, empties the label.
    if (ComboPort(cmbEGA) < 1) {
        lblEGA->clear();
    } else if (status == 2) {
        lblEGA->setText(kNoData);
    } else {
        // Gas analyser channel 0 is shown as CO with 3 decimals, and channel 4 as Lambda with 1.
        lblEGA->setText(QStringLiteral("CO: ") +
                        FormatNum(lib.COMM_Get_CH_Value(kConnGasAnalyser, 0), 3) +
                        QStringLiteral(",  Lambda: ") +
                        FormatNum(lib.COMM_Get_CH_Value(kConnGasAnalyser, 4), 1));
    }

    for (int i = 0; i < 3; ++i) {
        status = lib.COMM_Is_Connected(std::int16_t(i));
        setBackColour(shpIR[i], LampColour(status, aux_.ir_com[i]));
        // For the sensors, status 2 is tested before the port, so "(no data)" shows even with the
        // list on OFF. Readings come from channel i of connection 0.
        if (status == 2)
            lblIR[i]->setText(kNoData);
        else if (ComboPort(cmbIR[i]) < 1)
            lblIR[i]->clear();
        else
            lblIR[i]->setText(FormatNum(lib.COMM_Get_CH_Value(0, std::int16_t(i)), 1) +
                              QStringLiteral(" \u00BAC"));
    }

    status = lib.COMM_Is_Connected(kConnPowerSupply);
    setBackColour(shpPWS, LampColour(status, aux_.pws_com));
    // Same order as the gas analyser: OFF empties the label, status 2 shows "(no data)", and
    // otherwise input voltage and current appear with 1 and 2 decimals.
    if (ComboPort(cmbPWS) < 1)
        lblPWS->clear();
    else if (status == 2)
        lblPWS->setText(kNoData);
    else
        lblPWS->setText(QStringLiteral("Vin: ") +
                        FormatNum(lib.COMM_Get_CH_Value(kConnPowerSupply, kPwsInputVoltage), 1) +
                        QStringLiteral(", Current: ") +
                        FormatNum(lib.COMM_Get_CH_Value(kConnPowerSupply, kPwsCurrent), 2));
}

} // namespace kv::auxsources
