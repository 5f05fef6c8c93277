// The dialog's controls: five tabs of groups, the buttons under them.
#include "frmConfiguration.h"

#include "mainapp/common/EntryFields.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::config
{
namespace
{

// Sets the object name and, for a tag of 0 or more, the tag text; the default -1 sets no tag. It
// returns the same pointer, so a `new` expression can be wrapped in place.
template <typename W> W *named(W *w, const char *name, int tag = -1)
{
    w->setObjectName(QString::fromLatin1(name));
    if (tag >= 0)
        kv::common::setTag(w, QString::number(tag));
    return w;
}

// The caption is read as UTF-8. The box gets a name and an optional tag through named.
QCheckBox *check(const char *name, const char *caption, int tag = -1)
{
    return named(new QCheckBox(QString::fromUtf8(caption)), name, tag);
}

// Only a numeric edit gets the NumericKeyFilter; the others accept any keys.
QLineEdit *edit(const char *name, bool numeric = false)
{
    auto *e = named(new QLineEdit, name);
    if (numeric)
        kv::common::NumericKeyFilter::install(e);
    return e;
}

// Items keep the order given, so index 0 is the first string.
QComboBox *combo(const char *name, const QStringList &items = {})
{
    auto *c = named(new QComboBox, name);
    c->addItems(items);
    return c;
}

// Labels are tagged but never named, so unlike the fields they carry no object name.
QLabel *label(const char *caption, int tag = -1)
{
    auto *l = new QLabel(QString::fromUtf8(caption));
    if (tag >= 0)
        kv::common::setTag(l, QString::number(tag));
    return l;
}

// Groups, like labels, get no object name unless the caller wraps them in named.
QGroupBox *group(const char *caption, int tag = -1)
{
    auto *g = new QGroupBox(QString::fromUtf8(caption));
    if (tag >= 0)
        kv::common::setTag(g, QString::number(tag));
    return g;
}

// A row of the form: caption, field and an optional unit label.
void row(QFormLayout *form, QLabel *caption, QWidget *field, const char *unit = nullptr)
{
    // Without a unit, the field goes straight into the row. With one, the field and a unit label
    // such as "mm." share a horizontal box as the row's field.
    if (!unit) {
        form->addRow(caption, field);
        return;
    }
    auto *box = new QHBoxLayout;
    box->addWidget(field);
    box->addWidget(new QLabel(QString::fromUtf8(unit)));
    form->addRow(caption, box);
}

void lockGrey(QLineEdit *e)
{
    // Locks the edit and sets the grey (160,160,160).
    kv::common::LockControl(e, true, QColor(0xA0, 0xA0, 0xA0));
}

} // namespace

void frmConfiguration::buildLayout()
{
    // Tabs are added as Dyno, Program, Options, Colours and Constants, so their indices are 0 to 4
    // in that order.
    setObjectName(QStringLiteral("frmConfiguration"));
    kv::common::setTag(this, QStringLiteral("47"));
    setWindowTitle(QStringLiteral("Configuration"));
    // A fixed-size dialog with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    pestana = named(new QTabWidget, "pestana");
    pestana->addTab(buildDynoTab(), QStringLiteral("Dyno"));
    pestana->addTab(buildProgramTab(), QStringLiteral("Program"));
    pestana->addTab(buildOptionsTab(), QStringLiteral("Options"));
    pestana->addTab(buildColoursTab(), QStringLiteral("Colours"));
    pestana->addTab(buildConstantsTab(), QStringLiteral("Constants"));

    cmdReset = named(new QPushButton(QStringLiteral("Reset ALL")), "cmdReset", 361);
    cmdCargar = named(new QPushButton(QStringLiteral("Open")), "cmdCargar", 24);
    cmdSave = named(new QPushButton(QStringLiteral("Save")), "cmdSave", 235);
    cmdAceptar = named(new QPushButton(QStringLiteral("&OK")), "cmdAceptar", 79);
    auto *buttons = new QHBoxLayout;
    // With autoDefault off, pressing Enter in a field does not trigger a focused button of the
    // dialog.
    for (QPushButton *b : {cmdReset, cmdCargar, cmdSave, cmdAceptar}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *banner = named(new QLabel(QStringLiteral("KORVALINT")), "picBanner");
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("background:#203050;color:white;font-weight:bold;"
                                         "padding:3px"));
    // From top to bottom: banner, tabs, then the button row.
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(4);
    main->addWidget(banner);
    main->addWidget(pestana);
    main->addLayout(buttons);
    // The design size is given in the units toPixels converts from, 8055 by 8820, and the window
    // is placed centred on the screen the first time it shows.
    kv::common::SetDesignSize(this, {kv::common::toPixels(8055), kv::common::toPixels(8820)}, false);
    kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
}

QWidget *frmConfiguration::buildDynoTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *kvx = group("KVx");
    auto *kvxBox = new QGridLayout(kvx);
    chkAutoKVx = check("chkAutoKVx", "Auto Detect", 408);
    // Auto Detect spans both columns of row 0 above the model buttons.
    kvxBox->addWidget(chkAutoKVx, 0, 0, 1, 2);
    int i = 0;
    // optKVx is indexed by model number, so only 1, 3, 4 and 5 are set here. i counts the buttons
    // placed: 0 goes to row 1 column 0, 1 to row 1 column 1, 2 to row 2 column 0, and 3 to row 2
    // column 1.
    for (int model : {1, 3, 4, 5}) {
        optKVx[model] = new QRadioButton(QStringLiteral("KV%1").arg(model));
        optKVx[model]->setObjectName(QStringLiteral("optKVx%1").arg(model));
        // Auto-exclusion is off, so checking one model button does not by itself uncheck the
        // others.
        optKVx[model]->setAutoExclusive(false);
        kvxBox->addWidget(optKVx[model], 1 + i / 2, i % 2);
        ++i;
    }
    grid->addWidget(kvx, 0, 0);

    auto *cell = group("Load Cell");
    auto *cellForm = new QFormLayout(cell);
    chkEnableLoadCell = check("chkEnableLoadCell", "Enable Load Cell", 410);
    cellForm->addRow(chkEnableLoadCell);
    txtLoadCell_zero = edit("txtLoadCell_zero");
    txtLoadCell_scale = edit("txtLoadCell_scale");
    // Zero and scale are locked; an import writes their text directly.
    lockGrey(txtLoadCell_zero);
    lockGrey(txtLoadCell_scale);
    lblLoadCell_zero = label("Zero", 332);
    lblLoadCell_scale = label("Scale", 333);
    row(cellForm, lblLoadCell_zero, txtLoadCell_zero);
    row(cellForm, lblLoadCell_scale, txtLoadCell_scale);
    grid->addWidget(cell, 0, 1);

    // The teeth group has an empty caption. Teeth stay editable while prescaler is locked.
    auto *teeth = group("");
    auto *teethForm = new QFormLayout(teeth);
    txtDientes = edit("txtDientes");
    txtPrescaler = edit("txtPrescaler");
    lockGrey(txtPrescaler);
    cmdSendTeeth = named(new QPushButton(QStringLiteral("Send Teeth")), "cmdSendTeeth");
    cmdSendTeeth->setToolTip(QStringLiteral("Send Teeth"));
    cmdSendTeeth->setAutoDefault(false);
    row(teethForm, label("# of teeth", 100), txtDientes);
    row(teethForm, label("Prescaler", 99), txtPrescaler);
    teethForm->addRow(cmdSendTeeth);
    grid->addWidget(teeth, 0, 2);

    auto *type = group("Type of dyno", 108);
    auto *typeBox = new QVBoxLayout(type);
    // Index 0 is Engine and 1 is Vehicle. Radio buttons sharing this group exclude each other by
    // default.
    optVehiculo[0] = named(new QRadioButton(QStringLiteral("Engine")), "optVehiculo0", 109);
    optVehiculo[1] = named(new QRadioButton(QStringLiteral("Vehicle")), "optVehiculo1", 110);
    for (QRadioButton *o : optVehiculo)
        typeBox->addWidget(o);
    grid->addWidget(type, 1, 0);

    auto *torque = group("Torque calculation", 111);
    auto *torqueBox = new QVBoxLayout(torque);
    // The index order is roller, engine, thrust; the tags do not follow that order.
    optPar[0] = named(new QRadioButton(QStringLiteral("Torque at roller")), "optPar0", 113);
    optPar[1] = named(new QRadioButton(QStringLiteral("Torque at engine")), "optPar1", 112);
    optPar[2] = named(new QRadioButton(QStringLiteral("Thrust")), "optPar2", 265);
    for (QRadioButton *o : optPar)
        torqueBox->addWidget(o);
    grid->addWidget(torque, 1, 1);

    auto *name = group("Dyno Name", 127);
    auto *nameBox = new QHBoxLayout(name);
    // The name combo is editable, but NoInsert keeps typed text out of its list.
    cmbBanco = combo("cmbBanco");
    cmbBanco->setEditable(true);
    cmbBanco->setInsertPolicy(QComboBox::NoInsert);
    cmdAnadir = named(new QPushButton(QStringLiteral("+")), "cmdAnadir", 213);
    cmdAnadir->setToolTip(QStringLiteral("Add configuration"));
    cmdEliminar = named(new QPushButton(QStringLiteral("-")), "cmdEliminar", 214);
    cmdEliminar->setToolTip(QStringLiteral("Remove configuration"));
    for (QPushButton *b : {cmdAnadir, cmdEliminar}) {
        b->setAutoDefault(false);
        b->setFixedWidth(28);
    }
    // Stretch 1 lets the combo take the spare width beside the two buttons, each 28 pixels wide.
    nameBox->addWidget(cmbBanco, 1);
    nameBox->addWidget(cmdAnadir);
    nameBox->addWidget(cmdEliminar);
    grid->addWidget(name, 1, 2);

    auto *roller = group("Roller Characteristics", 124);
    auto *rollerForm = new QFormLayout(roller);
    txtDiametro = edit("txtDiametro");
    txtInercia = edit("txtInercia", true);
    row(rollerForm, label("Diameter:", 125), txtDiametro, "mm.");
    row(rollerForm, label("Inertia:", 126), txtInercia, "Kg * m\u00B2");
    // Roller characteristics span all three columns of row 2.
    grid->addWidget(roller, 2, 0, 1, 3);

    fraKV5 = named(group("KV4 / KV5 Specific"), "fraKV5");
    auto *kv5 = new QGridLayout(fraKV5);
    auto *pid = named(group("PID Settings"), "fraPID");
    // The bold font is set on the PID group, and Qt passes it to the labels and edits inside it
    // unless they set their own.
    QFont bold = pid->font();
    bold.setBold(true);
    pid->setFont(bold);
    auto *pidForm = new QFormLayout(pid);
    txtP = edit("txtP");
    txtI = edit("txtI");
    txtD = edit("txtD");
    row(pidForm, label("Kp (Gain)", 447), txtP);
    row(pidForm, label("Ti (Drift)", 448), txtI);
    row(pidForm, label("Overshoot", 409), txtD);
    auto *air = named(group("Air Speed", 411), "fraAir");
    auto *airForm = new QFormLayout(air);
    txtAirSpeedMin = edit("txtAirSpeedMin");
    txtAirSpeedMax = edit("txtAirSpeedMax");
    row(airForm, label("Roller RPM min", 412), txtAirSpeedMin);
    row(airForm, label("Roller RPM max", 413), txtAirSpeedMax);
    auto *misc = named(group("Misc", 414), "fraMisc");
    auto *miscForm = new QFormLayout(misc);
    txtMinAbsRpm = edit("txtMinAbsRpm");
    txtMaxAbsRPM = edit("txtMaxAbsRPM");
    // The mode items take indices 0 to 2 in the order shown.
    cmdAWDmode = combo("cmdAWDmode", {"Only Front", "Only Rear", "AWD"});
    row(miscForm, label("Min Roller", 415), txtMinAbsRpm);
    row(miscForm, label("Max Roller", 416), txtMaxAbsRPM);
    row(miscForm, label("KV5 mode", 417), cmdAWDmode);
    auto *brake = named(group("Brake"), "fraBrake");
    auto *brakeForm = new QFormLayout(brake);
    txtBrakePanic = edit("txtBrakePanic");
    txtBrakeOffset = edit("txtBrakeOffset");
    row(brakeForm, label("Brake for Emergency Stop", 418), txtBrakePanic, "%");
    row(brakeForm, label("Brake Offset", 344), txtBrakeOffset, "%");
    // KV4/KV5 settings form a 2 by 2 grid spanning row 3: PID, air speed, misc and brake.
    kv5->addWidget(pid, 0, 0);
    kv5->addWidget(air, 0, 1);
    kv5->addWidget(misc, 1, 0);
    kv5->addWidget(brake, 1, 1);
    grid->addWidget(fraKV5, 3, 0, 1, 3);
    return page;
}

