/*
 * Runs the road-simulation dialog, which has three tabs. The first holds road-load coefficients
 * with their chart, and a simulated mass whose inertia constant goes to CTRL_INERTIA_MUL. The
 * second holds a valve linearization table that is read from and written to a text file. The third
 * holds a preview chart. The brake map built from valveTable and the road table built from the
 * coefficients go out, or are verified, through a TableTransfer object, and its callbacks drive a
 * progress overlay floating over the tabs. Coefficients, mass and valve file path come from the
 * "roadsimul" settings section at construction and are written back on close. cargando_ keeps
 * plots and grid edits quiet while data is being loaded.
 */
#include "frmRoadSimul.h"

#include "RoadCharts.h"
#include "ValveFile.h"
#include "WinControls.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::controllerwin
{
namespace
{

using kv::common::readNumber;

const QString kSection = QStringLiteral("roadsimul");
const QString kTitle = QStringLiteral("Hydraulic Linearization Table");
const QString kFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");
// The bit of device_options that the enable checkbox sets and clears.
constexpr int kRoadOption = 16;
// Decimals used when the inertia constant is sent and in the range shown in its warning.
constexpr int kConstantDecimals = 2;
// Base chart size. The valve and preview pictures are sized from it.
const QSize kChart(620, 250);
const QColor kGreen(0, 192, 0);
// Red that reads on the grid's white.
const QColor kOutOfRange(192, 0, 0);

// A settings key, and the text used when the store holds none.
struct Setting {
    const char *key;
    const char *fallback;
};
constexpr Setting kCoefs[] = {{"coef_a", "20"}, {"coef_b", "0.2"}, {"coef_c", "0.3"}};
constexpr Setting kMass = {"simul_mass", "250"};

QString defaultValveFile()
{
    // By default the valve table is valve.txt in the executable's folder.
    return QString::fromStdString(kv::platform::executableDir()) + QStringLiteral("/valve.txt");
}

// The busy cursor while a map is built or a chart drawn.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QLabel *makePicture(QWidget *parent, const char *name)
{
    auto *pic = new QLabel(parent);
    pic->setObjectName(QString::fromLatin1(name));
    pic->setFixedSize(kChart);
    return pic;
}

} // namespace

frmRoadSimul::frmRoadSimul(ControllerWinEnv env, QWidget *parent) : QDialog(parent), env_(env)
{
    setObjectName(QStringLiteral("frmRoadSimul"));
    setWindowTitle(QStringLiteral("Road Simulation"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    chkEnableRoadSimul = new QCheckBox(
        QStringLiteral("Enable Road Simulation (otherwise use only inertia multiplier)"), this);
    chkEnableRoadSimul->setObjectName(QStringLiteral("chkEnableRoadSimul"));
    layout->addWidget(chkEnableRoadSimul);
    tab1 = new QTabWidget(this);
    tab1->setObjectName(QStringLiteral("tab1"));
    tab1->addTab(buildSimulation(), QStringLiteral("Simulation"));
    tab1->addTab(buildLinearization(), QStringLiteral("Linearization"));
    picFinal = makePicture(this, "picFinal");
    picFinal->setFixedSize(kChart.width() + 60, kChart.height() + 160);
    tab1->addTab(picFinal, QStringLiteral("Preview"));
    layout->addWidget(tab1);
    // The overlay is a child of the dialog but not part of its layout, so it floats over the tabs.
    // resizeEvent keeps it centred.
    fraTransmit = static_cast<QGroupBox *>(buildOverlay());

    transfer = new TableTransfer(env_.link, this);
    // The transfer reports progress through these two callbacks. It does not know about the
    // dialog's widgets.
    transfer->changed = [this] { showTransfer(); };
    transfer->hideOverlay = [this] { fraTransmit->hide(); };

    // Load.
    grid_.inicializar(this, cargando_, grd, txtGrd, *this, env_.app.store, 1);
    kv::common::SettingsStore &store = env_.app.store;
    // The checkbox mirrors the road bit of the options the link currently holds.
    chkEnableRoadSimul->setChecked((env_.link.state.params.device_options & kRoadOption) != 0);
    for (std::size_t i = 0; i < txtCoef.size(); ++i)
        txtCoef[i]->setText(store.read(kv::common::kAppSettings, kSection,
                                       QString::fromLatin1(kCoefs[i].key),
                                       QString::fromLatin1(kCoefs[i].fallback)));
    txtSimulMass->setText(store.read(kv::common::kAppSettings, kSection,
                                     QString::fromLatin1(kMass.key),
                                     QString::fromLatin1(kMass.fallback)));
    lblpath->setText(store.read(kv::common::kAppSettings, kSection, QStringLiteral("valve_file"),
                                defaultValveFile()));
    // Cleared before the first explicit plot, because PlotRoadLoad returns early while the flag is
    // set.
    cargando_ = false;
    // The order matters. The road chart comes first because the valve curves are drawn against
    // roadTable and maxRoadTorque_. The preview comes last because it needs the loaded valveTable.
    PlotRoadLoad();
    ShowInertiaConstant();
    // The stored mass goes out as the window opens.
    txtSimulMass->setModified(true);
    SendInertiaConstant(false);
    LoadValveFile();
    PlotPreview();

    // The signals are connected only after loading, so the setText calls above trigger none of
    // these handlers.
    connect(chkEnableRoadSimul, &QCheckBox::clicked, this, &frmRoadSimul::chkEnableRoadSimul_Click);
    for (QLineEdit *box : txtCoef)
        connect(box, &QLineEdit::textChanged, this, &frmRoadSimul::PlotRoadLoad);
    connect(txtSimulMass, &QLineEdit::textChanged, this, &frmRoadSimul::ShowInertiaConstant);
    connect(txtSimulMass, &QLineEdit::editingFinished, this, [this] { SendInertiaConstant(); });
    connect(tab1, &QTabWidget::currentChanged, this, &frmRoadSimul::tabChanged);
    connect(cmdRead, &QPushButton::clicked, this, &frmRoadSimul::cmdRead_Click);
    connect(cmdWrite, &QPushButton::clicked, this, &frmRoadSimul::cmdWrite_Click);
    connect(cmdSendBrake, &QPushButton::clicked, this, &frmRoadSimul::cmdSendBrake_Click);
    connect(cmdVerifyBrake, &QPushButton::clicked, this, &frmRoadSimul::cmdVerifyBrake_Click);
    connect(cmdSendRoad, &QPushButton::clicked, this, &frmRoadSimul::cmdSendRoad_Click);
    connect(cmdVerifyRoad, &QPushButton::clicked, this, &frmRoadSimul::cmdVerifyRoad_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmRoadSimul::cmdCerrar_Click);
    // Enter in a box never presses Send.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // The dialog is fixed at the size its built layout asks for.
    setFixedSize(sizeHint());
    kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
}

frmRoadSimul::~frmRoadSimul() = default;

QWidget *frmRoadSimul::buildSimulation()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *force = new QGroupBox(QStringLiteral("Resistance Force"), page);
    auto *fl = new QHBoxLayout(force);
    fl->addWidget(new QLabel(QStringLiteral("F (N) = a + b*v + c*v^2   (v: m/s)"), force));
    const char *names[] = {"A:", "B:", "C:"};
    for (std::size_t i = 0; i < txtCoef.size(); ++i) {
        fl->addWidget(new QLabel(QString::fromLatin1(names[i]), force));
        txtCoef[i] = makeEdit(force, "txtCoef");
        txtCoef[i]->setProperty("index", static_cast<int>(i));
        txtCoef[i]->setFixedWidth(70);
        fl->addWidget(txtCoef[i]);
    }
    v->addWidget(force);
    lblRoadNote = makeLabel(page, "lblRoadNote", {});
    setTextColour(lblRoadNote, Qt::darkRed);
    // The line keeps its height when empty, so the chart below does not move when a note appears
    // or goes away.
    lblRoadNote->setMinimumHeight(lblRoadNote->fontMetrics().height());
    v->addWidget(lblRoadNote);
    picRoad = makePicture(page, "picRoad");
    v->addWidget(picRoad);
    auto *inertia = new QGroupBox(QStringLiteral("Inertia Simulation"), page);
    auto *il = new QVBoxLayout(inertia);
    il->addWidget(
        new QLabel(QStringLiteral("Tq brake=angular acceleration * cte    (cte=mass * R^2 -I)"),
                   inertia));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Simulated Mass"), inertia));
    txtSimulMass = makeEdit(inertia, "txtSimulMass");
    txtSimulMass->setFixedWidth(70);
    row->addWidget(txtSimulMass);
    row->addWidget(new QLabel(QStringLiteral("kg"), inertia));
    lblmin = makeLabel(inertia, "lblmin", {});
    row->addWidget(lblmin);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("cte"), inertia));
    lblcte = makeLabel(inertia, "lblcte", {});
    lblcte->setMinimumWidth(60);
    row->addWidget(lblcte);
    row->addStretch();
    cmdSendRoad = makeButton(inertia, "cmdSendRoad", QStringLiteral("Send"));
    cmdVerifyRoad = makeButton(inertia, "cmdVerifyRoad", QStringLiteral("Verify"));
    row->addWidget(cmdSendRoad);
    row->addWidget(cmdVerifyRoad);
    il->addLayout(row);
    v->addWidget(inertia);
    return page;
}

