// The panel's controls: four tabs on the left; the record frame, the
// throttle and brake sliders and the gas analyser buttons on the right.
#include "frmTestData.h"

#include "BoxColour.h"

#include "mainapp/analysis/TestModes.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/PercentScrollBar.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::setup
{
namespace
{

// Sets the object name and, for a tag of 0 or more, a text tag. The default of -1 leaves the tag
// unset. The same pointer is returned, so creating and naming fit in one expression.
template <typename W> W *named(W *w, const QString &name, int tag = -1)
{
    w->setObjectName(name);
    if (tag >= 0)
        kv::common::setTag(w, QString::number(tag));
    return w;
}

// A box at least as wide as its font needs for the widest number it shows
// (seven characters: "-1000.0", "250.000", "10000"): the layout never cuts it.
void fitNumbers(QLineEdit *e)
{
    // Minimum width is the advance of "-0000.0" in the box's font, plus the style's frame width on
    // both sides, plus 6 pixels. For example, an advance of 42 with a frame of 1 gives 50.
    const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-0000.0")) +
                       2 * frame + 6);
}

// Numeric boxes get the numeric key filter and a width fitted to seven characters. Text boxes such
// as the test name are sized by the layout alone.
QLineEdit *box(const char *name, bool numeric = true)
{
    auto *e = named(new QLineEdit, QString::fromLatin1(name));
    if (numeric) {
        kv::common::NumericKeyFilter::install(e);
        fitNumbers(e);
    }
    return e;
}

// Captions get an empty object name. isControl rejects empty names, so the mouse-wheel handler
// never treats a caption as a control.
QLabel *caption(const QString &text, int tag = -1)
{
    return named(new QLabel(text), QString(), tag);
}

// The caption text is read as UTF-8 and the object name as Latin-1. A tag of -1 leaves the frame
// untagged.
QGroupBox *frame(const char *name, const char *text, int tag)
{
    return named(new QGroupBox(QString::fromUtf8(text)), QString::fromLatin1(name), tag);
}

// An option of an array: its name carries the index ("optPinza_1").
QRadioButton *option(const char *array, int index, const char *text, int tag)
{
    // With auto-exclusion off, checking one option does not uncheck its siblings in the same
    // frame. Keeping a single choice is left to callers such as checkOnly and selectOption.
    auto *o = named(new QRadioButton(QString::fromUtf8(text)),
                    QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(index), tag);
    o->setAutoExclusive(false);
    return o;
}

// The box is built as non-numeric, so it gets no key filter. fitNumbers is therefore called here.
// It is then locked and shown in grey.
QLineEdit *greyBox(const char *name)
{
    QLineEdit *e = box(name, false);
    fitNumbers(e);
    kv::common::LockControl(e, true, QColor(0xA0, 0xA0, 0xA0));
    return e;
}

// Height comes from toPixels(2000), so the bar keeps a usable travel even when the side column is
// short.
QScrollBar *slider(const char *name)
{
    auto *s = named(new kv::common::PercentScrollBar, QString::fromLatin1(name));
    s->setMinimumHeight(kv::common::toPixels(2000));
    return s;
}

} // namespace

