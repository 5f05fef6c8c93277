/*
 * Drives the OBD-II window: choosing the adapter's port, filter and baud, opening the link through
 * OBDII, and showing the bridge's state, protocol and PID values. Form_Load must run after
 * construction: it selects the stored filter and baud, fills the port list and starts Timer1.
 * Timer1's 300 ms ticks follow the bridge state and, once ready, fill the PID grid and then its
 * values. ApplyPidSelection turns the grid's ticks into the bridge's numbered query slots, and
 * slotRow_ maps each slot back to its row. A search opens each listed port in turn until the state
 * passes 2.
 */
#include "frmOBDII.h"

#include "OBDII.h"
#include "OBDPictures.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/SerialHelpers.h"
#include "mainapp/widgets/WindowFit.h"
#include "platform/PortNames.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>

namespace kv::auxsources
{

namespace
{

enum Column { ColId, ColDescription, ColEnabled, ColValue, ColTimeTag, ColCount };
// The number of query slots this window fills; ticks beyond it are removed.
constexpr int kWindowSlots = 15;
// The Battery row's id: the loop over the bridge's PIDs skips it, and it is added last, always
// ticked.
constexpr int kPidBattery = 128;
// Holds a row's tick apart from the picture that shows it.
constexpr int kTickRole = Qt::UserRole + 1;
// The filter items and the driver fragments they stand for.
const char *const kFilters[][2] = {
    {"Bluetooth", "\\Bth"}, {"Prolific", "\\Pro"}, {"Silabs", "\\Sil"}, {"All", ""}};

// Sets the object name and, when a tag of 0 or more is given, the tag property.
template <typename W> W *named(W *w, const char *name, int tag = -1)
{
    w->setObjectName(QLatin1String(name));
    if (tag >= 0)
        w->setProperty(kv::common::kTagProperty, tag);
    return w;
}

// Cells are only enabled, neither editable nor selectable, so the grid reacts only through
// cellClicked.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

} // namespace

frmOBDII::frmOBDII(OBDII &obd, QWidget *parent) : QWidget(parent, Qt::Window), obd_(obd)
{
    setObjectName(QStringLiteral("frmOBDII"));
    kv::common::TakeFocusWhenShown(this);
    setWindowTitle(QStringLiteral("OBDII"));
    setAttribute(Qt::WA_DeleteOnClose);
    // -1 marks an unused slot; ShowValues stops at the first one.
    std::fill(std::begin(slotRow_), std::end(slotRow_), -1);

    fraOBDII = named(new QGroupBox(QStringLiteral("OBDII")), "fraOBDII");
    Label1 = named(new QLabel(QStringLiteral("OBDII COM")), "Label1");
    cmbCOM = named(new QComboBox, "cmbCOM");
    cmbCOM->setMinimumContentsLength(18);
    picOBDII = named(new QLabel, "picOBDII");
    picOBDII->setFixedSize(18, 18);
    Label3 = named(new QLabel(QStringLiteral("COM Filter")), "Label3", 528);
    cmbFilter = named(new QComboBox, "cmbFilter");
    for (const auto &f : kFilters)
        cmbFilter->addItem(QLatin1String(f[0]));
    Label2 = named(new QLabel(QStringLiteral("Baud")), "Label2", 535);
    cmbBaud = named(new QComboBox, "cmbBaud");
    cmbBaud->addItems({QStringLiteral("38K"), QStringLiteral("115K")});
    cmdSearch = named(new QPushButton, "cmdSearch");
    cmdSearch->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdSearch->setToolTip(QStringLiteral("Search COM"));
    cmdSearch->setVisible(false);
    chkReconnect = named(new QCheckBox(QStringLiteral("Reconnect")), "chkReconnect", 473);
    chkReconnect->setEnabled(false);
    chkReconnect->setVisible(false);
    lblStatusName = named(new QLabel(QStringLiteral("Protocol")), "lblStatusName", 529);
    lblStatus = named(new QLabel, "lblStatus");
    lblStatus->setFrameShape(QFrame::Box);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);

    auto *fields = new QGridLayout(fraOBDII);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(cmbCOM, 0, 1);
    fields->addWidget(picOBDII, 0, 2);
    fields->addWidget(cmdSearch, 0, 3);
    fields->addWidget(Label3, 1, 0);
    fields->addWidget(cmbFilter, 1, 1);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(cmbBaud, 2, 1);
    fields->addWidget(chkReconnect, 2, 2, 1, 2);
    fields->addWidget(lblStatusName, 3, 0);
    fields->addWidget(lblStatus, 3, 1, 1, 3);
    fields->setColumnStretch(1, 1);