QWidget *frmConfiguration::buildProgramTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *data = group("Data Table", 424);
    auto *dataForm = new QFormLayout(data);
    cmbDataTable = combo("cmbDataTable", {"None", "First Page", "Second Page"});
    // RPM steps are items as text, 100 to 1000.
    cmbSalto = combo("cmbSalto", {"100", "250", "500", "1000"});
    cmbColumna4 = combo("cmbColumna4");
    cmbColumna5 = combo("cmbColumna5");
    row(dataForm, label("Data at Page", 422), cmbDataTable);
    row(dataForm, label("RPM step", 206), cmbSalto);
    row(dataForm, label("Column 4", 207), cmbColumna4);
    row(dataForm, label("Column 5", 423), cmbColumna5);
    cmdPrintColumns = named(new QPushButton(QStringLiteral("...")), "cmdPrintColumns");
    cmdPrintColumns->setAutoDefault(false);
    row(dataForm, label("Test Info Columns", 421), cmdPrintColumns);
    grid->addWidget(data, 0, 0);

    auto *units = group("Units", 105);
    auto *unitsForm = new QFormLayout(units);
    // Power units are indices 0 to 3 in the order shown.
    cmbHP = combo("cmbHP", {"CV,KG*M", "KW,N*M", "HP,FT*LB", "HP,N*M"});
    cmbSpeed = combo("cmbSpeed", {"KMH", "MPH"});
    cmbTemp = combo("cmbTemp", {"Centigrade", "Farenhait"});
    cmbPressure = combo("cmbPressure", {"mbar", "Hg inches"});
    row(unitsForm, label("HP / TQ", 21), cmbHP);
    cmd5252 = named(new QPushButton(QStringLiteral("5252 rpm")), "cmd5252");
    cmd5252->setAutoDefault(false);
    // The 5252 button sits on its own row, with an empty caption, under the HP/TQ row.
    unitsForm->addRow(QString(), cmd5252);
    row(unitsForm, label("Speed", 260), cmbSpeed);
    row(unitsForm, label("Temperature", 9), cmbTemp);
    row(unitsForm, label("Pressure", 11), cmbPressure);
    grid->addWidget(units, 0, 1);

    auto *tests = group("Tests", 101);
    auto *testsForm = new QFormLayout(tests);
    // Only duration, Y position and max speed get the numeric key filter.
    txtMaxEnsayo = edit("txtMaxEnsayo", true);
    txtOffsetY = edit("txtOffsetY", true);
    txtMaxSpeed = edit("txtMaxSpeed", true);
    txtMaxRoller = edit("txtMaxRoller");
    txtMaxEngine = edit("txtMaxEngine");
    chkAutoSave = check("chkAutoSave", "Automatic Saving", 233);
    row(testsForm, label("Max Test Duration", 103), txtMaxEnsayo, "min");
    row(testsForm, label("Y axis position", 221), txtOffsetY, "%");
    row(testsForm, label("Max Speed", 426), txtMaxSpeed, "Km/h");
    row(testsForm, label("Max Roller RPM", 427), txtMaxRoller);
    row(testsForm, label("Max Engine RPM", 428), txtMaxEngine);
    testsForm->addRow(chkAutoSave);
    grid->addWidget(tests, 1, 0);

    auto *language = group("Language", 114);
    auto *languageForm = new QFormLayout(language);
    cmbIdioma = combo("cmbIdioma");
    cmbFont = combo("cmbFont");
    row(languageForm, label("Language", 114), cmbIdioma);
    row(languageForm, label("Font", 419), cmbFont);
    grid->addWidget(language, 1, 1);

    auto *print = group("Print", 117);
    auto *printBox = new QGridLayout(print);
    chkLogo = check("chkLogo", "Print logo", 119);
    chkPrintDynoDetails = check("chkPrintDynoDetails", "Print Dyno Details", 420);
    chkApaisado = check("chkApaisado", "Force Landscape", 118);
    chkprint_colors = check("chkprint_colors", "Colour printer", 120);
    chkDark = check("chkDark", "Dark colors when printing", 258);
    // Two boxes per row: the five boxes land in rows 0, 0, 1, 1 and 2, so chkDark sits alone at
    // row 2, column 0.
    int i = 0;
    for (QCheckBox *c : {chkLogo, chkPrintDynoDetails, chkApaisado, chkprint_colors, chkDark}) {
        printBox->addWidget(c, i / 2, i % 2);
        ++i;
    }
    // The print group spans both columns of row 2.
    grid->addWidget(print, 2, 0, 1, 2);
    return page;
}

