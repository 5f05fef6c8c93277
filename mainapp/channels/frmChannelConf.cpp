/*
 * Shows every chart channel as a row of grd1, where the operator edits name, unit, limits,
 * decimals, factor, filter, group, time offset, preset, frequency and voltage. Beside it, the
 * selected row shows either its calibration curve with the point grid grd2 or, for a calculated
 * channel, its formula. The grid helpers grid1_ and grid2_ call back into EditarCelda,
 * ValidarCelda and OcultarCajas, and validated values go straight into the chart through setGch.
 * The shared cargando flag is raised around every fill done in code so that change handlers ignore
 * it. A 10-second timer refreshes the frequency and voltage columns through the table's
 * ActualizaFreqs callback, which stays registered only while the window is open.
 */
#include "frmChannelConf.h"

#include "ChannelKey.h"
#include "ChannelOverrides.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Language.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/widgets/WindowFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace kv::channels
{

using namespace kv::chart;
using kv::common::kAppSettings;
using kv::common::paddedVariant;
using kv::common::readNumber;

namespace
{

// Sizes in this file are written in twips and divided by this to get pixels, e.g. 3600 / 15 = 240
// px for each side panel.
constexpr int kTwips = 15;
// The widths array and the header list in buildGrid must each have exactly this many entries.
constexpr int kColumns = 16;
// Settings key, under the dialog's object name, that remembers the "Show all Channels" check.
const QString kShowAll = QStringLiteral("show_all_channels");

// Colours are packed as 0xBBGGRR with red in the low byte: 0xD0FFFF gives red D0, green FF, blue
// FF (light cyan), and 0xFF0000 gives pure blue.
QColor bgr(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString plain(const QVariant &v)
{
    return kv::common::plainVariant(v);
}

} // namespace

// The presets list stores each preset's numeric id as item data, which selectRow later looks up
// with findData.
frmChannelConf::frmChannelConf(kv::common::App &app, ChannelTable &table, QWidget *parent)
    : QDialog(parent), app_(app), table_(table)
{
    setObjectName("frmChannelConf");
    buildLayout();
    kv::common::TranslateForm(app_, this);
    for (int i = 0; i < table_.channel_presets.size(); ++i) {
        const QString line = table_.channel_presets.line(i);
        cmbPreset->addItem(PresetList::field(line, 2),
                           kv::common::readInteger(PresetList::idOf(line)));
    }
    // Both grid helpers share the cargando flag and use this dialog as the host for their
    // callbacks.
    grid1_.inicializar(this, cargando, grd1, txtGrd1, *this, app_.store, 2);
    grid2_.inicializar(this, cargando, grd2, txtGrd2, *this, app_.store, 0);
    cmbFreq->addItem("50");
    // Firmware 4 and later also offers 300 and 600 Hz; older devices get only 50.
    if (app_.cfg.firmware_ver >= 4)
        cmbFreq->addItems({"300", "600"});
    buildGrid();
    // The flag keeps showAllChanged from writing the value it has just read back to the settings;
    // applyRowFilter is then called directly because toggled does not fire when the stored value
    // equals the default.
    cargando = true;
    chkVerTodo->setChecked(readNumber(app_.store.read(kAppSettings, objectName(), kShowAll)) != 0);
    cargando = false;
    applyRowFilter();
    table_.RequestChannelConfig();
    // Cleared again in done and in the destructor, so the table never calls into a closed window.
    table_.ActualizaFreqs = [this] { ActualizaFreqs(); };
    Timer1->start();
    // Run after buildGrid, so the size is taken from the filled columns.
    fitToTable();
    grd1->horizontalScrollBar()->setValue(0);
}

// needed_ is the table's full content plus one vertical scroll bar plus the room taken by the side
// panels and buttons; e.g. a 900-px table, a 17-px bar and 260 px around it give a width of 1177.
void frmChannelConf::fitToTable()
{
    kv::widgets::FitColumnsToText(grd1);
    // The table without scroll bars (but room for the vertical one a long
    // table needs on a small screen), beside the side panels.
    const QSize table = kv::widgets::TableContentSize(grd1);
    const QSize around = layout()->totalSizeHint() - grd1->sizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    needed_ = QSize(table.width() + bar + around.width(), table.height() + around.height());
    // Over the owner, unless a stored placement says otherwise.
    kv::widgets::PlaceOverOwner(this, needed_);
    // The stored placement is loaded after PlaceOverOwner so it wins, and KeepOnScreen runs last
    // so the window is not left off screen.
    kv::common::LoadWindowPos(app_, this);
    kv::widgets::KeepOnScreen(this, needed_);
}

// Checked again on show, because the screen can change between construction and display.
void frmChannelConf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    kv::widgets::KeepOnScreen(this, needed_);
}

frmChannelConf::~frmChannelConf()
{
    table_.ActualizaFreqs = nullptr;
}

void frmChannelConf::buildLayout()
{
    setWindowTitle(text(52, "Channel Settings"));
    grd1 = new QTableWidget(this);
    grd1->setObjectName("grd1");
    txtGrd1 = new QLineEdit(this);
    txtGrd1->setObjectName("txtGrd1");
    grd2 = new QTableWidget(this);
    grd2->setObjectName("grd2");
    txtGrd2 = new QLineEdit(this);
    txtGrd2->setObjectName("txtGrd2");
    chkVerTodo = new QCheckBox(text(256, "Show all Channels"), this);
    chkVerTodo->setObjectName("chkVerTodo");
    cmdAceptar = new QPushButton(text(79, "Ok"), this);
    cmdAceptar->setObjectName("cmdAceptar");
    // These lists are children of the grid's viewport so they can sit over a cell; they stay
    // hidden until an edit shows them, and OcultarCajas hides them again.
    const auto list = [this](const char *name) {
        auto *cmb = new QComboBox(grd1->viewport());
        cmb->setObjectName(name);
        cmb->hide();
        return cmb;
    };
    cmbPreset = list("cmbPreset");
    cmbFreq = list("cmbFreq");
    cmbVolt = list("cmbVolt");
    cmbVolt->addItems({"2.5", "5"});
    fraInterpolation = new QGroupBox(text(238, "Interpolation"), this);
    fraInterpolation->setObjectName("fraInterpolation");
    chkInterpolacion = new QCheckBox(text(238, "Interpolation"), fraInterpolation);
    chkInterpolacion->setObjectName("chkInterpolacion");
    picCurva = new CalibrationCurve(fraInterpolation);
    picCurva->setMinimumHeight(2400 / kTwips);
    auto *interpolation = new QVBoxLayout(fraInterpolation);
    interpolation->addWidget(chkInterpolacion);
    interpolation->addWidget(picCurva);
    interpolation->addWidget(grd2, 1);
    fraCalculated = new QGroupBox(text(499, "Calculated Channel"), this);
    fraCalculated->setObjectName("fraCalculated");
    txtFormula = new QPlainTextEdit(fraCalculated);
    txtFormula->setObjectName("txtFormula");
    // The filter stores the formula when the box loses focus.
    txtFormula->installEventFilter(this);
    chkAddToNewTests = new QCheckBox(text(498, "Add to all new tests"), fraCalculated);
    chkAddToNewTests->setObjectName("chkAddToNewTests");
    auto *calculated = new QVBoxLayout(fraCalculated);
    calculated->addWidget(new QLabel(text(482, "Formula"), fraCalculated));
    calculated->addWidget(txtFormula);
    calculated->addWidget(chkAddToNewTests);
    calculated->addStretch();
    mnChannels = new QMenu(this);
    mnChannels->setObjectName("mnChannels");
    mnChannels->addAction("Reset All Channels", this, [this] { resetAllChannels(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // 10 s between refreshes of the frequency and voltage columns and requests for the channel
    // configuration.
    Timer1->setInterval(10000);

    auto *side = new QVBoxLayout;
    side->addWidget(fraInterpolation, 1);
    side->addWidget(fraCalculated, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkVerTodo);
    bottom->addStretch();
    bottom->addWidget(cmdAceptar);
    auto *top = new QHBoxLayout;
    top->addWidget(grd1, 1);
    top->addLayout(side);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    fraInterpolation->setFixedWidth(3600 / kTwips);
    fraCalculated->setFixedWidth(3600 / kTwips);
    // 14000 / 15 by 7000 / 15 gives a start of 933 by 466 px before fitToTable sizes the window.
    resize(14000 / kTwips, 7000 / kTwips);

    grd1->setContextMenuPolicy(Qt::CustomContextMenu);
    grd1->verticalHeader()->hide();
    // Tooltips for grd1 are built per cell in eventFilter.
    grd1->viewport()->installEventFilter(this);
    grd2->verticalHeader()->hide();
    connect(grd1, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnChannels->popup(grd1->viewport()->mapToGlobal(at)); });
    // Moving between cells of the same row does not reload the side panels.
    connect(grd1, &QTableWidget::currentCellChanged, this, [this](int r, int, int previous) {
        if (r != previous)
            selectRow();
    });
    // Only Ok saves the channels; other ways of closing still pass through done, which stores the
    // formula but does not call SaveChannels.
    connect(cmdAceptar, &QPushButton::clicked, this, [this] {
        table_.SaveChannels();
        accept();
    });
    connect(cmbPreset, &QComboBox::activated, this, &frmChannelConf::presetChosen);
    connect(cmbFreq, &QComboBox::activated, this,
            [this](int index) { analogChosen(cmbFreq, chfreq, 10, index); });
    connect(cmbVolt, &QComboBox::activated, this,
            [this](int index) { analogChosen(cmbVolt, chvoltage, 11, index); });
    // Toggles made while loading are ignored; selectRow calls interpolationChanged itself once the
    // flag is down.
    connect(chkInterpolacion, &QCheckBox::toggled, this, [this] {
        if (!cargando)
            interpolationChanged();
    });
    connect(chkAddToNewTests, &QCheckBox::toggled, this, &frmChannelConf::addToNewTestsChanged);
    connect(chkVerTodo, &QCheckBox::toggled, this, &frmChannelConf::showAllChanged);
    connect(Timer1, &QTimer::timeout, this, [this] {
        ActualizaFreqs();
        table_.RequestChannelConfig();
    });
}

int frmChannelConf::row() const
{
    return grd1->currentRow();
}

void frmChannelConf::buildGrid()
{
    cargando = true;
    // Devices with firmware above 3 accept frequency and voltage choices.
    const bool analog = app_.cfg.firmware_ver > 3;
    cmbFreq->setEnabled(analog);
    cmbVolt->setEnabled(analog);
    // Columns 10 and 11 start at width 0.
    const int widths[kColumns] = {300, 500, 2500, 2000, 600, 600, 600, 600,
                                  600, 600, 0,    0,    600, 600, 600, 600};
    const QStringList headers{
        "#",
        text(209, "Avail."),
        text(185, "Channel"),
        text(239, "Preset"),
        text(186, "Units"),
        text(269, "Max Value"),
        text(187, "Upper Bound"),
        text(254, "Lower Bound"),
        text(400, "Min. Zoom"),
        text(204, "Decimals"),
        text(237, "Freq. (Hz)"),
        text(255, "Voltage"),
        text(188, "Factor"),
        text(104, "Graph Filter"),
        text(549, "Group"),
        text(230, "Time Offset (s)"),
    };
    grd1->setColumnCount(kColumns);
    grd1->setHorizontalHeaderLabels(headers);
    grd1->horizontalHeader()->setMinimumHeight(750 / kTwips);
    grd1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter |
                                                  Qt::Alignment(Qt::TextWordWrap));
    for (int c = 0; c < kColumns; ++c)
        grd1->setColumnWidth(c, widths[c] / kTwips);
    grd1->setRowCount(app_.channels.ch_count);
    grid1_.CargarColWidths();
    // The warning appears only on older firmware, and only when LimitFrequencies reports that it
    // changed at least one channel.
    if (!analog && table_.LimitFrequencies() > 0)
        app_.warning(text(264, "Channels set to more than 50 Hz were set to 50 Hz: the device "
                               "samples its inputs at 50 Hz."));
    for (int r = 0; r < app_.channels.ch_count; ++r) {
        // Column 0 shows the channel code, and column 1 gets a drive icon when the code's key
        // character is among the enabled channels, plus a blue "f(x)" for a calculated channel.
        const int code = app_.chart->gch(static_cast<i16>(r), chkey).toInt();
        setCell(r, 0, hexCode(code), -1);
        auto *mark = new QTableWidgetItem;
        if (app_.cfg.enabled_channels.contains(keyChar(code)))
            mark->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        if (app_.chart->gch(static_cast<i16>(r), chcalculated).toInt() != 0) {
            mark->setText("f(x)");
            mark->setForeground(bgr(0xFF0000));
        }
        mark->setBackground(palette().color(QPalette::Button));
        grd1->setItem(r, 1, mark);
        fillRow(r);
    }
    grd2->setColumnCount(2);
    grd2->setHorizontalHeaderLabels({text(255, "Voltage"), text(212, "Value")});
    grid2_.CargarColWidths();
    // Column 10 is forced back to zero width after CargarColWidths, whatever width was stored for
    // it.
    grd1->setColumnWidth(10, 0);
    cargando = false;
    // The flag is already down here, so selectRow fills the side panels for the first row.
    if (grd1->rowCount() > 0) {
        grd1->setCurrentCell(0, 2);
        selectRow();
    }
}

// A negative back gives the button colour; any other value is read as 0xBBGGRR.
void frmChannelConf::setCell(int row, int col, const QString &text, int back, bool grey)
{
    QTableWidgetItem *item = grd1->item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grd1->setItem(row, col, item);
    }
    item->setText(text);
    item->setBackground(back < 0 ? palette().color(QPalette::Button) : bgr(back));
    if (grey)
        item->setForeground(bgr(0x808080));
    else
        item->setForeground(QBrush());
    // Column 0 is left-aligned and columns 9, 14 and 15 right-aligned; the rest keep the default
    // alignment.
    if (col == 0)
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (col == 9 || col == 14 || col == 15)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void frmChannelConf::fillRow(int r)
{
    KVView38 &chart = *app_.chart;
    const auto rr = static_cast<i16>(r);
    const auto item = [&](CHTYPE i) { return chart.gch(rr, i); };
    const int code = item(chkey).toInt();
    const int preset = item(chpreset).toInt();
    const bool calculated = item(chcalculated).toInt() != 0;
    // On newer firmware, codes 74 and 75 show frequency and voltage in normal text, while every
    // other row shows them greyed.
    const bool analogBlack = app_.cfg.firmware_ver > 3 && (code == 74 || code == 75);
    setCell(r, 2, item(chname).toString(), 0xD0FFFF);
    setCell(r, 3, PresetList::field(table_.channel_presets.find(QString::number(preset)), 2), -1,
            preset == 0);
    // The preset cell's background is cleared after setCell, unlike the coloured cells around it.
    grd1->item(r, 3)->setBackground(QBrush());
    setCell(r, 4, item(chunit).toString(), 0xD0FFD0);
    setCell(r, 5, paddedVariant(item(chmaxv)), 0xD0D0FF);
    setCell(r, 6, paddedVariant(item(chuppb)), 0xFFD0D0);
    setCell(r, 7, paddedVariant(item(chlowb)), 0xFFD0D0);
    setCell(r, 8, paddedVariant(item(chminzv)), 0xFFD0D0);
    setCell(r, 9, paddedVariant(item(chdecs)), 0xA0D0FF);
    // A calculated channel shows no frequency, and a channel with no preset shows no voltage.
    setCell(r, 10, calculated ? QString() : plain(item(chfreq)), 0xFFE0FF, !analogBlack);
    setCell(r, 11, preset > 0 ? plain(item(chvoltage)) : QString(), 0xFF9090, !analogBlack);
    setCell(r, 12, paddedVariant(item(chfactor)), 0xFFFFD0);
    setCell(r, 13, plain(item(chfilter)), 0xFFFFD0);
    setCell(r, 14, plain(item(chgroup)), 0xA0D0FF);
    // The offset is stored in samples and shown in seconds: 250 samples at a rate of 50 shows 5 s.
    setCell(r, 15, kv::common::FormatNum(item(chtimeoffset).toDouble() / app_.cfg.sample_rate, 1),
            0xA0D0FF);
}

void frmChannelConf::selectRow()
{
    // Returns while loading, so fills done in code do not rebuild the panels halfway through.
    if (cargando || row() < 0)
        return;
    grid2_.OcultarCajas();
    const auto r = static_cast<i16>(row());
    KVView38 &chart = *app_.chart;
    cargando = true;
    const int calculated = chart.gch(r, chcalculated).toInt();
    fraCalculated->setVisible(calculated != 0);
    fraInterpolation->setVisible(calculated == 0);
    chkAddToNewTests->setEnabled(calculated != 0);
    // Bit 0x20 of the calculated value is the "add to all new tests" flag that
    // addToNewTestsChanged sets and clears.
    if (calculated != 0)
        chkAddToNewTests->setChecked(calculated & 0x20);
    txtFormula->setPlainText(chart.gch(r, chformula).toString());
    chkInterpolacion->setChecked(chart.gch(r, chinterpolate).toInt() != 0);
    // A preset id missing from the list leaves the list on its previous choice.
    const int at = cmbPreset->findData(chart.gch(r, chpreset).toInt());
    if (at >= 0)
        cmbPreset->setCurrentIndex(at);
    cargando = false;
    // Called after the flag is down, so it refills the point grid and redraws the curve for the
    // new row.
    interpolationChanged();
}

void frmChannelConf::interpolationChanged()
{
    if (cargando || row() < 0)
        return;
    grid2_.OcultarCajas();
    const auto r = static_cast<i16>(row());
    KVView38 &chart = *app_.chart;
    // The check is written to the channel before the grid is rebuilt; when it is off, grd2 is
    // emptied but the stored points are kept.
    chart.setGch(r, chinterpolate, chkInterpolacion->isChecked() ? 1 : 0);
    const bool on = chkInterpolacion->isChecked();
    grd2->setRowCount(on ? kCalibrationPoints : 0);
    for (i16 i = 0; on && i < kCalibrationPoints; ++i) {
        grd2->setItem(i, 0,
                      new QTableWidgetItem(kv::common::paddedSingle(chart.VoltageArray(r, i))));
        grd2->setItem(i, 1, new QTableWidgetItem(kv::common::paddedSingle(chart.ValueArray(r, i))));
    }
    drawCurve();
}

void frmChannelConf::drawCurve()
{
    if (row() < 0)
        return;
    const auto r = static_cast<i16>(row());
    KVView38 &chart = *app_.chart;
    // The loop fills kCalibrationPoints slots, so that count must not exceed 15.
    std::array<float, 15> voltage{}, value{};
    for (i16 i = 0; i < kCalibrationPoints; ++i) {
        voltage[i] = chart.VoltageArray(r, i);
        value[i] = chart.ValueArray(r, i);
    }
    picCurva->setCurve(chart.gch(r, chinterpolate).toInt() != 0, chart.gch(r, chunit).toString(),
                       voltage, value);
}

// Point-grid cells are always edited as text; channel cells go through the grid's editable check
// first.
void frmChannelConf::EditarCelda(kv::grid::GRID &grid, int r, int col, const QString &)
{
    if (&grid == &grid2_) {
        grid.EditarCelda();
        return;
    }
    if (!grid.editable(r, col))
        return;
    const bool calculated = app_.chart->gch(static_cast<i16>(r), chcalculated).toInt() != 0;
    if (col == 3) {
        // The preset list is shown for every row but enabled only for channel codes of 65 and
        // above.
        cmbPreset->setEnabled(app_.chart->gch(static_cast<i16>(r), chkey).toInt() >= 65);
        grid.EditarCombo(cmbPreset);
    } else if (col == 10 || col == 11) {
        // Calculated channels get no frequency or voltage editor.
        if (!calculated)
            grid.EditarCombo(col == 10 ? cmbFreq : cmbVolt);
    } else {
        grid.EditarCelda();
    }
}

void frmChannelConf::OcultarCajas(kv::grid::GRID &grid)
{
    // Only the channel grid owns the drop-down lists.
    if (&grid == &grid1_) {
        cmbPreset->hide();
        cmbFreq->hide();
        cmbVolt->hide();
    }
}

void frmChannelConf::ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel)
{
    if (&grid == &grid1_) {
        // A false return cancels the edit, so the cell keeps its old text.
        cancel = !validateChannelCell(grid.editRow(), col, valor);
        return;
    }
    const auto r = static_cast<i16>(row());
    const auto point = static_cast<i16>(grid.editRow());
    // The point text is read as a number, written back padded, and stored at the edited point of
    // the selected channel.
    const float v = kv::common::readSingle(valor);
    valor = kv::common::paddedSingle(v);
    if (col == 0)
        app_.chart->setVoltageArray(r, point, v);
    else
        app_.chart->setValueArray(r, point, v);
    drawCurve();
}

bool frmChannelConf::validateChannelCell(int r, int col, QString &valor)
{
    KVView38 &chart = *app_.chart;
    const auto rr = static_cast<i16>(r);
    // Name and unit edits containing "|" or a line break are refused before anything is stored.
    if ((col == 2 || col == 4) && hasLineBreaker(valor)) {
        app_.warning(QStringLiteral("\"|\" and line breaks cannot be part of a channel's name "
                                    "or unit."));
        return false;
    }
    // Each number is passed through itemNumber for its item; for decimals and filter, the cell
    // then shows the value that was actually stored.
    const auto number = [&](CHTYPE item) {
        chart.setGch(rr, item, itemNumber(item, readNumber(valor)));
        if (item == chdecs || item == chfilter)
            valor = plain(chart.gch(rr, item));
    };
    switch (col) {
    case 2:
        validateName(r, valor);
        break;
    case 4:
        chart.setGch(rr, chunit, valor);
        break;
    case 5:
        number(chmaxv);
        break;
    case 6:
        number(chuppb);
        break;
    case 7:
        number(chlowb);
        break;
    case 8:
        number(chminzv);
        break;
    case 9:
        number(chdecs);
        break;
    case 12:
        number(chfactor);
        break;
    case 13:
        number(chfilter);
        // A filter change asks the main view to refresh, when that hook is set.
        if (table_.hooks.ActualizaTodo)
            table_.hooks.ActualizaTodo(false);
        break;
    case 14:
        number(chgroup);
        break;
    case 15:
        // Seconds become whole samples, rounding down: 5.03 s at a rate of 50 gives floor(251.5) =
        // 251.
        chart.setGch(
            rr, chtimeoffset,
            itemNumber(chtimeoffset, std::floor(readNumber(valor) * app_.cfg.sample_rate)));
        break;
    default:
        break;
    }
    return true;
}

void frmChannelConf::validateName(int r, QString &valor)
{
    const auto rr = static_cast<i16>(r);
    const auto &names = app_.lang.lang_ch_name;
    const QString fallback = r >= 0 && r < int(names.size()) ? names[r] : QString();
    const QString key = overrideKey(app_.chart->gch(rr, chkey).toInt(), "_name");
    // An empty name falls back to the language's default; a name equal to that default removes the
    // stored override, so later language changes show through.
    if (valor.isEmpty())
        valor = fallback;
    if (valor == fallback)
        app_.store.remove(kAppSettings, kChannelsSection, key);
    else
        app_.store.write(kAppSettings, kChannelsSection, key, valor);
    app_.chart->setGch(rr, chname, valor);
}

void frmChannelConf::presetChosen(int index)
{
    if (cargando || row() < 0 || index < 0)
        return;
    // The row being edited is preferred, but the call does nothing when no row is current.
    const int r = grid1_.editRow() >= 0 ? grid1_.editRow() : row();
    const auto rr = static_cast<i16>(r);
    KVView38 &chart = *app_.chart;
    chart.setGch(rr, chpreset, cmbPreset->itemData(index));
    grd1->item(r, 3)->setText(cmbPreset->itemText(index));
    cmbPreset->hide();
    // Index 0 only records its id; the channel's other settings stay as they are.
    if (index == 0)
        return;
    const QString line = table_.channel_presets.line(index);
    // Fields 4 to 9 of the preset line give factor, maximum, lower bound, unit, voltage and
    // decimals, and the upper bound is copied from the maximum.
    const auto field = [&](int n) { return readNumber(PresetList::field(line, n)); };
    chart.setGch(rr, chfactor, itemNumber(chfactor, field(4)));
    chart.setGch(rr, chmaxv, itemNumber(chmaxv, field(5)));
    chart.setGch(rr, chuppb, chart.gch(rr, chmaxv));
    chart.setGch(rr, chlowb, itemNumber(chlowb, field(6)));
    chart.setGch(rr, chunit, PresetList::field(line, 7));
    chart.setGch(rr, chvoltage, itemNumber(chvoltage, field(8)));
    chart.setGch(rr, chdecs, itemNumber(chdecs, field(9)));
    cargando = true;
    fillRow(r);
    cargando = false;
    // The rest of the line holds voltage|value pairs; an empty rest turns interpolation off, and
    // every point past the last pair is set to 0.
    QString tail = PresetList::tail(line, 9);
    chart.setGch(rr, chinterpolate, tail.trimmed().isEmpty() ? 0 : 1);
    for (i16 i = 0; i < kCalibrationPoints; ++i) {
        const bool filled = !tail.trimmed().isEmpty();
        const float voltage = filled ? kv::common::readSingle(kv::common::NextToken(tail, "|")) : 0;
        const float value = filled ? kv::common::readSingle(kv::common::NextToken(tail, "|")) : 0;
        chart.setVoltageArray(rr, i, voltage);
        chart.setValueArray(rr, i, value);
    }
    // The new setup goes to the device, then selectRow refreshes the panels and the curve.
    table_.SendAnalogSetup(r);
    selectRow();
}

// A choice in the frequency or voltage list: only an open link to a newer
// device takes it, and it is sent at once.
void frmChannelConf::analogChosen(QComboBox *list, CHTYPE item, int col, int index)
{
    if (cargando || index < 0)
        return;
    const int r = grid1_.editRow();
    // With the port closed or older firmware, nothing is stored or sent, and the list is only
    // hidden.
    if (table_.portOpen() && app_.cfg.firmware_ver > 3 && r >= 0) {
        app_.chart->setGch(static_cast<i16>(r), item,
                           itemNumber(item, readNumber(list->itemText(index))));
        grd1->item(r, col)->setText(list->itemText(index));
        table_.SendAnalogSetup(r);
    }
    list->hide();
}

void frmChannelConf::ActualizaFreqs()
{
    KVView38 &chart = *app_.chart;
    // Limited to rows present in both the channel count and the grid; calculated channels are
    // skipped because they show no frequency.
    for (int r = 0; r < std::min<int>(app_.channels.ch_count, grd1->rowCount()); ++r) {
        const auto rr = static_cast<i16>(r);
        if (chart.gch(rr, chcalculated).toInt() != 0)
            continue;
        grd1->item(r, 10)->setText(plain(chart.gch(rr, chfreq)));
        grd1->item(r, 11)->setText(plain(chart.gch(rr, chvoltage)));
    }
    table_.chlist_request = 0;
}

void frmChannelConf::addToNewTestsChanged()
{
    if (cargando || row() < 0)
        return;
    const auto r = static_cast<i16>(row());
    KVView38 &chart = *app_.chart;
    const int calculated = chart.gch(r, chcalculated).toInt();
    const bool add = chkAddToNewTests->isChecked();
    // Setting ORs in bit 0x20; clearing keeps only the bits in 0x5F, which also drops 0x80.
    // Availability follows the check.
    chart.setGch(r, chcalculated, add ? calculated | 0x20 : calculated & 0x5F);
    chart.setGch(r, chavailable, add ? AVAIL_HW : NOT_AVAIL);
}

void frmChannelConf::showAllChanged()
{
    // Only an operator's toggle is written to the settings.
    if (!cargando)
        app_.store.write(kAppSettings, objectName(), kShowAll,
                         kv::common::paddedInt(chkVerTodo->isChecked() ? 1 : 0));
    applyRowFilter();
}

void frmChannelConf::applyRowFilter()
{
    grid1_.OcultarCajas();
    const bool all = chkVerTodo->isChecked();
    for (int r = 0; r < grd1->rowCount(); ++r) {
        const auto rr = static_cast<i16>(r);
        // "Show all" lists every code below 192; otherwise only channels whose availability is at
        // least 1 are listed.
        const bool shown = all ? app_.chart->gch(rr, chkey).toInt() < 192
                               : app_.chart->gch(rr, chavailable).toInt() >= 1;
        grd1->setRowHidden(r, !shown);
        if (shown)
            grd1->setRowHeight(r, 285 / kTwips);
    }
}

void frmChannelConf::resetAllChannels()
{
    grid1_.OcultarCajas();
    grid2_.OcultarCajas();
    // Removes every stored channel override, then reloads the channels and the language so names
    // return to their defaults before the grid is rebuilt.
    app_.store.remove(kAppSettings, kChannelsSection);
    table_.LoadChannels();
    kv::common::LoadLanguage(app_);
    cargando = true;
    // Painting is paused while buildGrid refills all rows.
    grd1->setUpdatesEnabled(false);
    buildGrid();
    grd1->setUpdatesEnabled(true);
    cargando = false;
    applyRowFilter();
    app_.information("OK");
}

void frmChannelConf::storeFormula()
{
    if (row() < 0)
        return;
    const QString formula = txtFormula->toPlainText();
    // A refused formula stays in the box but is not written to the channel.
    if (hasLineBreaker(formula)) {
        app_.warning(QStringLiteral("\"|\" and line breaks cannot be part of a formula."));
        return;
    }
    app_.chart->setGch(static_cast<i16>(row()), chformula, formula);
}

QString frmChannelConf::toolTipFor(int r, int col) const
{
    // Cells outside the grid get no tooltip; the preset column shows the preset's id and other
    // columns their header and text.
    if (r < 0 || col < 0)
        return {};
    const QString cell = grd1->item(r, col) ? grd1->item(r, col)->text() : QString();
    const auto rr = static_cast<i16>(r);
    switch (col) {
    case 0:
        return QStringLiteral("Channel's code:") + cell;
    case 1:
        return app_.chart->gch(rr, chavailable).toInt() != 0
                   ? QStringLiteral("The channel is available")
                   : QStringLiteral("The channel is NOT available");
    case 3:
        return PresetList::idOf(
            table_.channel_presets.find(QString::number(app_.chart->gch(rr, chpreset).toInt())));
    default:
        return grd1->horizontalHeaderItem(col)->text() + QStringLiteral(": ") + cell;
    }
}

bool frmChannelConf::eventFilter(QObject *watched, QEvent *event)
{
    // The formula is stored on focus loss, and the event still goes on to the box.
    if (watched == txtFormula && event->type() == QEvent::FocusOut)
        storeFormula();
    if (watched == grd1->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex at = grd1->indexAt(help->pos());
        QToolTip::showText(help->globalPos(), toolTipFor(at.row(), at.column()), grd1);
        // The tooltip event is consumed so the default one does not replace it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmChannelConf::keyPressEvent(QKeyEvent *event)
{
    QDialog::keyPressEvent(event);
    // The key is handled normally first, then offered to the language debug handler.
    kv::common::LanguageDebugKey(app_, this, event->key(), event->modifiers());
}

// Every way of closing passes here: the timer stops, the formula is stored, the callback is
// detached and the position is saved.
void frmChannelConf::done(int result)
{
    Timer1->stop();
    storeFormula();
    table_.ActualizaFreqs = nullptr;
    table_.chlist_request = 0; // a late answer finds no window to refresh
    kv::common::SaveWindowPos(app_, this);
    QDialog::done(result);
}

} // namespace kv::channels
