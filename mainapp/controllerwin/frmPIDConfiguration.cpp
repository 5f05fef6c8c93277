/*
 * Shows every controller parameter that the chart names, between CTRL_MIN_KEY and CTRL_MAX_KEY, as
 * a key, description and value grid on one tab, and four lists on a second tab that choose what
 * the controller's console displays. Cell edits go through oGrd, which calls ValidarCelda, and
 * that sends the typed value to the controller. Once Form_Load registers the window, Update only
 * arms a one-shot timer, so any number of parameter changes leads to a single BuildGrid. The flag
 * cargando stays set while lists and grid are being filled. leave() runs once, from close or from
 * the destructor.
 */
#include "frmPIDConfiguration.h"

#include "WinControls.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::controllerwin
{

namespace
{

using kv::common::toPixels;
using namespace kv::chart;

// Delay between the first Update of a burst and the rebuild. Later Updates do not restart the
// timer, so the rebuild comes at most this long after the first change.
constexpr int kRebuildMs = 1000;
const QColor kDescBack(0xE0, 0xE0, 0xE0);
const QColor kDescText(0x20, 0x20, 0x20);
const QColor kLightGreen(0xC0, 0xFF, 0xC0);

} // namespace

frmPIDConfiguration::frmPIDConfiguration(ControllerWinEnv env, QWidget *parent)
    : QWidget(parent, Qt::Window), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmPIDConfiguration"));
    setWindowTitle(QStringLiteral("Advanced KVx Configuration"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(toPixels(5130), toPixels(9570));
    auto *layout = new QVBoxLayout(this);
    tab = new QTabWidget(this);
    tab->setObjectName(QStringLiteral("tab"));
    auto *page1 = new QWidget(tab);
    auto *p1 = new QVBoxLayout(page1);
    grd = new QTableWidget(page1);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->setVisible(false);
    p1->addWidget(grd);
    // The edit box sits on the grid's viewport and starts hidden. It is handed to oGrd below.
    txtGrd = makeEdit(grd->viewport(), "txtGrd");
    txtGrd->hide();
    tab->addTab(page1, QStringLiteral("Parameters"));
    auto *page2 = new QWidget(tab);
    auto *p2 = new QVBoxLayout(page2);
    auto *frame = new QGroupBox(QStringLiteral("Console Display"), page2);
    frame->setObjectName(QStringLiteral("fraDisplay"));
    kv::common::setTag(frame, QStringLiteral("337"));
    auto *f = new QVBoxLayout(frame);
    for (int n = 0; n < 4; ++n) {
        cmbDisplay[n] = new QComboBox(frame);
        cmbDisplay[n]->setObjectName(QStringLiteral("cmbDisplay%1").arg(n));
        f->addWidget(cmbDisplay[n]);
        // activated is emitted only when the user picks an item, so the lists can be filled from
        // code without sending anything.
        connect(cmbDisplay[n], &QComboBox::activated, this, [this, n] { cmbDisplay_Click(n); });
    }
    p2->addWidget(frame);
    p2->addStretch();
    tab->addTab(page2, QStringLiteral("Console"));
    layout->addWidget(tab);
    auto *buttons = new QHBoxLayout;
    cmdRecall = makeButton(this, "cmdRecall", QStringLiteral("Recall"), 348);
    cmdVersion = makeButton(this, "cmdVersion", QStringLiteral("FW Version"));
    setBackColour(cmdVersion, kLightGreen);
    cmdAceptar = makeButton(this, "cmdAceptar", QStringLiteral("OK"), 79);
    for (QPushButton *b : {cmdRecall, cmdVersion, cmdAceptar})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdRecall, &QPushButton::clicked, this, &frmPIDConfiguration::cmdRecall_Click);
    connect(cmdVersion, &QPushButton::clicked, this, &frmPIDConfiguration::cmdVersion_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &QWidget::close);

    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    // Single-shot, so one timeout triggers one BuildGrid. Update decides when the timer starts
    // again.
    tmrUpdate->setSingleShot(true);
    tmrUpdate->setInterval(kRebuildMs);
    connect(tmrUpdate, &QTimer::timeout, this, &frmPIDConfiguration::BuildGrid);
    tmr_FWversion = new QTimer(this);
    tmr_FWversion->setObjectName(QStringLiteral("tmr_FWversion"));
    connect(tmr_FWversion, &QTimer::timeout, this, &frmPIDConfiguration::ShowFWVersion);

    // Set before translation and grid setup, so cmbDisplay_Click returns early for anything fired
    // while the window is built.
    cargando = true;
    kv::common::TranslateForm(env_.app, this);
    oGrd.inicializar(this, cargando, grd, txtGrd, *this, env_.app.store, 1);
    if (!kv::common::LoadWindowPos(env_.app, this))
        kv::common::PlaceOnFirstShow(this);
    Form_Load();
}

frmPIDConfiguration::~frmPIDConfiguration()
{
    // The destructor also calls leave(), which covers a window that is destroyed without a close
    // event. The left_ flag keeps the work from running twice.
    leave();
}

void frmPIDConfiguration::Form_Load()
{
    cargando = true;
    fillDisplayLists();
    BuildGrid();
    // BuildGrid clears cargando when it finishes, so the flag is raised again for the rest of the
    // load.
    cargando = true;
    // Update ignores its arguments and only starts tmrUpdate when it is idle. The first pass of
    // this loop starts the timer and the other passes find it running, so the whole loop schedules
    // one rebuild a second later.
    for (std::int16_t key = 193; key <= 253; ++key) {
        float v = env_.link.ReadParam(key);
        std::int16_t k = key;
        Update(k, v);
    }
    env_.link.InquiryConfig();
    // Once registered, the window receives an Update call for each parameter change, and that
    // starts the debounced rebuild.
    env_.link.state.windows.frmPIDConfiguration_open = true;
    env_.link.windows.open(kv::devicelink::ParamWindowSlot::PIDConfiguration, this);
    cargando = false;
}

void frmPIDConfiguration::fillDisplayLists()
{
    KVView38 *chart = env_.app.chart;
    // Each list holds "SYSTEM RPM" with data 0, then each channel that is available and not
    // calculated, with the channel key as data. With no chart, only the first entry is added. No
    // item is selected afterwards.
    for (QComboBox *cmb : cmbDisplay) {
        cmb->clear();
        cmb->addItem(QStringLiteral("SYSTEM RPM"), 0);
        for (std::int16_t i = 0; chart && i < env_.app.channels.ch_count; ++i) {
            if (chart->gch(i, chavailable).toInt() == NOT_AVAIL ||
                chart->gch(i, chcalculated).toInt() != 0)
                continue;
            cmb->addItem(chart->gch(i, chname).toString(), chart->gch(i, chkey).toInt());
        }
        cmb->setCurrentIndex(-1);
    }
}

void frmPIDConfiguration::BuildGrid()
{
    // Stopping the timer absorbs any rebuild that was pending, because this call already shows the
    // latest values.
    tmrUpdate->stop();
    cargando = true;
    grd->setUpdatesEnabled(false);
    grd->clear();
    grd->setRowCount(0);
    grd->setColumnCount(3);
    grd->setHorizontalHeaderLabels(
        {QStringLiteral("Key"), QStringLiteral("Description"), QStringLiteral("Value")});
    grd->setColumnWidth(0, toPixels(500));
    grd->setColumnWidth(1, toPixels(2500));
    grd->setColumnWidth(2, toPixels(1200));
    KVView38 *chart = env_.app.chart;
    for (std::int16_t key = CTRL_MIN_KEY; chart && key <= CTRL_MAX_KEY; ++key) {
        const QString name = chart->GetConfigName(key);
        if (name.isEmpty())
            continue;
        const int row = grd->rowCount();
        grd->insertRow(row);
        // The key is shown in upper-case hex, so key 200 reads "C8". ValidarCelda reads it back
        // with base 16.
        grd->setItem(row, 0, new QTableWidgetItem(QString::number(key, 16).toUpper()));
        auto *desc = new QTableWidgetItem(name);
        desc->setBackground(kDescBack);
        desc->setForeground(kDescText);
        grd->setItem(row, 1, desc);
        // An absent value shows empty.
        const float v = env_.link.ReadParam(key);
        grd->setItem(row, 2, new QTableWidgetItem(v <= kv::devicelink::kNoValue
                                                      ? QString()
                                                      : kv::common::plainSingle(v)));
    }
    grd->setUpdatesEnabled(true);
    cargando = false;
}

void frmPIDConfiguration::Update(std::int16_t &, float &)
{
    // For a burst of changes at 0, 300 and 800 ms, only the first call starts the timer, and the
    // grid is rebuilt once at 1000 ms.
    if (!tmrUpdate->isActive())
        tmrUpdate->start();
}

void frmPIDConfiguration::EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &)
{
    // grid.editable decides which cells open for editing.
    if (grid.editable(row, col))
        grid.EditarCelda();
}