QWidget *frmConfiguration::buildOptionsTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *options = group("Options", 42);
    auto *optionsBox = new QVBoxLayout(options);
    chkWarm = check("chkWarm", "Warm Up Window", 194);
    chkPotMotor = check("chkPotMotor", "Show power at engine between brakets.", 251);
    chkLossesMethod = check("chkLossesMethod", "Use 'Sum' method for losses calculation");
    chkLatestFolder =
        check("chkLatestFolder", "Use latest open file's folder to save new files", 401);
    chkSecondaryTest = check("chkSecondaryTest", "Enable Secondary Test", 435);
    chkPopupMessage = check("chkPopupMessage", "Popup Message after Dyno Run", 436);
    chkSequencerStatus = check("chkSequencerStatus", "Show Sequencer Status Window", 437);
    for (QCheckBox *c : {chkWarm, chkPotMotor, chkLossesMethod, chkLatestFolder, chkSecondaryTest,
                         chkPopupMessage, chkSequencerStatus})
        optionsBox->addWidget(c);
    // The secondary-test box is laid out like the others but hidden from the start.
    chkSecondaryTest->setVisible(false);
    cmdAdvanced = named(new QPushButton(QStringLiteral("Advanced Options")), "cmdAdvanced", 444);
    cmdAdvanced->setAutoDefault(false);
    optionsBox->addWidget(cmdAdvanced);
    grid->addWidget(options, 0, 0);

    auto *keys = group("Special Keys", 445);
    auto *keysForm = new QFormLayout(keys);
    // The RPM step label below carries no tag.
    txtRPMstep = edit("txtRPMstep");
    chkInvertPgUp = check("chkInvertPgUp", "Invert PgUp / PgDn", 438);
    row(keysForm, label("RPM Step (key)"), txtRPMstep);
    keysForm->addRow(chkInvertPgUp);
    auto *brakeKey = group("Brake Key", 440);
    auto *brakeBox = new QVBoxLayout(brakeKey);
    // Indices 0 to 2 are no key, Pause and F8. They exclude each other within the Brake Key group.
    optBrakeKey[0] = named(new QRadioButton(QStringLiteral("No Brake Key")), "optBrakeKey0", 441);
    optBrakeKey[1] =
        named(new QRadioButton(QStringLiteral("Pause key for Brake")), "optBrakeKey1", 442);
    optBrakeKey[2] =
        named(new QRadioButton(QStringLiteral("F8 key for Brake")), "optBrakeKey2", 443);
    for (QRadioButton *o : optBrakeKey)
        brakeBox->addWidget(o);
    keysForm->addRow(brakeKey);
    grid->addWidget(keys, 0, 1);

    auto *filters = group("Filtering", 446);
    auto *filtersForm = new QFormLayout(filters);
    txtRollerFilter = edit("txtRollerFilter");
    txtFiltroA = edit("txtFiltroA");
    // The Hz label is created empty and given its own form row.
    lblFiltroHz = named(new QLabel, "lblFiltroHz");
    chkLowPass2 = check("chkLowPass2", "Low Pass Filter x 2", 430);
    txtThermoFilter = edit("txtThermoFilter");
    txtAnalogFilter = edit("txtAnalogFilter");
    chkGlitchFilter = check("chkGlitchFilter", "Glitch Filter (Load Cell)", 431);
    cmdUpdateFilter =
        named(new QPushButton(QStringLiteral("Update Filter on Tests")), "cmdUpdateFilter");
    cmdUpdateFilter->setAutoDefault(false);
    row(filtersForm, label("Roller Filter", 429), txtRollerFilter);
    row(filtersForm, label("Graph Filter", 104), txtFiltroA);
    filtersForm->addRow(lblFiltroHz);
    filtersForm->addRow(chkLowPass2);
    row(filtersForm, label("Thermocouple Input Filtering", 432), txtThermoFilter);
    row(filtersForm, label("Analog Input Filtering", 433), txtAnalogFilter);
    filtersForm->addRow(chkGlitchFilter);
    filtersForm->addRow(cmdUpdateFilter);
    grid->addWidget(filters, 1, 0);

    auto *compensation = group("Compensation", 236);
    auto *compForm = new QFormLayout(compensation);
    chkCilindrada = check("chkCilindrada", "Displacement Compensation", 44);
    // Index 0 is an empty item, so the named methods run from 1 to 7, with FIXED at 7.
    cmbCorrection =
        combo("cmbCorrection", {"", "ISO 1585", "SAE J1349 (298 K)", "SA3 J1349 (302.4 K)",
                                "DIN 70020", "JIS D1001", "EC95-1", "FIXED"});
    txtFixed = edit("txtFixed");
    kv::common::setTag(txtFixed, QStringLiteral("~197"));
    compForm->addRow(chkCilindrada);
    row(compForm, label("Weather Compensation", 43), cmbCorrection);
    // The fixed value gets a row with an empty caption, right under the method combo.
    compForm->addRow(QString(), txtFixed);
    grid->addWidget(compensation, 1, 1);

    // The hidden panel in front of the tab.
    frmAdvanced = named(group("Advanced Options", 444), "frmAdvanced");
    // Parented to the page but added to no layout, so it is placed on its own over the tab's
    // groups. Background fill keeps it from being see-through, and it stays hidden until shown.
    frmAdvanced->setParent(page);
    frmAdvanced->setAutoFillBackground(true);
    auto *adv = new QVBoxLayout(frmAdvanced);
    cmdClose = named(new QPushButton(QStringLiteral("X")), "cmdClose");
    cmdClose->setAutoDefault(false);
    cmdClose->setFixedWidth(28);
    // X sits at the right of the panel's top row.
    adv->addWidget(cmdClose, 0, Qt::AlignRight);
    chkShowInternalChannels = check("chkShowInternalChannels", "Show Internal Channels", 449);
    chkChecksum = check("chkChecksum", "Use Checksum on KV4 to PC commands", 450);
    chkDisableFeedback =
        check("chkDisableFeedback", "Disable Feedback from Test Mode to Gauges Window", 451);
    chkInverted = check("chkInverted", "Enable Inverted Tests (typical for electric motor)", 452);
    // The inverted-tests box starts disabled.
    chkInverted->setEnabled(false);
    for (QCheckBox *c : {chkShowInternalChannels, chkChecksum, chkDisableFeedback, chkInverted})
        adv->addWidget(c);
    auto *rec = group("Recording", 81);
    auto *recForm = new QFormLayout(rec);
    chkInterpolacion = check("chkInterpolacion",
                             "Use Roller interpolation to increase accuracy (recommended)", 268);
    chkRecalculateRatio =
        check("chkRecalculateRatio", "Recalculate Ratio at the end of the Test", 453);
    chkRecordWeather =
        check("chkRecordWeather", "Record Weather Station Data during the test", 454);
    chkOBDII_interpolation = check("chkOBDII_interpolation", "Interpolate OBDII Data", 455);
    for (QCheckBox *c :
         {chkInterpolacion, chkRecalculateRatio, chkRecordWeather, chkOBDII_interpolation})
        recForm->addRow(c);
    txtPostCount = edit("txtPostCount");
    txtPostCount->setToolTip(QStringLiteral("Post-record"));
    kv::common::setTag(txtPostCount, QStringLiteral("~456"));
    txtAutomaticStopThreshold = edit("txtAutomaticStopThreshold");
    row(recForm, label("Post-record", 457), txtPostCount);
    row(recForm, label("Automatic-Stop Threshold"), txtAutomaticStopThreshold, "RPM");
    adv->addWidget(rec);
    // The counter labels are created empty and sit under the recording group, outside any group
    // box.
    auto *counters = new QFormLayout;
    lblTests = named(new QLabel, "lblTests");
    lblHours = named(new QLabel, "lblHours");
    row(counters, label("Number of Tests"), lblTests);
    row(counters, label("Operation Time (hours)"), lblHours);
    adv->addLayout(counters);
    frmAdvanced->hide();
    return page;
}

