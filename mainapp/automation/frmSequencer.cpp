/*
 * The sequencer window: three tabs (a speed profile, a command script and a CSV playback) over a
 * Sequencer engine, with Run, Pause and Stop handed to that engine and its progress handed back
 * through the public display methods. Profile entries are written into the engine's profile as
 * they are typed, but only when ProfileRefusal accepts them. A refused entry returns to the value
 * kept in its "kept" property. The flag cargando is set while the window fills its own fields, so
 * their change handlers stay out of the way. Closing stores the fields and settings and halts the
 * engine's timer, and a later window shows such a sequence as paused.
 */
#include "frmSequencer.h"

#include "PlaybackPicture.h"
#include "Sequencer.h"
#include "SequencerProfilePicture.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DialogFolders.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/common/SettingRangeText.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/SetPointRange.h"
#include "platform/fonts/BundledFonts.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>

namespace kv::automation
{

namespace
{

// Also the default of the stored "notepad" setting; SequencerEditor treats this exact value (any
// case) like a blank one and looks elsewhere for an editor.
const QString kDefaultNotepad = QStringLiteral("c:\\windows\\system32\\notepad.exe");
const QColor kHighlight(0xC0, 0xC0, 0xFF); // 0xFFC0C0 with red in the low byte
// Both throttle fields are checked against this range in ProfileRefusal.
constexpr kv::common::SettingRange kThrottleRange{"a throttle opening in %", 0, 100};

// Names the widget and hands back the same pointer, so creation and naming fit in one expression;
// the help frame's style sheet selects it by this name.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit *box(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setMaximumWidth(80);
    return e;
}

QLabel *bigLabel(const char *name, const QString &text)
{
    auto *l = named(new QLabel(text), name);
    l->setFont(QFont(kv::fonts::BundledFamily(QStringLiteral("Arial")), 18, QFont::Bold));
    return l;
}

// A fixed-width table: each command is padded to 26 characters before its description, and the
// help box uses a Courier font so the columns line up; an entry with an empty command makes a
// continuation line that starts with 26 spaces.
QString helpText()
{
    struct Entry {
        const char *command, *description;
    };
    const auto lines = [](std::initializer_list<Entry> entries) {
        QString out;
        for (const Entry &e : entries)
            out += QString::fromLatin1(e.command).leftJustified(26) +
                   QString::fromLatin1(e.description) + QLatin1Char('\n');
        return out;
    };
    const QString dashes = QString(60, QLatin1Char('-')) + QLatin1Char('\n');
    return QStringLiteral("Command\tDescription\n") + dashes +
           lines({{"RELAY (n) = ON | OFF", "Turns relay(n) ON or OFF."},
                  {"", "7 = IGNITION, 6 = STARTER, 2 = GEAR-DOWN, 1 = GEAR UP, 0 = CLUTCH"},
                  {"MODE = I | S | R | B", "I = IDDLE, S = STEADY, R = RAMP, B = BRAKE, T = INERTIA MULT."},
                  {"THR  = n%", "Throttle 0 .. 100%"},
                  {"REF  = rpm", "Sets TARGET to rpm"},
                  {"RAMP = rpm/s", "Sets RAMP RATE to rpm/s"},
                  {"BRAKE = n", "Sets BRAKE TO n (%)"}}) +
           QStringLiteral("\nTest mode Control\n") + dashes +
           lines({{"AUTO_START = ON | OFF", "Sets auto Start mode ON or OFF"},
                  {"AUTO_STOP = ON | OFF", "Sets auto Stop mode ON or OFF"},
                  {"STOP_MODE = L | H | R",
                   "Sets Stop mode to L = 'Stop when lower', H = 'Stop when higher', R = 'Reversed'"},
                  {"MIN_RPM = n", "Sets starting value for ramp mode"},
                  {"MAX_RPM = n", "Sets ending value for ramp mode"},
                  {"RATIO = n.nnn", "Sets Ratio for current test"}}) +
           QStringLiteral("\nDelays and Loops\n") + dashes +
           lines({{"TIME = n.n | DELAY = n.n", "WAIT n.n seconds"},
                  {"WAIT_END_OF_TEST", "Returns when the recording finishes, for instance 'auto stop'"},
                  {"LOOP n", "Repeat N times, loops can not be nested"},
                  {".", ""},
                  {"ENDLOOP", ""},
                  {"label:", "label for GOTO"},
                  {"GOTO n | label", "Go to line N, or go to LABEL"},
                  {"WAIT_CH n > val", "Wait Channel N to be HIGHER than val, CH = @ is ESPACE (meters)"},
                  {"WAIT_CH n < val", "Wait Channel N to be LOWER than cal,  CH = @ is ESPACE (meters)"},
                  {"RECORD = (ON | OFF)", "Start/Stop recording data"}});
}

} // namespace