void frmPIDConfiguration::ValidarCelda(kv::grid::GRID &grid, int, QString &valor, bool &)
{
    const QTableWidgetItem *keyItem = grd->item(grid.editRow(), 0);
    bool ok = false;
    // The key comes from column 0 of the row being edited. If that cell is missing or not hex, the
    // method returns and valor keeps what was typed.
    const int key = keyItem ? keyItem->text().toInt(&ok, 16) : 0;
    if (!ok)
        return;
    // The cell shows what the key holds, as it is stored and sent.
    std::int16_t k = static_cast<std::int16_t>(key);
    float value = kv::common::readSingle(valor);
    // The object returned by sentByOperator lives until the method returns, so it covers the
    // SendParam call.
    const auto by = env_.link.sentByOperator();
    env_.link.SendParam(k, value);
    valor = kv::common::plainSingle(value);
}

void frmPIDConfiguration::cmbDisplay_Click(int slot)
{
    // Ignored while loading, or when nothing is selected after fillDisplayLists.
    if (cargando || cmbDisplay[slot]->currentIndex() < 0)
        return;
    const int channel = cmbDisplay[slot]->currentData().toInt();
    const auto by = env_.link.sentByOperator();
    // The channel key and the slot travel packed in one value. Channel key 5 in slot 2 gives
    // 5*256+2 = 1282, and SYSTEM RPM in slot 0 gives 0.
    env_.link.SendParamValue(CTRL_CONSOLE, static_cast<float>(channel * 256 + slot));
}