QWidget *frmConfiguration::buildColoursTab()
{
    auto *page = new QWidget;
    auto *box = new QVBoxLayout(page);
    // The colour grid cannot be edited in place, allows one selected cell at a time and hides its
    // row header.
    grd = named(new QTableWidget, "grd");
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->verticalHeader()->hide();
    box->addWidget(grd, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label("Background Color:", 296));
    lblBackColor = named(new QLabel, "lblBackColor");
    lblBackColor->setFixedSize(40, 20);
    lblBackColor->setAutoFillBackground(true);
    lblBackColor->setFrameShape(QFrame::Box);
    // This dialog is installed as the swatch's event filter, so its eventFilter sees the swatch's
    // events first.
    lblBackColor->installEventFilter(this);
    buttons->addWidget(lblBackColor);
    buttons->addStretch();
    cmdRestore = named(new QPushButton(QStringLiteral("Restore")), "cmdRestore", 297);
    cmdDark = named(new QPushButton(QStringLiteral("Darker")), "cmdDark", 298);
    cmdLight = named(new QPushButton(QStringLiteral("Lighter")), "cmdLight", 299);
    // Restore, Darker and Lighter follow the background swatch after a stretch, so they sit at the
    // right.
    for (QPushButton *b : {cmdRestore, cmdDark, cmdLight}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    box->addLayout(buttons);
    return page;
}

QWidget *frmConfiguration::buildConstantsTab()
{
    auto *page = new QWidget;
    auto *box = new QVBoxLayout(page);
    box->addWidget(label("Constants for calculated channels:", 434));
    grdConstants = named(new QTableWidget(page), "grdConstants");
    // With no edit triggers, Qt's own cell editor never opens.
    grdConstants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConstants->verticalHeader()->hide();
    box->addWidget(grdConstants, 1);
    // The hidden line edit is a child of the grid's viewport, so it is drawn inside the grid's
    // visible area when shown.
    txtGrd = named(new QLineEdit(grdConstants->viewport()), "txtGrd");
    txtGrd->hide();
    return page;
}

} // namespace kv::config