// Builds the whole panel: the window name and tag 60, a palette of its own, four tabs, the side
// column, the weather timer, and the design size.
void frmTestData::buildLayout()
{
    setObjectName(QStringLiteral("frmTestData"));
    kv::common::setTag(this, QStringLiteral("60"));
    setWindowTitle(QStringLiteral("Test Data"));
    // The gauges frame behind is black: the panel keeps the ordinary
    // window colours, every role set so that none comes from the frame.
    QPalette own;
    const QPalette ordinary = QApplication::palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            own.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                         ordinary.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    setPalette(own);
    // Makes the widget paint its own window colour from the palette above, so the black frame
    // behind does not show through.
    setAutoFillBackground(true);
    stab = named(new QTabWidget, QStringLiteral("stab"));
    // The tab order fixes the indices: data 0, engine RPM 1, weather 2, test type 3.
    stab->addTab(buildDataTab(), QStringLiteral("Test Data"));
    stab->addTab(buildRatioTab(), QStringLiteral("Engine RPM"));
    stab->addTab(buildWeatherTab(), QStringLiteral("Weather"));
    stab->addTab(buildTypeTab(), QStringLiteral("Test Type"));

    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    // The tabs take all spare width (stretch 1). The side column keeps its natural width.
    main->addWidget(stab, 1);
    main->addWidget(buildSideColumn());

    // The weather timer is parented to the panel and gets a 500 ms interval. It is not started
    // here.
    tmrWeather = named(new QTimer(this), QStringLiteral("tmrWeather"));
    tmrWeather->setInterval(500);
    // The design size is converted by toPixels, the same conversion used for the slider and button
    // heights.
    resize(kv::common::toPixels(kDesignWidth), kv::common::toPixels(kDesignHeight));
}

QWidget *frmTestData::buildDataTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    txtTestName = box("txtTestName", false);
    cmbCC = named(new QComboBox, QStringLiteral("cmbCC"));
    // The combo is editable so a displacement not in the list can be typed. CollectTestData reads
    // currentText either way.
    cmbCC->setEditable(true);
    txtInerciaEq = box("txtInerciaEq");
    txtWeight = box("txtWeight");
    txtComments = named(new QPlainTextEdit, QStringLiteral("txtComments"));
    // With this set, Tab moves focus out of the comments instead of inserting a tab character.
    txtComments->setTabChangesFocus(true);
    cmdComments = named(new QPushButton(QStringLiteral("...")), QStringLiteral("cmdComments"), 177);
    // With autoDefault off, pressing Enter in a box does not press this button. The same setting
    // is used on the other push buttons.
    cmdComments->setAutoDefault(false);
    chkClear = named(new QCheckBox(QStringLiteral("Clear commentaries each new test")),
                     QStringLiteral("chkClear"), 266);
    g->addWidget(caption(QStringLiteral("Test name"), 164), 0, 0);
    // The name spans columns 1 to 3. The comments start at column 4, spanning rows 1 and 2, and
    // take the spare width through stretch 2.
    g->addWidget(txtTestName, 0, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("CC"), 62), 1, 0);
    g->addWidget(cmbCC, 1, 1);
    g->addWidget(caption(QStringLiteral("I. eq"), 63), 1, 2);
    g->addWidget(txtInerciaEq, 1, 3);
    g->addWidget(caption(QStringLiteral("Weight"), 199), 2, 0);
    g->addWidget(txtWeight, 2, 1);
    g->addWidget(caption(QStringLiteral("Coment."), 8), 0, 4);
    g->addWidget(txtComments, 1, 4, 2, 1);
    g->addWidget(cmdComments, 0, 5);
    g->addWidget(chkClear, 3, 4);
    g->setColumnStretch(4, 2);
    return page;
}

QWidget *frmTestData::buildRatioTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    auto *fra = frame("fraPinza", "Engine RPM", 3);
    auto *f = new QGridLayout(fra);
    // These indices are the cases of optPinza_Click. Option 0 sits beside lblCalcRatio, which
    // RatioMeasurement fills. Option 1 sits beside txtRatio.
    optPinza[0] = option("optPinza", 0, "Ensayo con pinza", 58);
    optPinza[1] = option("optPinza", 1, "Relación fija", 12);
    optPinza[2] = option("optPinza", 2, "Ensayar relacion", 35);
    txtRatio = box("txtRatio");
    lblCalcRatio = named(new QLabel(QStringLiteral("0")), QStringLiteral("lblCalcRatio"));
    lblCalcRatio->setFrameShape(QFrame::Panel);
    f->addWidget(optPinza[0], 0, 0);
    f->addWidget(lblCalcRatio, 0, 1);
    f->addWidget(optPinza[1], 1, 0);
    f->addWidget(txtRatio, 1, 1);
    f->addWidget(optPinza[2], 2, 0);
    chkSimulate = named(new QCheckBox(QStringLiteral("Simulate RPM")), QStringLiteral("chkSimulate"),
                        218);
    g->addWidget(fra, 0, 0);
    g->addWidget(chkSimulate, 0, 1, Qt::AlignTop);
    // Stretch on the empty column 2 keeps the frame and checkbox at the left.
    g->setColumnStretch(2, 1);
    return page;
}