QWidget *frmRoadSimul::buildLinearization()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Torque Linearization"), page));
    top->addWidget(new QLabel(QStringLiteral("Tq (N*m)= a + b*rpm + c*rpm^2"), page));
    top->addStretch();
    cmdRead = makeButton(page, "cmdRead", {});
    cmdRead->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    cmdRead->setToolTip(kTitle);
    cmdWrite = makeButton(page, "cmdWrite", {});
    cmdWrite->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdWrite->setToolTip(kTitle);
    top->addWidget(cmdRead);
    top->addWidget(cmdWrite);
    v->addLayout(top);
    lblpath = makeLabel(page, "lblpath", {});
    v->addWidget(lblpath);
    lblValveNote = makeLabel(page, "lblValveNote", {});
    setTextColour(lblValveNote, Qt::darkRed);
    lblValveNote->hide();
    v->addWidget(lblValveNote);
    auto *body = new QHBoxLayout;
    grd = new QTableWidget(kValveRows, 4, page);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setHorizontalHeaderLabels(
        {QStringLiteral("%"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    grd->verticalHeader()->hide();
    // Numbers stay on one line: a column widens for a long one ("6.312E-07").
    grd->setWordWrap(false);
    fitValveColumns();
    // Every change to a cell refits the columns, so a longer number widens its column and the
    // grid.
    connect(grd, &QTableWidget::itemChanged, this, [this] { fitValveColumns(); });
    txtGrd = makeEdit(grd->viewport(), "txtGrd");
    txtGrd->hide();
    body->addWidget(grd);
    auto *right = new QVBoxLayout;
    picValve = makePicture(page, "picValve");
    // The chart width depends on the grid width that fitValveColumns has just fixed, so the grid
    // and the chart share the chart width plus 60.
    picValve->setFixedSize(kChart.width() - grd->width() + 60, kChart.height() + 80);
    right->addWidget(picValve);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdSendBrake = makeButton(page, "cmdSendBrake", QStringLiteral("Send"));
    cmdVerifyBrake = makeButton(page, "cmdVerifyBrake", QStringLiteral("Verify"));
    buttons->addWidget(cmdSendBrake);
    buttons->addWidget(cmdVerifyBrake);
    right->addLayout(buttons);
    body->addLayout(right);
    v->addLayout(body);
    return page;
}

QWidget *frmRoadSimul::buildOverlay()
{
    auto *frame = new QGroupBox(QStringLiteral("Data transmission"), this);
    frame->setObjectName(QStringLiteral("fraTransmit"));
    // Without a filled background, the colour set by setBackColour would not cover the tabs behind
    // the overlay.
    frame->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(frame);
    auto *head = new QHBoxLayout;
    lblstate = makeLabel(frame, "lblstate", {});
    QFont bold = lblstate->font();
    bold.setBold(true);
    bold.setPointSizeF(13.5);
    lblstate->setFont(bold);
    head->addWidget(lblstate, 1);
    cmdCerrar = makeButton(frame, "cmdCerrar", QStringLiteral("X"));
    cmdCerrar->setFixedWidth(30);
    head->addWidget(cmdCerrar, 0, Qt::AlignTop);
    v->addLayout(head);
    pgr = new QProgressBar(frame);
    pgr->setObjectName(QStringLiteral("pgr"));
    pgr->setRange(0, 100);
    v->addWidget(pgr);
    frame->resize(360, 130);
    frame->hide();
    return frame;
}

void frmRoadSimul::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Centres the overlay. A 700x500 dialog puts a 360x130 overlay at (170, 185).
    fraTransmit->move((width() - fraTransmit->width()) / 2, (height() - fraTransmit->height()) / 2);
}

RoadModel frmRoadSimul::model() const
{
    RoadModel m;
    // Each coefficient is read with readNumber from its box. The roller diameter comes from the
    // configuration.
    m.a = static_cast<float>(readNumber(txtCoef[0]->text()));
    m.b = static_cast<float>(readNumber(txtCoef[1]->text()));
    m.c = static_cast<float>(readNumber(txtCoef[2]->text()));
    m.diameter = env_.app.cfg.roller_diameter;
    return m;
}

InertiaConstant frmRoadSimul::inertiaConstant() const
{
    return ComputeInertiaConstant(readNumber(txtSimulMass->text()), env_.app.cfg.roller_diameter,
                                  env_.app.cfg.roller_inertia);
}

void frmRoadSimul::ShowInertiaConstant()
{
    const InertiaConstant k = inertiaConstant();
    lblcte->setText(k.shown);
    // Red means the constant is outside what the controller holds, so SendInertiaConstant will not
    // send it.
    setTextColour(lblcte, k.send ? QColor(Qt::black) : QColor(Qt::red));
    lblmin->setText(k.minimum);
}

void frmRoadSimul::SendInertiaConstant(bool tell)
{
    // A send happens only when the box has changed since the last one. The flag is cleared
    // straight away, so editingFinished followed by close sends once.
    if (!txtSimulMass->isModified())
        return;
    txtSimulMass->setModified(false);
    const InertiaConstant k = inertiaConstant();
    if (k.send) {
        // The last mass that was sent is kept, so a mass that is refused can be put back.
        sentMass_ = txtSimulMass->text();
        const auto by = env_.link.sentByOperator();
        // The value sent is parsed from the shown text, so the controller gets the same rounded
        // constant the label displays.
        env_.link.SendParamValue(kv::chart::CTRL_INERTIA_MUL,
                                 static_cast<float>(readNumber(k.shown)), kConstantDecimals);
        return;
    }
    // Quietly at opening: the controller keeps its constant.
    if (!tell)
        return;
    // setText also resets the modified flag, so the restored mass is not sent again.
    txtSimulMass->setText(sentMass_);
    env_.dialogs.warning(
        QStringLiteral("Simulated Mass: the constant %1 is not one the controller holds "
                       "(%2 to %3); nothing was sent.")
            .arg(k.shown, kv::common::FormatNum(0, kConstantDecimals),
                 kv::common::FormatNum(kv::chart::HeldValue(kv::chart::CTRL_INERTIA_MUL, 1e9,
                                                            kConstantDecimals),
                                       kConstantDecimals)),
        QStringLiteral("Road Simulation"), this);
}

void frmRoadSimul::chkEnableRoadSimul_Click()
{
    std::int32_t &options = env_.link.state.params.device_options;
    // The other bits of the shared options are kept. With options 3, checking gives 19 and
    // unchecking 19 gives 3.
    options = chkEnableRoadSimul->isChecked() ? (options | kRoadOption) : (options & ~kRoadOption);
    env_.link.SendDeviceOptions();
}

void frmRoadSimul::LoadValveFile()
{
    // A missing or unreadable file leaves the table as it is (empty at
    // first), with a note.
    valveRead_ = LoadValveTable(lblpath->text(), valveTable, &notNumbers_);
    // The table now matches the file, so nothing is offered for saving at close.
    valve_changed = false;
    showValveNote();
    FillValveGrid();
    PlotValveCurves();
}

void frmRoadSimul::showValveNote()
{
    QStringList notes;
    if (valveRead_ == ValveRead::Missing)
        notes << QStringLiteral("File not found: the table is empty until one is read");
    else if (valveRead_ == ValveRead::Unreadable)
        notes << QStringLiteral("The file could not be read");
    else if (valveRead_ == ValveRead::Empty)
        notes << QStringLiteral("The file holds no row");
    if (!notNumbers_.empty())
        notes << QStringLiteral("Values that are not numbers (in red) read as 0");
    // Any row with an opening outside 0 to 100 % adds the note.
    if (!std::all_of(valveTable.begin(), valveTable.end(), ValveRowInRange))
        notes << QStringLiteral("Valve openings beyond 0 to 100 % (in red) count as 0 or 100 %");
    lblValveNote->setText(notes.join(QLatin1Char('\n')));
    // The label is hidden when there is no note.
    lblValveNote->setVisible(!notes.isEmpty());
}

void frmRoadSimul::SaveValveFile()
{
    QString error;
    // On failure the warning is shown, and the status, the red marks and valve_changed stay as
    // they were.
    if (!SaveValveTable(lblpath->text(), valveTable, error)) {
        env_.dialogs.warning(error, QStringLiteral("Error Writing File"), this);
        return;
    }
    // The file now holds the table as shown.
    valveRead_ = ValveRead::Read;
    // Every written value is a number now, so the red marks go when the grid is refilled.
    notNumbers_.clear();
    valve_changed = false;
    showValveNote();
    FillValveGrid();
}

void frmRoadSimul::markValveCell(QTableWidgetItem &item, double value)
{
    // Coefficient cells of 10000 or more are drawn red.
    item.setForeground(value >= 10000 ? QColor(Qt::red) : QColor(Qt::black));
}

void frmRoadSimul::fitValveColumns()
{
    const QFontMetrics metrics(grd->font());
    const int padding = 2 * grd->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grd) + 8;
    int total = 0;
    for (int c = 0; c < grd->columnCount(); ++c) {
        // Each column is at least toPixels(900) wide, or its widest text plus padding. The fixed
        // grid width adds 22 to the sum of the columns.
        int width = kv::common::toPixels(900);
        for (int r = 0; r < grd->rowCount(); ++r)
            if (const QTableWidgetItem *item = grd->item(r, c))
                width = std::max(width, metrics.horizontalAdvance(item->text()) + padding);
        grd->setColumnWidth(c, width);
        total += width;
    }
    grd->setFixedWidth(total + 22);
}