    grd = named(new QTableWidget(0, ColCount), "grd");
    grd->setHorizontalHeaderLabels({QStringLiteral("OBDII id"), QStringLiteral("Description"),
                                    QStringLiteral("Enab."), QStringLiteral("Value"),
                                    QStringLiteral("Time Tag")});
    grd->verticalHeader()->setVisible(false);
    grd->setSelectionMode(QAbstractItemView::NoSelection);
    grd->setColumnWidth(ColDescription, kv::common::toPixels(3000));
    grd->setColumnWidth(ColEnabled, kv::common::toPixels(500));
    grd->setColumnHidden(ColTimeTag, true);
    grd->horizontalHeader()->setStretchLastSection(false);
    grd->setMinimumSize(kv::common::toPixels(7200), kv::common::toPixels(3000));
    kv::widgets::FitColumnsToText(grd);

    estado = named(new QStatusBar, "estado");
    estado->setSizeGripEnabled(false);
    statusPanel = named(new QLabel, "status");
    ratioPanel = named(new QLabel, "ratio");
    ratioPanel->setMinimumWidth(80);
    estado->addWidget(statusPanel, 1);
    estado->addPermanentWidget(ratioPanel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraOBDII);
    layout->addWidget(grd, 1);
    layout->addWidget(estado);

    // Neither timer starts here: Timer1 starts in Form_Load, and tmrBuscar starts in SearchNext.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(300);
    tmrBuscar = named(new QTimer(this), "tmrBuscar");
    tmrBuscar->setInterval(500);

    connect(cmbCOM, &QComboBox::activated, this, [this] { cmbCOM_Click(); });
    // Unlike cmbCOM's activated, currentIndexChanged also fires on changes made in code, which
    // Form_Load relies on for the filter and baud.
    connect(cmbFilter, &QComboBox::currentIndexChanged, this, [this] { cmbFilter_Click(); });
    connect(cmbBaud, &QComboBox::currentIndexChanged, this, [this] { cmbBaud_Click(); });
    connect(grd, &QTableWidget::cellClicked, this, &frmOBDII::grd_Click);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(tmrBuscar, &QTimer::timeout, this, [this] { tmrBuscar_Timer(); });
}

QString frmOBDII::StateText(std::int16_t state)
{
    switch (state) {
    case -3:
        return QStringLiteral("CONNECTION ERROR");
    case -1:
        return QStringLiteral("ERROR");
    case 0:
        return QStringLiteral("CLOSED");
    case 2:
        return QStringLiteral("Version read");
    case 3:
        return QStringLiteral("Chip Version Found");
    case 4:
        return QStringLiteral("LF OFF");
    case 5:
        return QStringLiteral("Set Timeout");
    case 6:
        return QStringLiteral("Get Battery Voltage");
    case 7:
        return QStringLiteral("Getting PIDs 00");
    case 8:
        return QStringLiteral("Getting PIDs 20");
    case 9:
        return QStringLiteral("Getting PIDs 40");
    case 10:
        return QStringLiteral("Getting PIDs 60");
    case 11:
        return QStringLiteral("Getting OBDII Protocol");
    case 12:
        return QStringLiteral("READY");
    // An unknown state gives an empty text, which Timer1_Timer keeps off the status panel.
    default:
        return {};
    }
}