QWidget *frmTestData::buildWeatherTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    auto *fra = frame("fraWeather", "Weather Data Auto", 385);
    auto *f = new QVBoxLayout(fra);
    optWeather[0] = option("optWeather", 0, "None", 301);
    // The option indices 0 to 2 are the three weather sources, in the order shown.
    optWeather[1] = option("optWeather", 1, "KV4: temp=CH(O), humd= CH(P), Press= CH(Q)", 302);
    optWeather[2] = option("optWeather", 2, "External USB Weather Station", 303);
    cmdWeatherConfig =
        named(new QPushButton(QStringLiteral("Config")), QStringLiteral("cmdWeatherConfig"), 459);
    cmdWeatherConfig->setAutoDefault(false);
    lblCOM = named(new QLabel(QStringLiteral("---")), QStringLiteral("lblCOM"));
    lblCOM->setAutoFillBackground(true);
    // The port label starts hidden. Only its own code shows it.
    lblCOM->hide();
    for (QRadioButton *o : optWeather)
        f->addWidget(o);
    auto *port = new QHBoxLayout;
    port->addWidget(cmdWeatherConfig);
    port->addWidget(lblCOM, 1);
    f->addLayout(port);

    txtTemp = box("txtTemp");
    txtHumedad = box("txtHumedad");
    txtPresion = box("txtPresion");
    lblCelsius = named(new QLabel(QStringLiteral("\u00BAC")), QStringLiteral("lblCelsius"));
    lblmbar = named(new QLabel(QStringLiteral("mbar")), QStringLiteral("lblmbar"));
    cmbCorrection = named(new QComboBox, QStringLiteral("cmbCorrection"));
    // The first entry is blank. Index -1 leaves no entry selected, so the combo shows no norm
    // until one is set.
    cmbCorrection->addItems({QString(), QStringLiteral("ISO 1585"),
                             QStringLiteral("SAE J1349 (298 K)"),
                             QStringLiteral("SA3 J1349 (302.4 K)"), QStringLiteral("DIN 70020"),
                             QStringLiteral("JIS D1001"), QStringLiteral("FIXED")});
    cmbCorrection->setCurrentIndex(-1);
    // The norm in use that is none of the entries reads like an entry.
    QPalette norm = cmbCorrection->palette();
    norm.setColor(QPalette::PlaceholderText, norm.color(QPalette::Text));
    cmbCorrection->setPalette(norm);
    // The correction factor and air density are output-only boxes, greyed and locked.
    txtCorrFact = greyBox("txtCorrFact");
    txtAirDensity = greyBox("txtAirDensity");

    // The source frame spans rows 0 to 3 of column 0, beside the three weather boxes and the
    // correction column.
    g->addWidget(fra, 0, 0, 4, 1);
    g->addWidget(caption(QStringLiteral("Temperature"), 66), 0, 1);
    g->addWidget(txtTemp, 0, 2);
    g->addWidget(lblCelsius, 0, 3);
    g->addWidget(caption(QStringLiteral("Humidity"), 10), 1, 1);
    g->addWidget(txtHumedad, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("%")), 1, 3);
    g->addWidget(caption(QStringLiteral("Pressure"), 67), 2, 1);
    g->addWidget(txtPresion, 2, 2);
    g->addWidget(lblmbar, 2, 3);
    g->addWidget(cmbCorrection, 0, 4, 1, 2);
    g->addWidget(caption(QStringLiteral("Factor")), 1, 4);
    g->addWidget(txtCorrFact, 1, 5);
    g->addWidget(caption(QStringLiteral("Air Density"), 458), 2, 4);
    g->addWidget(txtAirDensity, 2, 5);
    return page;
}