void frmRoadSimul::FillValveGrid()
{
    // The flag is raised while cells are rewritten and then restored to its earlier value, so a
    // fill during loading leaves it set.
    const bool was = cargando_;
    cargando_ = true;
    for (int r = 0; r < kValveRows; ++r) {
        const ValveRow &row = valveTable[static_cast<std::size_t>(r)];
        const float cells[] = {row.pct, row.a, row.b, row.c};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem *item = grd->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                grd->setItem(r, c, item);
            }
            item->setText(kv::common::plainSingle(cells[c]) +
                          (c == 0 ? QStringLiteral("%") : QString()));
            const bool notNumber =
                std::find(notNumbers_.begin(), notNumbers_.end(), r * 4 + c) != notNumbers_.end();
            if (notNumber)
                item->setForeground(kOutOfRange);
            else if (c > 0)
                markValveCell(*item, cells[c]);
            else // an opening beyond 0 to 100 %
                item->setForeground(ValveRowInRange(row) ? QColor(Qt::black) : kOutOfRange);
        }
    }
    cargando_ = was;
}

void frmRoadSimul::PlotRoadLoad()
{
    if (cargando_)
        return;
    const RoadModel m = model();
    const bool fits = RoadModelFits(m);
    QStringList negative;
    // Negative rpms are looked for only when the coefficients fit, so at most one note shows.
    for (const int rpm : fits ? NegativeRoadRpms(m) : std::vector<int>{})
        negative << QString::number(rpm);
    lblRoadNote->setText(
        !fits ? QStringLiteral("These coefficients give more than %1 N*m by %2 rpm, more than the "
                               "road table holds: they are not used")
                    .arg(kv::common::plainSingle(kMaxRoadTorque))
                    .arg((kRoadSent - 1) * kRoadStepRpm)
        : !negative.isEmpty()
            ? QStringLiteral("These coefficients give a negative torque at %1 rpm; the road table "
                             "holds none below 0 N*m, so it is not sent")
                  .arg(negative.join(QStringLiteral(", ")))
            : QString());
    // The same test as roadSendable gates both road buttons, so coefficients that produce a note
    // cannot be sent or verified.
    cmdSendRoad->setEnabled(roadSendable());
    cmdVerifyRoad->setEnabled(roadSendable());
    // roadTable and maxRoadTorque_ go into the road plot. The valve curves that are redrawn next
    // use them as well.
    picRoad->setPixmap(QPixmap::fromImage(
        kv::controllerwin::PlotRoadLoad(picRoad->size(), m, roadTable, maxRoadTorque_)));
    PlotValveCurves();
}