// Picks the editor in order: the stored path unless it is blank or the default, then VISUAL, then
// EDITOR, then xdg-open. For example, the default path stored with VISUAL unset and EDITOR set to
// vim gives vim.
QString SequencerEditor(const QString &notepad)
{
    if (!notepad.trimmed().isEmpty() && notepad.compare(kDefaultNotepad, Qt::CaseInsensitive) != 0)
        return notepad;
    for (const char *name : {"VISUAL", "EDITOR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.trimmed().isEmpty())
            return value;
    }
    return QStringLiteral("xdg-open");
}

// The whole editor string is the program name and the file its single argument; the editor runs
// detached, and the result is false only when it could not be started.
bool StartSequencerEditor(const QString &editor, const QString &file)
{
    return QProcess::startDetached(editor, {file});
}

// The window is deleted when it closes; the open flag is set here, the SetLinkState hook then sees
// it, and the editor path is read before any Edit click can need it.
frmSequencer::frmSequencer(Sequencer &engine, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                         Qt::WindowTitleHint),
      engine_(engine)
{
    setObjectName(QStringLiteral("frmSequencer"));
    setWindowTitle(QStringLiteral("Sequencer"));
    setAttribute(Qt::WA_DeleteOnClose);
    engine_.link.state.windows.frmSequencer_open = true;
    kv::common::runHook(engine_.hooks.SetLinkState);
    editor_path = engine_.setting(QStringLiteral("notepad"), kDefaultNotepad);
    kv::common::TakeFocusWhenShown(this);

    buildToolbar();
    // The buttons stay hidden, but their enabled state is kept in step with the toolbar, and Run
    // reads tbStop to tell whether a sequence already runs.
    cmdRun = named(new QPushButton(QStringLiteral("Start")), "cmdRun");
    cmdPause = named(new QPushButton(QStringLiteral("Pause")), "cmdPause");
    cmdStop = named(new QPushButton(QStringLiteral("Stop")), "cmdStop");
    for (QPushButton *b : {cmdRun, cmdPause, cmdStop})
        b->hide();
    connect(cmdRun, &QPushButton::clicked, this, [this] { Run(); });
    connect(cmdPause, &QPushButton::clicked, this, [this] { Pause(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { Stop(); });

    tabs = named(new QTabWidget, "tabs");
    tabs->addTab(profileTab(), QStringLiteral("Profile"));
    tabs->addTab(scriptTab(), QStringLiteral("Script"));
    tabs->addTab(playbackTab(), QStringLiteral("CSV Playback"));
    // The first tab keeps "Profile" unless the language text has a caption for it.
    tabs->setTabText(0, engine_.app.lang_text(280).isEmpty() ? QStringLiteral("Profile")
                                                             : engine_.app.lang_text(280));

    // Over the tabs when shown, outside the layout.
    fraHelp = named(new QFrame(this), "fraHelp");
    fraHelp->setAutoFillBackground(true);
    fraHelp->setStyleSheet(QStringLiteral("#fraHelp { background:#C0FFC0; }"));
    txtHelp = named(new QPlainTextEdit(helpText()), "txtHelp");
    txtHelp->setReadOnly(true);
    txtHelp->setFont(QFont(kv::fonts::BundledFamily(QStringLiteral("Courier New")), 9));
    txtHelp->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdCloseHelp = named(new QPushButton(QStringLiteral("X")), "cmdCloseHelp");
    auto *hl = new QGridLayout(fraHelp);
    hl->addWidget(new QLabel(QStringLiteral("Commands Help")), 0, 0);
    hl->addWidget(cmdCloseHelp, 0, 1, Qt::AlignRight);
    hl->addWidget(txtHelp, 1, 0, 1, 2);
    // It stays hidden until ToggleHelp; since it sits outside the layout, ToggleHelp sizes it to
    // the tabs each time.
    fraHelp->hide();
    connect(cmdCloseHelp, &QPushButton::clicked, fraHelp, &QWidget::hide);

    auto *v = new QVBoxLayout(this);
    v->addWidget(tool);
    v->addWidget(tabs);
    for (QPushButton *b : {cmdRun, cmdPause, cmdStop})
        v->addWidget(b);

    // Translation comes before fill and the ramp calculation, so the values and ramps filled in
    // are the ones left shown.
    kv::common::TranslateForm(engine_.app, this);
    fill();
    engine_.SeqCalcRamps();
    ShowRamps();
    // A stored tab index outside 0..2 is clamped; for example 5 opens the CSV Playback tab.
    tabs->setCurrentIndex(std::clamp(
        int(kv::common::readInteger(engine_.app.store.read(
            kv::common::kAppSettings, objectName(), QStringLiteral("tab"), QStringLiteral("0")))),
        0, 2));
    ShowScript();
    ShowPlayback();
    // These two show a sequence that was running when the window opened: its buttons, its paused
    // state, and its line or playback time.
    ShowSequenceState();
    ShowWhereItStands();
    // Every child passes its events through eventFilter first, so F5, F8 and Escape work whichever
    // control has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    adjustSize();
    if (!kv::common::LoadWindowPos(engine_.app, this))
        kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
}

// Clears the open flag even when the window is destroyed without a close event.
frmSequencer::~frmSequencer()
{
    engine_.link.state.windows.frmSequencer_open = false;
}

void frmSequencer::buildToolbar()
{
    tool = named(new QToolBar, "tool");
    // With no ToolbarIcon hook each button gets an empty icon and so shows its English text.
    const kv::common::IconProvider icons = [this](const QString &key) {
        return engine_.hooks.ToolbarIcon ? engine_.hooks.ToolbarIcon(key) : QIcon();
    };
    // The translated text for the tag comes first; the English text fills in a missing tooltip
    // and, without an icon, the button's caption.
    const auto add = [&](const char *key, int tag, const char *text) {
        QAction *a = kv::common::AddToolbarButton(tool, QLatin1String(key),
                                                  engine_.app.lang_text(tag), icons);
        if (a->toolTip().isEmpty())
            a->setToolTip(QLatin1String(text));
        if (a->icon().isNull())
            a->setText(QLatin1String(text));
        return a;
    };
    tbRun = add("run", 34, "Run");
    tbPause = add("pause", 278, "Pause");
    tbStop = add("stop", 279, "Stop");
    // An entry with no key and no text goes between Stop and Record.
    kv::common::AddToolbarButton(tool, QString(), QString(), icons);
    tbRecord = add("record", 281, "Record");
    tbP = add("P", 271, "PID");
    tbMonitor = add("monitor", 272, "Monitor");
    connect(tbRun, &QAction::triggered, this, [this] { Run(); });
    connect(tbPause, &QAction::triggered, this, [this] { Pause(); });
    connect(tbStop, &QAction::triggered, this, [this] { Stop(); });
    // Record only runs the StartOfTest hook; the sequencer itself is not involved.
    connect(tbRecord, &QAction::triggered, this,
            [this] { kv::common::runHook(engine_.hooks.StartOfTest); });
    connect(tbP, &QAction::triggered, this,
            [this] { kv::common::runHook(engine_.hooks.ShowPIDConfiguration); });
    connect(tbMonitor, &QAction::triggered, this,
            [this] { kv::common::runHook(engine_.hooks.ShowPIDMonitor); });
}

QWidget *frmSequencer::profileTab()
{
    auto *tab = new QWidget;
    // The picture draws the engine's profile, and ActualizaLinea and ActualizaBotones place and
    // hide its dots.
    pic = new SequencerProfilePicture(engine_.profile);
    txtStart = box("txtStart");
    txtMax = box("txtMax");
    txtEnd = box("txtEnd");
    const char *timeNames[5] = {"txtTime0", "txtTime1", "txtTime2", "txtTime3", "txtTime4"};
    for (int i = 0; i < 5; ++i)
        txtTime[std::size_t(i)] = box(timeNames[i]);
    txtThrottle_full = box("txtThrottle_full");
    txtThrottle_off = box("txtThrottle_off");
    txtOPR_time = box("txtOPR_time");
    txtCLR_time = box("txtCLR_time");
    chkStop = named(new QCheckBox(QStringLiteral("Stop engine?")), "chkStop");
    lblRamp[0] = named(new QLabel, "lblRamp0");
    lblRamp[1] = named(new QLabel, "lblRamp1");

    auto *g = new QGridLayout(tab);
    g->addWidget(pic, 0, 0, 1, 5);
    const QString phases[5] = {QStringLiteral("Stabilization"), QStringLiteral("Acceleration (RPM/s)"),
                               QStringLiteral("Stabilization (optional)"),
                               QStringLiteral("Braking (RPM/s)"), QStringLiteral("Idle")};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(phases[i]), 1, i);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Time")));
        row->addWidget(txtTime[std::size_t(i)]);
        g->addLayout(row, 2, i);
    }
    // The two ramp rates sit under the acceleration and braking columns.
    g->addWidget(lblRamp[0], 3, 1);
    g->addWidget(lblRamp[1], 3, 3);
    const auto pair = [](const QString &caption, QWidget *w) {
        // ProfileField_Validate puts this caption at the front of its warning.
        w->setProperty("caption", caption); // named in its messages
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(caption));
        row->addWidget(w);
        return row;
    };
    // These two time boxes sit in the phase rows and not in a pair, so they get their captions
    // directly.
    txtTime[1]->setProperty("caption", QStringLiteral("Acceleration Time"));
    txtTime[3]->setProperty("caption", QStringLiteral("Braking Time"));
    g->addLayout(pair(QStringLiteral("Starting RPM"), txtStart), 4, 0);
    g->addLayout(pair(QStringLiteral("Max RPM"), txtMax), 4, 2);
    g->addLayout(pair(QStringLiteral("Ending RPM"), txtEnd), 4, 4);
    g->addLayout(pair(QStringLiteral("Throttle"), txtThrottle_full), 5, 0);
    g->addLayout(pair(QStringLiteral("Opening Time"), txtOPR_time), 5, 1);
    g->addLayout(pair(QStringLiteral("Closing Time"), txtCLR_time), 5, 2);
    g->addLayout(pair(QStringLiteral("Throttle"), txtThrottle_off), 5, 3);
    g->addWidget(chkStop, 5, 4);
    g->addWidget(new QLabel(QStringLiteral("START of TEST")), 6, 0);
    g->addWidget(new QLabel(QStringLiteral("END of TEST")), 6, 3);
    g->addWidget(new QLabel(QStringLiteral("STOP")), 6, 4);

    // Each change to a speed or time stores the fields, recomputes the ramps and redraws the
    // picture; while cargando is set the window is filling the fields itself, so the handler
    // returns at once.
    for (QLineEdit *e : {txtStart, txtMax, txtEnd, txtTime[0], txtTime[1], txtTime[2], txtTime[3],
                         txtTime[4]})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (cargando)
                return;
            StoreProfileFields();
            engine_.SeqCalcRamps();
            pic->update();
        });
    // Every checked field is validated when editing ends, on Enter or when the focus leaves it.
    for (QLineEdit *e : checkedFields())
        connect(e, &QLineEdit::editingFinished, this, [this, e] { ProfileField_Validate(e); });
    return tab;
}