QWidget *frmTestData::buildTypeTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    auto *types = new QGridLayout;
    // Seven test modes fill a grid four rows high: row is i % 4 and column is i / 4. For example,
    // i = 5 goes to row 1, column 1, and i = 6 to row 2, column 1, which leaves row 3, column 1
    // for cmdRoad.
    for (int i = 0; i < 7; ++i) {
        const kv::analysis::TestModeText &type = kv::analysis::kTestModes[i];
        optTestType[i] = option("optTestType", i, type.text, type.tag);
        types->addWidget(optTestType[i], i % 4, i / 4);
    }
    cmdRoad = named(new QPushButton(QStringLiteral("...")), QStringLiteral("cmdRoad"));
    cmdRoad->setAutoDefault(false);
    cmdRoad->setMaximumWidth(kv::common::toPixels(400));
    types->addWidget(cmdRoad, 3, 1);

    // The type frames share one place.
    fraSSvalues = frame("fraSSvalues", "Automatic Start / Stop", 262);
    auto *ss = new QGridLayout(fraSSvalues);
    cmbAutoMode = named(new QComboBox, QStringLiteral("cmbAutoMode"));
    chkInicioAuto = named(new QCheckBox(QStringLiteral("Inicio automático")),
                          QStringLiteral("chkInicioAuto"), 32);
    chkParadaAuto = named(new QCheckBox(QStringLiteral("Parada automática")),
                          QStringLiteral("chkParadaAuto"), 33);
    txtRPMini = box("txtRPMini");
    txtRPMend = box("txtRPMend");
    lblAuto[0] = named(new QLabel(QStringLiteral("RPM")), QStringLiteral("lblAuto_0"));
    lblAuto[1] = named(new QLabel(QStringLiteral("RPM")), QStringLiteral("lblAuto_1"));
    ss->addWidget(cmbAutoMode, 0, 0, 1, 3);
    ss->addWidget(chkInicioAuto, 1, 0);
    ss->addWidget(txtRPMini, 1, 1);
    ss->addWidget(lblAuto[0], 1, 2);
    ss->addWidget(chkParadaAuto, 2, 0);
    ss->addWidget(txtRPMend, 2, 1);
    ss->addWidget(lblAuto[1], 2, 2);

    fraSteady = frame("fraSteady", "Steady", 387);
    auto *st = new QGridLayout(fraSteady);
    txtSteady = box("txtSteady");
    txtTargetSpeed = box("txtTargetSpeed");
    lblKmh = named(new QLabel(QStringLiteral("KMH")), QStringLiteral("lblKmh"));
    chkSteadyInertia = named(new QCheckBox(QStringLiteral("Steady-then-Inertial")),
                             QStringLiteral("chkSteadyInertia"), 406);
    st->addWidget(caption(QStringLiteral("Target RPM"), 365), 0, 0);
    st->addWidget(txtSteady, 0, 1);
    st->addWidget(caption(QStringLiteral("Target Speed")), 1, 0);
    st->addWidget(txtTargetSpeed, 1, 1);
    st->addWidget(lblKmh, 1, 2);
    st->addWidget(chkSteadyInertia, 2, 0, 1, 3);

    fraRamp = frame("fraRamp", "Ramp", 388);
    auto *rp = new QGridLayout(fraRamp);
    // Four boxes and the longest captions of the set-up share this frame:
    // tight spacing keeps every caption whole in the docked panel.
    rp->setHorizontalSpacing(3);
    {
        // Only the left and right margins are narrowed to 3. The top and bottom keep the layout's
        // default.
        const QMargins m = rp->contentsMargins();
        rp->setContentsMargins(3, m.top(), 3, m.bottom());
    }
    txtRAMP_RPM_ini = box("txtRAMP_RPM_ini");
    txtRAMP_RPM_end = box("txtRAMP_RPM_end");
    txtRampTime = box("txtRampTime");
    txtRAMP = box("txtRAMP");
    // This box is coloured but not locked. It stays editable, and the wheel steps it by 100.
    setBoxColour(txtRAMP, QColor(0xC0, 0xC0, 0xC0));
    rp->addWidget(caption(QStringLiteral("Min RPM"), 241), 0, 0);
    rp->addWidget(txtRAMP_RPM_ini, 0, 1);
    rp->addWidget(caption(QStringLiteral("Max RPM"), 242), 1, 0);
    rp->addWidget(txtRAMP_RPM_end, 1, 1);
    rp->addWidget(caption(QStringLiteral("Time")), 0, 2);
    rp->addWidget(txtRampTime, 0, 3);
    rp->addWidget(caption(QStringLiteral("Acceleration"), 286), 1, 2);
    rp->addWidget(txtRAMP, 1, 3);

    fraStep = frame("fraStep", "Step Test", 391);
    auto *sp = new QGridLayout(fraStep);
    txtStepMinRPM = box("txtStepMinRPM");
    txtStepMaxRPM = box("txtStepMaxRPM");
    txtStepRPM = box("txtStepRPM");
    sp->addWidget(caption(QStringLiteral("Min RPM"), 241), 0, 0);
    sp->addWidget(txtStepMinRPM, 0, 1);
    sp->addWidget(caption(QStringLiteral("Max RPM"), 242), 1, 0);
    sp->addWidget(txtStepMaxRPM, 1, 1);
    sp->addWidget(caption(QStringLiteral("RPM Step")), 2, 0);
    sp->addWidget(txtStepRPM, 2, 1);

    fraSequencer = frame("fraSequencer", "Sequencer", 390);
    auto *sq = new QGridLayout(fraSequencer);
    cmdSequencer = named(new QPushButton(QStringLiteral("...")), QStringLiteral("cmdSequencer"));
    cmdSequencer->setAutoDefault(false);
    lblSequencerFile = named(new QLabel, QStringLiteral("lblSequencerFile"));
    lblSequencerStatus = named(new QLabel, QStringLiteral("lblSequencerStatus"));
    lblSequencer = named(new QLabel(QStringLiteral("Standby")), QStringLiteral("lblSequencer"));
    sq->addWidget(caption(QStringLiteral("File:"), 22), 0, 0);
    sq->addWidget(lblSequencerFile, 0, 1);
    sq->addWidget(cmdSequencer, 0, 2);
    sq->addWidget(lblSequencerStatus, 1, 0, 1, 3);
    sq->addWidget(lblSequencer, 2, 0, 1, 3);

    fraStop = frame("fraStop", "Stop", 279);
    auto *sm = new QGridLayout(fraStop);
    // Each row gives one stop option its caption, tag and arrow glyph. The row index names both
    // optStopMode_i and imgStop_i.
    static const struct {
        const char *text;
        int tag;
        const char *sign;
    } kStops[] = {{"Stop When Lower", 294, "\u2198"},
                  {"Stop When Higher", 295, "\u2197"},
                  {"Reversed Test", 407, "\u21C5"}};
    for (int i = 0; i < 3; ++i) {
        optStopMode[i] = option("optStopMode", i, kStops[i].text, kStops[i].tag);
        imgStop[i] = named(new QLabel(QString::fromUtf8(kStops[i].sign)),
                           QStringLiteral("imgStop_%1").arg(i));
        sm->addWidget(imgStop[i], i, 0);
        sm->addWidget(optStopMode[i], i, 1);
    }

    txtDecel = box("txtDecel");
    chkBrake = named(new QCheckBox(QStringLiteral("Slow down at the end of Test")),
                     QStringLiteral("chkBrake"), 404);

    auto *frames = new QGridLayout;
    // All five type frames go into the same cell, 0,0, so they overlap unless all but one are
    // hidden.
    for (QGroupBox *f : {fraSSvalues, fraSteady, fraRamp, fraStep, fraSequencer})
        frames->addWidget(f, 0, 0);
    g->addLayout(types, 0, 0, 2, 1);
    g->addLayout(frames, 0, 1);
    g->addWidget(fraStop, 0, 2);
    auto *decel = new QHBoxLayout;
    decel->addWidget(caption(QStringLiteral("Decel.")));
    decel->addWidget(txtDecel);
    decel->addWidget(chkBrake);
    decel->addStretch();
    // The deceleration row runs under the frames and the stop frame. Its stretch keeps the box and
    // checkbox at the left.
    g->addLayout(decel, 1, 1, 1, 2);
    return page;
}