void frmRoadSimul::PlotValveCurves()
{
    picValve->setPixmap(QPixmap::fromImage(kv::controllerwin::PlotValveCurves(
        picValve->size(), valveTable, roadTable, maxRoadTorque_, env_.app.cfg.roller_diameter)));
}

void frmRoadSimul::PlotPreview()
{
    const BusyCursor busy;
    picFinal->setPixmap(QPixmap::fromImage(
        kv::controllerwin::PlotPreview(picFinal->size(), valveTable, model())));
}

void frmRoadSimul::tabChanged(int index)
{
    // Only the third tab, Preview, needs work. It refills the grid from valveTable and redraws the
    // preview.
    if (index != 2)
        return;
    FillValveGrid();
    PlotPreview();
}

void frmRoadSimul::EditarCelda(kv::grid::GRID &grid, int, int, const QString &)
{
    // Every cell opens for editing. ValidarCelda decides which edits are kept.
    grid.EditarCelda();
}

void frmRoadSimul::ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &)
{
    const double value = readNumber(valor);
    const int row = grid.editRow();
    // Only rows inside the table and coefficient columns 1 to 3 are stored. Other edits return
    // before valveTable is touched.
    if (row < 0 || row >= kValveRows || col < 1 || col > 3)
        return;
    // A number typed over a cell that was not one is one now.
    std::erase(notNumbers_, row * 4 + col);
    if (QTableWidgetItem *item = grd->item(row, col))
        markValveCell(*item, value);
    ValveRow &r = valveTable[static_cast<std::size_t>(row)];
    float *cells[] = {&r.pct, &r.a, &r.b, &r.c};
    *cells[col] = static_cast<float>(value);
    PlotValveCurves();
    // A kept edit marks the table as changed, so closing offers to save it.
    valve_changed = true;
}