void frmPIDConfiguration::cmdRecall_Click()
{
    // BuildGrid runs at once from the values held now and clears cargando again. The fresh
    // inquiry's answers arrive through Update.
    cargando = true;
    grd->setRowCount(0);
    env_.link.ResetControlPanels();
    env_.link.InquiryConfig();
    BuildGrid();
}

void frmPIDConfiguration::cmdVersion_Click()
{
    // The stored text is cleared first, so ShowFWVersion can tell whether a reply came in the
    // second that follows.
    env_.link.state.identity.fw_version_text.clear();
    const auto by = env_.link.sentByOperator();
    env_.link.SendLetters(QStringLiteral("S"));
    env_.link.SendLetters(QStringLiteral("V"));
    // This timer repeats, so ShowFWVersion stops it. A second click within the second starts the
    // wait again.
    tmr_FWversion->setInterval(1000);
    tmr_FWversion->start();
}

void frmPIDConfiguration::ShowFWVersion()
{
    tmr_FWversion->stop();
    QString &text = env_.link.state.identity.fw_version_text;
    if (text.isEmpty())
        env_.dialogs.warning(QStringLiteral("The controller did not report its version."),
                             QStringLiteral("Error"), this);
    else
        env_.dialogs.information(text, QStringLiteral("FW Version"), this);
    // The text is cleared after it is shown, so the next request starts from empty.
    text.clear();
}

void frmPIDConfiguration::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmPIDConfiguration::closeEvent(QCloseEvent *event)
{
    leave();
    QWidget::closeEvent(event);
}

void frmPIDConfiguration::leave()
{
    if (left_)
        return;
    left_ = true;
    // Both timers are stopped, so neither BuildGrid nor ShowFWVersion runs on a window that is
    // going away.
    tmrUpdate->stop();
    tmr_FWversion->stop();
    kv::common::SaveWindowPos(env_.app, this);
    env_.link.windows.close(kv::devicelink::ParamWindowSlot::PIDConfiguration);
    env_.link.state.windows.frmPIDConfiguration_open = false;
    env_.askLink();
}

} // namespace kv::controllerwin