QWidget *frmSequencer::scriptTab()
{
    auto *tab = new QWidget;
    txtFile = named(new QLineEdit, "txtFile");
    cmdOpen = named(new QPushButton(QStringLiteral("Open")), "cmdOpen");
    cmdEdit = named(new QPushButton(QStringLiteral("Edit")), "cmdEdit");
    cmdHelp = named(new QPushButton(QStringLiteral("Help")), "cmdHelp");
    cmdHelp->setDefault(true);
    // Row 0 holds the column headings, because the header views are hidden, so script line i sits
    // in row i + 1.
    grd = named(new QTableWidget(1, 3), "grd");
    grd->verticalHeader()->hide();
    grd->horizontalHeader()->hide();
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setColumnWidth(0, 40);
    grd->setColumnWidth(1, 200);
    grd->setColumnWidth(2, 200);
    grd->horizontalHeader()->setStretchLastSection(true);
    const QString head1 = engine_.app.lang_text(276), head2 = engine_.app.lang_text(8);
    grd->setItem(0, 1, new QTableWidgetItem(head1.isEmpty() ? QStringLiteral("Command") : head1));
    grd->setItem(0, 2, new QTableWidgetItem(head2.isEmpty() ? QStringLiteral("Comment") : head2));
    grd->setMinimumHeight(220);
    lbletloop = named(new QLabel(QStringLiteral("Loop:")), "lbletloop");
    lblLoop = bigLabel("lblLoop", QStringLiteral("0"));
    lblch = named(new QLabel(QStringLiteral("CH:")), "lblch");
    lblChannel = bigLabel("lblChannel", QStringLiteral("0"));
    for (QLabel *l : {lbletloop, lblLoop, lblch, lblChannel})
        l->hide();

    auto *g = new QGridLayout(tab);
    g->addWidget(new QLabel(QStringLiteral("File:")), 0, 0);
    g->addWidget(txtFile, 0, 1);
    g->addWidget(cmdOpen, 0, 2);
    g->addWidget(cmdEdit, 0, 3);
    g->addWidget(cmdHelp, 0, 4);
    g->addWidget(grd, 1, 0, 1, 5);
    auto *labels = new QHBoxLayout;
    for (QLabel *l : {lbletloop, lblLoop, lblch, lblChannel})
        labels->addWidget(l);
    labels->addStretch();
    g->addLayout(labels, 2, 0, 1, 5);

    connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenScript(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { EditScript(); });
    // A right click on Edit is taken in eventFilter to ask for the editor path.
    cmdEdit->installEventFilter(this);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ToggleHelp(); });
    // textEdited fires only for typing, not for setText, so only a user's edit marks the file name
    // for reopening when the focus leaves.
    connect(txtFile, &QLineEdit::textEdited, this, [this] { file_modified = true; });
    txtFile->installEventFilter(this);
    return tab;
}