void frmRoadSimul::cmdRead_Click()
{
    const QString path = env_.dialogs.getOpenFileName(this, kTitle, lblpath->text(), kFilter);
    if (path.isEmpty())
        return;
    lblpath->setText(path);
    // Loading resets valve_changed, so edits that were not saved are not offered for saving at
    // close.
    LoadValveFile();
}

void frmRoadSimul::cmdWrite_Click()
{
    const QString path = env_.dialogs.getSaveFileName(this, kTitle, lblpath->text(), kFilter);
    if (path.isEmpty())
        return;
    // The path label takes the chosen name before the save runs, even if the save then fails.
    lblpath->setText(path);
    SaveValveFile();
}

void frmRoadSimul::showOverlay()
{
    // Every new transfer starts with a green overlay, even after a red one.
    setBackColour(fraTransmit, kGreen);
    fraTransmit->show();
    fraTransmit->raise();
}

bool frmRoadSimul::refusedWhileRecording()
{
    if (!transfer->refused())
        return false;
    env_.dialogs.warning(
        QStringLiteral("A test or a sequence is running: the tables cannot be sent or "
                       "verified now."),
        windowTitle(), this);
    return true;
}

bool frmRoadSimul::refusedUnreadValves(const QString &action)
{
    const QString path = lblpath->text();
    QString why;
    if (valveRead_ == ValveRead::Missing)
        why = QStringLiteral("The valve file %1 was not found").arg(path);
    else if (valveRead_ == ValveRead::Unreadable)
        why = QStringLiteral("The valve file %1 could not be read").arg(path);
    else if (valveRead_ == ValveRead::Empty)
        why = QStringLiteral("The valve file %1 holds no row").arg(path);
    else
        switch (ValveTableShape(valveTable)) {
        case ValveShape::NoRows:
            why = QStringLiteral("The valve file %1 holds no row").arg(path);
            break;
        case ValveShape::NoTorque:
            why = QStringLiteral("The valve file %1 holds no torque above 0 N*m").arg(path);
            break;
        case ValveShape::NeverRises:
            why = QStringLiteral("The valve file %1 holds no torque that rises from one row to a "
                                 "later one")
                      .arg(path);
            break;
        case ValveShape::Valves:
            return false;
        }
    // action completes the sentence, giving for example "…: the brake map is not sent."
    env_.dialogs.warning(why + QStringLiteral(": the brake map is not %1.").arg(action),
                         windowTitle(), this);
    return true;
}