// Builds the right-hand column: the record frame, the close-throttle option and the hidden
// gas-analyser row in column 0, with the two sliders spanning all four rows in column 1.
QWidget *frmTestData::buildSideColumn()
{
    auto *side = new QWidget;
    auto *g = new QGridLayout(side);
    g->setContentsMargins(0, 0, 0, 0);
    fraRecord = frame("fraRecord", "Record", 81);
    auto *r = new QGridLayout(fraRecord);
    txtMax_Tests = box("txtMax_Tests");
    cmdEmpezar = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdEmpezar"), 64);
    cmdEmpezar->setAutoDefault(false);
    // The start button is tinted green by a style sheet and given a minimum height of
    // toPixels(600).
    cmdEmpezar->setStyleSheet(QStringLiteral("QPushButton { background: #00c000; }"));
    cmdEmpezar->setMinimumHeight(kv::common::toPixels(600));
    r->addWidget(caption(QStringLiteral("Max. Number of Tests:"), 246), 0, 0);
    r->addWidget(txtMax_Tests, 0, 1);
    r->addWidget(cmdEmpezar, 1, 0, 1, 2);
    chkCloseThrottle = named(new QCheckBox(QStringLiteral("Close Throttle at the end of the Test")),
                             QStringLiteral("chkCloseThrottle"), 405);
    cmdStartStopEGA =
        named(new QPushButton(QStringLiteral("Start EGA")), QStringLiteral("cmdStartStopEGA"));
    cmdZeroEGA = named(new QPushButton(QStringLiteral("Zero EGA")), QStringLiteral("cmdZeroEGA"));
    lblEGAStatus = named(new QLabel, QStringLiteral("lblEGAStatus"));
    // The gas-analyser buttons and status start hidden. Nothing here shows them.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdStartStopEGA, cmdZeroEGA, lblEGAStatus})
        w->hide();

    vThrottle = slider("vThrottle");
    vBrake = slider("vBrake");
    // The starting "0%" matches what setSlider writes for zero with an empty gap. ModeFeedback
    // passes a space instead, which gives "0 %".
    lblTHR = named(new QLabel(QStringLiteral("0%")), QStringLiteral("lblTHR"));
    lblBRK = named(new QLabel(QStringLiteral("0%")), QStringLiteral("lblBRK"));
    auto *sliders = new QGridLayout;
    sliders->addWidget(new QLabel(QStringLiteral("THR")), 0, 0, Qt::AlignHCenter);
    sliders->addWidget(new QLabel(QStringLiteral("BRK")), 0, 1, Qt::AlignHCenter);
    sliders->addWidget(vThrottle, 1, 0);
    sliders->addWidget(vBrake, 1, 1);
    // Row 1 takes the spare height, so the sliders grow with the panel while their captions and
    // percentages stay one line each.
    sliders->setRowStretch(1, 1);
    sliders->addWidget(lblTHR, 2, 0, Qt::AlignHCenter);
    sliders->addWidget(lblBRK, 2, 1, Qt::AlignHCenter);

    g->addWidget(fraRecord, 0, 0);
    g->addWidget(chkCloseThrottle, 1, 0);
    auto *ega = new QHBoxLayout;
    ega->addWidget(cmdStartStopEGA);
    ega->addWidget(cmdZeroEGA);
    g->addLayout(ega, 2, 0);
    g->addWidget(lblEGAStatus, 3, 0);
    g->addLayout(sliders, 0, 1, 4, 1);
    return side;
}

} // namespace kv::setup