QWidget *frmSequencer::playbackTab()
{
    auto *tab = new QWidget;
    txtFileCSV = named(new QLineEdit, "txtFileCSV");
    cmdOpenCSV = named(new QPushButton(QStringLiteral("Open")), "cmdOpenCSV");
    picSimulation = new PlaybackPicture(engine_.app.chart);
    lblSimulationTime = bigLabel("lblSimulationTime", QStringLiteral("0.0"));
    lblTotalSim = bigLabel("lblTotalSim", QStringLiteral("0.0"));
    for (QLabel *l : {lblSimulationTime, lblTotalSim})
        l->setStyleSheet(QStringLiteral("background:#000000; color:#00FF00;"));
    txtOriginalFreq = named(new QLineEdit, "txtOriginalFreq");
    txtOriginalFreq->setReadOnly(true);
    txtOriginalFreq->setMaximumWidth(80);
    auto *fra = named(new QFrame, "fraSepparator");
    optSepparator[0] = named(new QRadioButton(QStringLiteral("Semicolon (field1 ; field2 ; )")),
                             "optSepparator0");
    optSepparator[1] = named(
        new QRadioButton(QStringLiteral("Comma (\"field1\", \"field2\", )")), "optSepparator1");
    auto *fl = new QVBoxLayout(fra);
    fl->addWidget(new QLabel(QStringLiteral("Sepparator")));
    fl->addWidget(optSepparator[0]);
    fl->addWidget(optSepparator[1]);

    auto *g = new QGridLayout(tab);
    g->addWidget(new QLabel(QStringLiteral("File:")), 0, 0);
    g->addWidget(txtFileCSV, 0, 1, 1, 4);
    g->addWidget(cmdOpenCSV, 0, 5);
    g->addWidget(picSimulation, 1, 0, 1, 6);
    g->addWidget(new QLabel(QStringLiteral("Time (s)")), 2, 0);
    g->addWidget(lblSimulationTime, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("/")), 2, 2);
    g->addWidget(lblTotalSim, 2, 3);
    auto *freq = new QHBoxLayout;
    freq->addWidget(txtOriginalFreq);
    freq->addWidget(new QLabel(QStringLiteral("Hz")));
    g->addLayout(freq, 2, 4);
    g->addWidget(fra, 3, 0, 1, 6);
    for (int i = 0; i < 2; ++i)
        connect(optSepparator[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // Each radio change fires once for the button turned off and once for the one turned
            // on; only the one turned on stores its separator.
            if (cargando || !on)
                return;
            engine_.csv_sepparator = i == 0 ? QStringLiteral(";") : QStringLiteral(",");
            engine_.storeSetting(QStringLiteral("csv_sepparator"), engine_.csv_sepparator);
        });
    connect(cmdOpenCSV, &QPushButton::clicked, this, [this] { OpenCSV(); });
    return tab;
}