bool frmRoadSimul::roadSendable() const
{
    const RoadModel m = model();
    return RoadModelFits(m) && NegativeRoadRpms(m).empty();
}

void frmRoadSimul::showTransfer()
{
    using S = TableTransfer::State;
    const S s = transfer->state();
    // An idle transfer leaves the overlay as it is.
    if (s == S::Idle)
        return;
    lblstate->setText(TableTransfer::stateText(s));
    // The title changes only while transmitting or verifying, so a final state keeps the title of
    // the job that ended.
    if (s == S::Transmitting || s == S::Verifying)
        fraTransmit->setTitle(TableTransfer::stateText(s));
    setBackColour(fraTransmit,
                  s == S::Timeout || s == S::Error || s == S::Stopped ? QColor(Qt::red) : kGreen);
    pgr->setValue(transfer->progress());
}

void frmRoadSimul::cmdSendBrake_Click()
{
    if (!env_.link.state.link.port_open || transfer->running() || refusedWhileRecording() ||
        refusedUnreadValves(QStringLiteral("sent")))
        return;
    // The busy cursor lasts only while the send is started, until this method returns.
    const BusyCursor busy;
    showOverlay();
    transfer->send(TableTransfer::Table::BrakeMap, BrakeMapValues(valveTable));
}

void frmRoadSimul::cmdVerifyBrake_Click()
{
    if (!env_.link.state.link.port_open || transfer->running() || refusedWhileRecording() ||
        refusedUnreadValves(QStringLiteral("verified")))
        return;
    showOverlay();
    transfer->verify(TableTransfer::Table::BrakeMap, BrakeMapValues(valveTable));
}