QString frmOBDII::ProtocolLine(const QString &answer)
{
    // The adapter's answer holds line breaks and ends with its ">" prompt.
    const QStringList lines = answer.split(QRegularExpression(QStringLiteral("[\\r\\n>]")));
    // Example: "\r\n  X  \r\n>" gives "X"; an answer with no text gives an empty string.
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

void frmOBDII::Form_Load()
{
    OBDIIState &st = obd_.st;
    st.frmOBDII_open = true;
    int filter = -1;
    // The last of the four filters whose fragment equals the stored one wins. No match gives -1,
    // which cmbFilter_Click ignores.
    for (int i = 0; i < 4; ++i)
        if (st.obd_com_filter == QLatin1String(kFilters[i][1]))
            filter = i;
    // cargando keeps the FillPortList reached through cmbFilter_Click from opening a port. The
    // index is already 0 once items exist, so choosing 0 emits no signal; the plain FillPortList
    // call below covers that case.
    cargando = true;
    // Picking the filter fills the port list as a click would.
    cmbFilter->setCurrentIndex(filter);
    cargando = false;
    FillPortList();
    // Any stored baud other than "38K" selects 115K, and the change signal then stores "115K"
    // through cmbBaud_Click.
    cmbBaud->setCurrentIndex(st.obd_com_baud == QLatin1String("38K") ? 0 : 1);
    kv::common::TranslateForm(obd_.env.app, this);
    obd_.ActualizaEstadoOBD();
    picOBDII->setPixmap(ObdStatePicture(obd_.env.bridge.Get_State()));
    FillPidGrid();
    if (!kv::common::LoadWindowPos(obd_.env.app, this))
        kv::common::PlaceOnFirstShow(this);
    Timer1->start();
}

void frmOBDII::FillPortList()
{
    OBDIIState &st = obd_.st;
    // The caller's cargando is kept and restored, so a refill started during loading still does
    // not open a port.
    const bool wasLoading = cargando;
    cargando = true;
    cmbCOM->clear();
    kv::devicelink::PortChoiceList list;
    // The simulation in use is always listed.
    const bool simulated = st.obd_port == kv::platform::kPortSimulation;
    kv::devicelink::LlenarComboPuertos(list, st.obd_com_filter, st.obd_port,
                                       st.obd_show_simulation || simulated ? 1 : 0);
    for (const kv::devicelink::PortChoice &e : list.entries)
        cmbCOM->addItem(e.text, e.itemValue);
    int selected = list.selected;
    // The WiFi entry goes after the listed ports and is chosen when it is the stored port.
    if (st.obd_show_wifi) {
        cmbCOM->addItem(QStringLiteral("(WIFI)"), kv::platform::kPortWifi);
        if (st.obd_port == kv::platform::kPortWifi)
            selected = cmbCOM->count() - 1;
    }
    cmbCOM->setCurrentIndex(selected);
    // A search needs a second port to move on to.
    cmdSearch->setVisible(cmbCOM->count() >= 2);
    cargando = wasLoading;
    // A link that is not ready is reopened on the selected entry, so a new filter moves the
    // connection at once.
    if (!obd_.ready())
        cmbCOM_Click();
}

void frmOBDII::cmbFilter_Click()
{
    const int i = cmbFilter->currentIndex();
    if (i < 0)
        return;
    obd_.st.obd_com_filter = QLatin1String(kFilters[i][1]);
    FillPortList();
}

void frmOBDII::cmbBaud_Click()
{
    obd_.st.obd_com_baud = cmbBaud->currentText();
}

void frmOBDII::cmbCOM_Click()
{
    if (cargando || cmbCOM->currentIndex() < 0)
        return;
    // The grid is emptied and marked unfilled so that Timer1 rebuilds it once the new link reports
    // ready.
    grd->setRowCount(0);
    gridFilled_ = false;
    // The item data, not the text, gives the port, so the WiFi entry opens kPortWifi. The first
    // baud entry is 38400, the second 115200.
    std::int16_t port = static_cast<std::int16_t>(cmbCOM->currentData().toInt());
    std::int32_t baud = cmbBaud->currentIndex() == 0 ? 38400 : 115200;
    obd_.AbrirOBD(port, baud);
}

void frmOBDII::Timer1_Timer()
{
    const std::int16_t state = obd_.env.bridge.Get_State();
    obd_.ActualizaEstadoOBD();
    // A state above 2, past "Version read", ends a running search on the current port.
    if (state > 2 && searching_) {
        setStatusLine(QStringLiteral("Status"), QStringLiteral("Found: ") + cmbCOM->currentText());
        SearchStop();
    }
    const QString text = StateText(state);
    if (!text.isEmpty())
        statusPanel->setText(text);
    // Only the two error states also replace the protocol line.
    if (state == -3 || state == -1)
        lblStatus->setText(text);
    // The first ready tick builds the grid; later ticks only refresh the values.
    if (state == kv::devicelink::kObdReady) {
        if (gridFilled_) {
            ShowValues();
        } else {
            FillPidGrid();
            gridFilled_ = true;
        }
    }
}

bool frmOBDII::ticked(int row) const
{
    const QTableWidgetItem *item = grd->item(row, ColEnabled);
    return item && item->data(kTickRole).toBool();
}

void frmOBDII::setTicked(int row, bool on)
{
    QTableWidgetItem *item = grd->item(row, ColEnabled);
    // The item must exist; callers set all five cells of a row first.
    item->setData(kTickRole, on);
    item->setData(Qt::DecorationRole, on ? QVariant(ObdTickPicture()) : QVariant());
}

void frmOBDII::FillPidGrid()
{
    kv::devicelink::OBDBridge &bridge = obd_.env.bridge;
    grd->setUpdatesEnabled(false);
    grd->setRowCount(0);
    const auto addRow = [this](int pid, const QString &name) {
        const int row = grd->rowCount();
        grd->insertRow(row);
        // The id is shown in upper-case hex: PID 12 reads "0xC", which PidFromCell reads back.
        grd->setItem(row, ColId, cell(QStringLiteral("0x") + QString::number(pid, 16).toUpper()));
        grd->setItem(row, ColDescription, cell(name));
        grd->setItem(row, ColEnabled, cell({}, Qt::AlignHCenter));
        grd->setItem(row, ColValue, cell({}, Qt::AlignRight));
        grd->setItem(row, ColTimeTag, cell({}, Qt::AlignRight));
        return row;
    };
    // Rows are added in order for each available PID from 1 to kPidBattery + 1. A PID starts
    // ticked when any of the 15 query slots already asks for it.
    for (int pid = 1; pid <= kPidBattery + 1; ++pid) {
        if (pid == kPidBattery || bridge.Is_PID_Available(std::int16_t(pid)) < 0)
            continue;
        QString unit;
        const int row = addRow(pid, obd_.NombrePID(std::int16_t(pid), unit));
        bool polled = false;
        for (int s = 0; s < kWindowSlots; ++s)
            polled = polled || bridge.Get_PID_Query(std::int16_t(s)) == pid;
        setTicked(row, polled);
    }
    setTicked(addRow(kPidBattery, QStringLiteral("Battery")), true);
    kv::widgets::FitColumnsToText(grd);
    // When ready, the ticks are written back into the query slots, so slotRow_ matches the new
    // rows.
    if (obd_.ready())
        ApplyPidSelection();
    grd->setUpdatesEnabled(true);
}

void frmOBDII::grd_Click(int row, int col)
{
    // Only clicks on the Enab. column toggle a row, and an unticked row loses its shown value at
    // once.
    if (row < 0 || col != ColEnabled)
        return;
    if (ticked(row)) {
        setTicked(row, false);
        grd->item(row, ColValue)->setText({});
        grd->item(row, ColTimeTag)->setText({});
    } else {
        setTicked(row, true);
    }
    // Every click rebuilds all slots from the ticks, not just this row's slot.
    ApplyPidSelection();
}

void frmOBDII::ApplyPidSelection()
{
    kv::devicelink::OBDBridge &bridge = obd_.env.bridge;
    grd->setUpdatesEnabled(false);
    // Slots go to ticked rows from the top. With 17 ticked rows, the first 15 get slots 0 to 14,
    // and the last two are unticked.
    int slot = 0;
    std::fill(std::begin(slotRow_), std::end(slotRow_), -1);
    for (int row = 0; row < grd->rowCount(); ++row) {
        grd->item(row, ColValue)->setText({});
        grd->item(row, ColTimeTag)->setText({});
        if (!ticked(row))
            continue;
        if (slot >= kWindowSlots) {
            setTicked(row, false);
            continue;
        }
        bridge.Set_PID_Query(std::int16_t(slot), PidFromCell(row));
        slotRow_[slot++] = row;
    }
    grd->setUpdatesEnabled(true);
    // A query of 0 is written after the last used slot. The queries are then saved, and the OBD
    // channels named from them.
    bridge.Set_PID_Query(std::int16_t(slot), 0);
    obd_.SaveOBDQueries();
    obd_.NombrarCanalesOBD();
}

std::int16_t frmOBDII::PidFromCell(int row) const
{
    // Drops the "0x" prefix: "0xC" gives 12, and text that does not parse as hex gives 0.
    QString text = grd->item(row, ColId)->text();
    text.remove(0, 2);
    bool ok = false;
    const int pid = text.toInt(&ok, 16);
    return ok ? static_cast<std::int16_t>(pid) : 0;
}

void frmOBDII::ShowValues()
{
    kv::devicelink::OBDBridge &bridge = obd_.env.bridge;
    ShowRatio();
    lblStatusName->setText(QStringLiteral("Protocol"));
    lblStatus->setText(ProtocolLine(bridge.Get_Protocol()));
    // Slots are read in order up to the first unused one, each value written to its row with 1
    // decimal.
    for (int s = 0; s < kWindowSlots && slotRow_[s] >= 0; ++s) {
        std::int32_t timeTag = 0;
        const float value = bridge.Get_PID_Value(std::int16_t(s), nullptr, &timeTag);
        grd->item(slotRow_[s], ColValue)->setText(kv::common::FormatNum(value, 1));
        grd->item(slotRow_[s], ColTimeTag)->setText(kv::common::FormatNum(timeTag, 1));
    }
}

void frmOBDII::ShowRatio()
{
    kv::devicelink::OBDBridge &bridge = obd_.env.bridge;
    // A PID without a slot, or with a slot outside the bridge's range, reads 0.
    const auto valueOf = [&bridge](std::int16_t pid) {
        const std::int16_t slot = bridge.Is_PID_Available(pid);
        if (slot < 0 || slot >= kv::devicelink::kObdSlots)
            return 0.0f;
        return bridge.Get_PID_Value(slot);
    };
    const float rpm = valueOf(12);
    // Speed is rounded to a whole number, so a speed that rounds to 0 shows "---".
    const float speed = std::nearbyint(valueOf(13));
    if (rpm == 0 || speed == 0) {
        ratioPanel->setText(QStringLiteral("---"));
        return;
    }
    const float r = rpm / speed;
    if (r > 0) {
        // A ratio within 20 % of the kept one moves it a tenth of the way: kept 30 and new 32 give
        // (270 + 32) / 10 = 30.2. A new 40 (change 0.75) replaces it outright.
        const float change = keptRatio_ / r;
        keptRatio_ = change > 0.8f && change < 1.2f ? (keptRatio_ * 9 + r) / 10 : r;
    }
    ratioPanel->setText(kv::common::FormatNum(keptRatio_, 3));
}

void frmOBDII::setStatusLine(const QString &title, const QString &text)
{
    lblStatusName->setText(title);
    lblStatus->setText(text);
}

void frmOBDII::selectQuietly(QComboBox *box, int index)
{
    cargando = true;
    box->setCurrentIndex(index);
    cargando = false;
}

void frmOBDII::cmdSearch_Click()
{
    if (searching_)
        SearchStop();
    else
        SearchStart();
}

void frmOBDII::SearchStart()
{
    setStatusLine(QStringLiteral("Status"), QStringLiteral("Searching...") + cmbCOM->currentText());
    grd->setRowCount(0);
    FillPortList();
    if (cmbCOM->count() < 2)
        return;
    searching_ = true;
    // Index 0 is selected without being opened. SearchNext opens index 1 first, so the first entry
    // is never tried.
    selectQuietly(cmbCOM, 0);
    SearchNext();
}

void frmOBDII::SearchNext()
{
    const int next = cmbCOM->currentIndex() + 1;
    if (next >= cmbCOM->count()) {
        setStatusLine(QStringLiteral("Status"), QStringLiteral("Not Found..."));
        SearchStop();
        return;
    }
    selectQuietly(cmbCOM, next);
    setStatusLine(QStringLiteral("Status"), QStringLiteral("Searching...") + cmbCOM->currentText());
    cmbCOM_Click();
    // start() restarts a running timer, so each port gets its full wait.
    tmrBuscar->start();
}

void frmOBDII::tmrBuscar_Timer()
{
    // The button blinks grey on every other tick. After a reset, the seventh tick (about 3.5 s at
    // 500 ms) moves on to the next port unless Timer1 has already stopped the search.
    cmdSearch->setStyleSheet(searchTicks_ % 2 ? QString()
                                              : QStringLiteral("background-color: #A0A0A0"));
    if (++searchTicks_ > 6) {
        searchTicks_ = 0;
        SearchNext();
    }
}

void frmOBDII::SearchStop()
{
    tmrBuscar->stop();
    searching_ = false;
}

void frmOBDII::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmOBDII::closeEvent(QCloseEvent *event)
{
    // The position is saved and frmOBDII_open cleared before the window, which deletes itself on
    // close, goes away.
    kv::common::SaveWindowPos(obd_.env.app, this);
    obd_.st.frmOBDII_open = false;
    QWidget::closeEvent(event);
}

} // namespace kv::auxsources