void frmSequencer::fill()
{
    using kv::common::plainSingle;
    // Every setText below would fire the change handlers; cargando makes them return at once.
    cargando = true;
    const SeqProfile &p = engine_.profile;
    txtFile->setText(engine_.seq_file_name);
    txtOriginalFreq->setText(plainSingle(engine_.playback.OriginalFreq));
    // Any stored separator other than "," shows as semicolon.
    optSepparator[0]->setChecked(engine_.csv_sepparator != QLatin1String(","));
    optSepparator[1]->setChecked(engine_.csv_sepparator == QLatin1String(","));
    txtStart->setText(plainSingle(p.seqStart));
    txtMax->setText(plainSingle(p.seqMax));
    txtEnd->setText(plainSingle(p.seqEnd));
    for (int i = 0; i < 5; ++i)
        txtTime[std::size_t(i)]->setText(plainSingle(p.seqTime[std::size_t(i)]));
    txtThrottle_full->setText(plainSingle(p.seqThrottle_full));
    txtThrottle_off->setText(plainSingle(p.seqThrottle_off));
    txtOPR_time->setText(plainSingle(p.seqOPR_time));
    txtCLR_time->setText(plainSingle(p.seqCLR_time));
    chkStop->setChecked(p.optStop != 0);
    // The "kept" value is what a refused entry goes back to in ProfileField_Validate.
    for (QLineEdit *box : checkedFields())
        box->setProperty("kept", ProfileValue(box));
    cargando = false;
}

void frmSequencer::StoreProfileFields()
{
    if (cargando)
        return;
    using kv::common::readSingle;
    SeqProfile &p = engine_.profile;
    // A value its parameters cannot hold is not taken: the profile keeps its own.
    for (const QLineEdit *box : checkedFields())
        if (ProfileRefusal(box).isEmpty())
            ProfileValue(box) = readSingle(box->text());
    for (const int i : {0, 2, 4})
        p.seqTime[std::size_t(i)] = readSingle(txtTime[std::size_t(i)]->text());
    p.seqOPR_time = readSingle(txtOPR_time->text());
    p.seqCLR_time = readSingle(txtCLR_time->text());
    p.optStop = chkStop->isChecked() ? 1 : 0;
    // Read back from a read-only box, so it holds the shown frequency.
    engine_.playback.OriginalFreq = readSingle(txtOriginalFreq->text());
}

// ProfileRefused checks the fields in this order and acts on the first one refused.
std::array<QLineEdit *, 7> frmSequencer::checkedFields() const
{
    return {txtStart, txtMax, txtEnd, txtThrottle_full, txtThrottle_off, txtTime[1], txtTime[3]};
}