void frmRoadSimul::cmdSendRoad_Click()
{
    if (transfer->running() || !roadSendable() || refusedWhileRecording())
        return;
    showOverlay();
    transfer->send(TableTransfer::Table::RoadTable, RoadTableValues(model(), roadTable));
}

void frmRoadSimul::cmdVerifyRoad_Click()
{
    if (!env_.link.state.link.port_open || transfer->running() || !roadSendable() ||
        refusedWhileRecording())
        return;
    showOverlay();
    transfer->verify(TableTransfer::Table::RoadTable, RoadTableValues(model(), roadTable));
}

void frmRoadSimul::cmdCerrar_Click()
{
    fraTransmit->hide();
    transfer->stop();
}

void frmRoadSimul::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmRoadSimul::closeEvent(QCloseEvent *event)
{
    // First the grid is told to hide its boxes. Then a mass that was edited but not confirmed is
    // sent, and then the user is asked whether to save the valve data.
    grid_.OcultarCajas();
    SendInertiaConstant();
    if (valve_changed &&
        env_.dialogs.question(QStringLiteral("Valve Data has changed, do you want to save changes?"),
                              QStringLiteral("Valve Data"), this))
        SaveValveFile();
    transfer->stop();
    kv::common::SettingsStore &store = env_.app.store;
    // The Batch lives until the method returns, so all settings writes below happen inside it.
    kv::common::SettingsStore::Batch batch(store);
    for (std::size_t i = 0; i < txtCoef.size(); ++i)
        store.write(kv::common::kAppSettings, kSection, QString::fromLatin1(kCoefs[i].key),
                    txtCoef[i]->text());
    store.write(kv::common::kAppSettings, kSection, QString::fromLatin1(kMass.key),
                txtSimulMass->text());
    store.write(kv::common::kAppSettings, kSection, QStringLiteral("valve_file"), lblpath->text());
    // Closing is always accepted, whatever the user answers to the save question.
    event->accept();
}

} // namespace kv::controllerwin