// An empty result means the entry is accepted. Times 1 and 3 only need ramps the controller can
// hold. The throttles must start with a number within 0..100. Each speed must pass as a target and
// as its limit key, then give holdable ramps.
QString frmSequencer::ProfileRefusal(const QLineEdit *box) const
{
    using namespace kv::chart;
    const QString text = box->text();
    if (box == txtTime[1] || box == txtTime[3])
        return RampRefusal(box);
    if (box == txtThrottle_full || box == txtThrottle_off) {
        if (kv::common::beginsWithNumber(text) &&
            kv::common::InRange(kThrottleRange, kv::common::readNumber(text)))
            return {};
        return kv::common::NotInRange(text.trimmed(), kThrottleRange);
    }
    // Each speed goes out as a target, and the maximum and the end as the
    // ramp's limits too.
    const int limit = box == txtMax ? CTRL_MAX_RPM : box == txtEnd ? CTRL_MIN_RPM : CTRL_PID_REF;
    for (const int key : {int(CTRL_PID_REF), limit})
        if (const QString why = kv::devicelink::SetPointRefusal(key, text); !why.isEmpty())
            return why;
    return RampRefusal(box);
}

// Works on a copy of the profile, so checking an entry never changes the engine's profile.
QString frmSequencer::RampRefusal(const QLineEdit *box) const
{
    // The ramps the profile runs with this entry and its other values kept.
    SeqProfile p = engine_.profile;
    ProfileValue(box, p) = kv::common::readSingle(box->text());
    SeqCalcRamps(p);
    // A negative index means every ramp is inside the span; otherwise the index picks the rate
    // quoted in the message.
    const int ramp = SeqRampBeyondItsKey(p);
    if (ramp < 0)
        return {};
    const kv::chart::ParameterSpan span = kv::chart::HeldSpan(kv::chart::CTRL_RAMP_RATE);
    return QStringLiteral("it gives a ramp of %1 RPM/s, beyond the %2 to %3 RPM/s the "
                          "controller's ramp rate holds")
        .arg(kv::common::plainSingle(p.seq_rate[std::size_t(ramp)]),
             kv::common::plainDouble(span.least), kv::common::plainDouble(span.most));
}

float &frmSequencer::ProfileValue(const QLineEdit *box)
{
    return ProfileValue(box, engine_.profile);
}

// The field's member in p; any box other than the first six checked fields maps to seqTime[3], so
// only checkedFields belong here.
float &frmSequencer::ProfileValue(const QLineEdit *box, SeqProfile &p) const
{
    return box == txtStart           ? p.seqStart
           : box == txtMax           ? p.seqMax
           : box == txtEnd           ? p.seqEnd
           : box == txtThrottle_full ? p.seqThrottle_full
           : box == txtThrottle_off  ? p.seqThrottle_off
           : box == txtTime[1]       ? p.seqTime[1]
                                     : p.seqTime[3];
}

void frmSequencer::ProfileField_Validate(QLineEdit *box)
{
    if (cargando)
        return;
    const QString why = ProfileRefusal(box);
    // An accepted entry becomes the new value to fall back to.
    if (why.isEmpty()) {
        box->setProperty("kept", ProfileValue(box));
        return;
    }
    // The value the field held before this entry comes back.
    float &value = ProfileValue(box);
    value = box->property("kept").toFloat();
    // cargando keeps the textChanged handler from storing the restored text a second time.
    cargando = true;
    box->setText(kv::common::plainSingle(value));
    cargando = false;
    engine_.SeqCalcRamps();
    pic->update();
    // For example a refused entry in the first throttle box gives "Throttle: " followed by the
    // reason and a full stop.
    engine_.dialogs.warning(box->property("caption").toString() + QStringLiteral(": ") + why +
                                QLatin1Char('.'),
                            windowTitle(), this);
}

// Shows seq_rate[0] and seq_rate[1] as they stand; recomputing them is left to the caller.
void frmSequencer::ShowRamps()
{
    for (int i = 0; i < 2; ++i)
        lblRamp[std::size_t(i)]->setText(kv::common::plainSingle(engine_.profile.seq_rate[std::size_t(i)]));
}

// Engine calls ---------------------------------------------------------------

void frmSequencer::ActualizaLinea(int fase, double tiempo, float max_t)
{
    // The dots go at the elapsed fraction of phase fase, for example 2.5 s of 10 s gives 0.25; a
    // phase of no length is skipped, which also avoids dividing by zero.
    if (max_t > 0)
        static_cast<SequencerProfilePicture *>(pic)->placeDots(fase, tiempo / max_t);
}

void frmSequencer::ActualizaBotones(bool estado_run)
{
    fraHelp->hide();
    cmdRun->setEnabled(!estado_run);
    cmdStop->setEnabled(estado_run);
    cmdPause->setEnabled(estado_run);
    // Disabling the tabs while running keeps the profile, script and files from changing under the
    // sequence.
    tabs->setEnabled(!estado_run);
    tbRun->setEnabled(cmdRun->isEnabled());
    tbPause->setEnabled(cmdPause->isEnabled());
    tbStop->setEnabled(cmdStop->isEnabled());
    // Once stopped, the loop and channel readouts and the profile dots go away.
    if (!estado_run) {
        for (QLabel *l : {lblLoop, lbletloop, lblch, lblChannel})
            l->hide();
        static_cast<SequencerProfilePicture *>(pic)->hideDots();
    }
}

void frmSequencer::ShowSequenceState()
{
    ActualizaBotones(engine_.seq_running());
    // A sequence halted by closing the window waits for Run or Stop.
    if (engine_.seq_running() && !engine_.timerEnabled())
        showPaused();
}

void frmSequencer::ShowWhereItStands()
{
    if (!engine_.seq_running())
        return;
    // Mode 1 highlights the script line the engine marks; mode 2 shows the playback time elapsed
    // on the monotonic clock; any other mode shows nothing more here.
    if (engine_.seq_mode == 1)
        actualizar(engine_.markedLine());
    else if (engine_.seq_mode == 2)
        ShowPlaybackTime(engine_.playbackRun.ElapsedSeconds(kv::platform::nowMs()));
}

void frmSequencer::ClearHighlight()
{
    if (QTableWidgetItem *item = grd->item(highlighted_, 1))
        item->setBackground(Qt::white);
}

void frmSequencer::actualizar(int curr_order)
{
    ClearHighlight();
    // Only script rows 1..rowCount-1 are highlighted; with 10 lines row 11 only clears the old
    // highlight.
    if (curr_order < 1 || curr_order >= grd->rowCount())
        return;
    highlighted_ = curr_order;
    grd->setCurrentCell(curr_order, 1);
    if (QTableWidgetItem *item = grd->item(curr_order, 1))
        item->setBackground(kHighlight);
    grd->scrollToItem(grd->item(curr_order, 1), QAbstractItemView::PositionAtTop);
}

void frmSequencer::UpdateLblLoop(int loop_val, bool visible_)
{
    lblLoop->setText(QString::number(loop_val));
    lblLoop->setVisible(visible_);
    lbletloop->setVisible(visible_);
}

void frmSequencer::ShowChannel(int code, float value)
{
    // The channel code shows in upper-case hexadecimal, for example 26 as "CH 1A".
    lblch->setText(QStringLiteral("CH ") + QString::number(code, 16).toUpper());
    lblChannel->setText(kv::common::FormatNum(value, 2));
    lblch->show();
    lblChannel->show();
}

void frmSequencer::HideChannel()
{
    lblch->hide();
    lblChannel->hide();
}

void frmSequencer::ShowScript()
{
    txtFile->setText(engine_.seq_file_name);
    // Cutting to the heading row first drops the old script's items, so the new rows start empty
    // and a line with no comment leaves column 2 blank.
    grd->setRowCount(1);
    const SeqScript &s = engine_.script;
    grd->setRowCount(int(s.lines.size()) + 1);
    const auto text = [](const std::string &bytes) {
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    };
    for (int i = 0; i < int(s.lines.size()); ++i) {
        const SeqScriptLine &l = s.lines[std::size_t(i)];
        grd->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        grd->setItem(i + 1, 1, new QTableWidgetItem(text(l.command)));
        if (!l.comment.empty())
            grd->setItem(i + 1, 2, new QTableWidgetItem(text(l.comment)));
    }
    // Row 0 is the heading, so no script line is highlighted.
    highlighted_ = 0;
}

// Commands -------------------------------------------------------------------

bool frmSequencer::ProfileRefused()
{
    // Only the first refused field is restored and warned about, so one Run gives at most one
    // warning.
    for (QLineEdit *box : checkedFields())
        if (!ProfileRefusal(box).isEmpty()) {
            ProfileField_Validate(box);
            return true;
        }
    return false;
}

void frmSequencer::Run()
{
    const int mode = tabs->currentIndex();
    // A profile value refused as it is entered cancels the start.
    if (!tbStop->isEnabled() && mode == 0 && ProfileRefused())
        return;
    StoreProfileFields();
    // A running sequence that is paused resumes; the profile fields stored above go with it.
    if (tbStop->isEnabled()) {
        tbRun->setEnabled(false);
        cmdRun->setEnabled(false);
        tbPause->setEnabled(true);
        cmdPause->setEnabled(true);
        engine_.resumeTimer();
        return;
    }
    // The buttons switch before the start; if it fails they return to the engine's actual state.
    ActualizaBotones(true);
    if (mode == 1) {
        ClearHighlight();
        grd->setCurrentCell(1, 1);
    }
    if (!engine_.StartSequencer(mode))
        ActualizaBotones(engine_.seq_running());
}

void frmSequencer::Pause()
{
    showPaused();
    // The sequence stays running, so Stop remains enabled and Run resumes it.
    engine_.disableTimer();
}

void frmSequencer::showPaused()
{
    tbRun->setEnabled(true);
    cmdRun->setEnabled(true);
    tbPause->setEnabled(false);
    cmdPause->setEnabled(false);
}

void frmSequencer::Stop()
{
    engine_.StopSequencer();
}

// The dialog opens in the folder remembered for this kind of file, given the current name, and the
// chosen name is then remembered for it.
QString frmSequencer::openDialog(const QString &kind, const QString &current,
                                 const QString &filter)
{
    using namespace kv::common;
    const QString name = engine_.dialogs.getOpenFileName(
        this, QStringLiteral("Open"), InDialogFolder(engine_.app, engine_.dialogs, kind, current),
        filter);
    RememberDialogFolder(engine_.dialogs, kind, name);
    return name;
}

void frmSequencer::OpenScript()
{
    const QString name = openDialog(QStringLiteral("script"), txtFile->text(),
                                    QStringLiteral("Sequencer scripts (*.txt *.seq);;All files (*)"));
    if (name.isEmpty())
        return;
    txtFile->setText(name);
    // The engine opens the file named in the box.
    engine_.SeqOpenFile(name);
}

void frmSequencer::OpenCSV()
{
    const QString name = openDialog(QStringLiteral("playback"), txtFileCSV->text(),
                                    QStringLiteral("CSV Files (*.csv);;All files (*)"));
    if (name.isEmpty())
        return;
    engine_.SeqLoadCSV(name);
}

void frmSequencer::ShowPlayback()
{
    txtFileCSV->setText(engine_.csv_file_name);
    lblTotalSim->setText(kv::common::FormatNum(engine_.playback.TotalSeconds(), 1));
    txtOriginalFreq->setText(kv::common::plainSingle(engine_.playback.OriginalFreq));
    picSimulation->redraw();
}

void frmSequencer::ShowPlaybackTime(double seconds)
{
    lblSimulationTime->setText(kv::common::FormatNum(seconds, 1));
    picSimulation->placeCursor(seconds);
}

void frmSequencer::HidePlaybackCursor()
{
    lblSimulationTime->setText(QStringLiteral("0.0"));
    picSimulation->hideCursor();
}

void frmSequencer::EditScript()
{
    // The file in the box goes to the editor even when it is not the loaded script.
    const QString editor = SequencerEditor(editor_path);
    if (!StartSequencerEditor(editor, txtFile->text()))
        engine_.dialogs.warning(QStringLiteral("The text editor %1 could not be started.").arg(editor),
                                QStringLiteral("Edit"), this);
}

void frmSequencer::AskEditor()
{
    const std::optional<QString> answer = engine_.dialogs.inputBox(
        this, QStringLiteral("Enter NotePad Location"), QStringLiteral("Notepad.EXE"), editor_path);
    // A cancelled or empty answer keeps the current path.
    if (!answer || answer->isEmpty())
        return;
    editor_path = *answer;
    // Stored under "notepad", which the constructor reads the next time the window opens.
    engine_.storeSetting(QStringLiteral("notepad"), editor_path);
}

void frmSequencer::ToggleHelp()
{
    // Sized to the tabs on each toggle and raised so it covers its sibling tab widget.
    fraHelp->setGeometry(tabs->geometry());
    fraHelp->setVisible(fraHelp->isHidden());
    if (fraHelp->isVisible())
        fraHelp->raise();
}

// True for the three keys even when they do nothing, so they are always consumed. F8 sets single
// step before Run, and the flag stays set even if Run is disabled. Escape stops a running
// sequence, and only otherwise closes the window.
bool frmSequencer::handleKey(int key)
{
    switch (key) {
    case Qt::Key_F5:
        if (tbRun->isEnabled())
            Run();
        return true;
    case Qt::Key_F8:
        engine_.seq_single_step = true;
        if (tbRun->isEnabled())
            Run();
        return true;
    case Qt::Key_Escape:
        if (tbStop->isEnabled())
            Stop();
        else
            query_unload();
        return true;
    default:
        return false;
    }
}

void frmSequencer::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

bool frmSequencer::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees its keys before its controls do.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    // A right click on Edit asks for the editor path and does not press the button.
    if (watched == cmdEdit && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        AskEditor();
        return true;
    }
    // Focus in clears the edit mark; focus out after a typed change opens the named file.
    if (watched == txtFile) {
        if (event->type() == QEvent::FocusIn)
            file_modified = false;
        else if (event->type() == QEvent::FocusOut && file_modified) {
            file_modified = false;
            engine_.SeqOpenFile(txtFile->text());
        }
    }
    // Every other event goes on to its control.
    return false;
}

void frmSequencer::query_unload()
{
    // Goes through closeEvent, and the window is then deleted.
    close();
}

void frmSequencer::closeEvent(QCloseEvent *event)
{
    kv::common::SaveWindowPos(engine_.app, this);
    // The fields are stored before the sequencer settings are saved, so values just typed are
    // included.
    StoreProfileFields();
    engine_.SaveSequencerSettings();
    // The constructor reads this index back to reopen the same tab.
    engine_.app.store.write(kv::common::kAppSettings, objectName(), QStringLiteral("tab"),
                            QString::number(tabs->currentIndex()));
    // The flag is cleared before SetLinkState runs, so the hook sees the window as closed.
    engine_.link.state.windows.frmSequencer_open = false;
    engine_.disableTimer(); // a running sequence halts where it is, as a pause
    kv::common::runHook(engine_.hooks.SetLinkState);
    event->accept();
}

} // namespace kv::automation
