/*
 * Builds a topmost tool window with two panels. The first has a slider (0 to 19) for the chart's
 * acceleration filter, plus a low-pass checkbox. The second has two combo boxes offering
 * thermocouple offsets from -5 to 5. Form_Load fills the controls from the chart and from the
 * link's stored parameters. Filter changes go straight to the chart, after which applyToTests runs
 * the two callbacks so every loaded test follows. An offset choice is sent to the controller as a
 * parameter. The open flag is set on load and cleared by the destructor, which runs on close
 * because the window deletes itself.
 */
#include "frmTools.h"

#include "RatioRules.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/devicelink/DeviceLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace kv::postrun
{

namespace
{
constexpr int kFilterMax = 19;
// The combo boxes hold eleven entries, so the index is the offset minus kOffsetMin: offset -5 is
// index 0, 0 is index 5, and 5 is index 10.
constexpr int kOffsetMin = -5, kOffsetMax = 5;

template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An out-of-range stored offset selects index -1, which leaves the box blank; cmbT_Click ignores
// that state.
void selectOffset(QComboBox *list, int offset)
{
    list->setCurrentIndex(offset >= kOffsetMin && offset <= kOffsetMax ? offset - kOffsetMin : -1);
}
} // namespace

frmTools::frmTools(ToolsEnv env, QWidget *parent) : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmTools"));
    setWindowTitle(QStringLiteral("Tools"));
    // Closing deletes the dialog, and the destructor then clears frmTools_open, so a closed window
    // never leaves the flag set.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    build();
    Form_Load();
    // Runs after Form_Load so that sizeHint already counts the filled combo boxes and the value
    // labels.
    kv::common::SetDesignSize(this, sizeHint(), true);
    kv::common::PlaceOnFirstShow(this);
}

frmTools::~frmTools()
{
    env_.frmTools_open = false;
}

void frmTools::build()
{
    auto *top = new QVBoxLayout(this);
    auto *filter = new QGroupBox(QStringLiteral("Filter test"));
    auto *filterLayout = new QVBoxLayout(filter);
    auto *sliderRow = new QHBoxLayout;
    sFiltroa = named(new QSlider(Qt::Horizontal), "sFiltroa");
    sFiltroa->setRange(0, kFilterMax);
    sFiltroa->setMinimumWidth(200);
    lblFiltroa = named(new QLabel, "lblFiltroa");
    // Reserves the width of three digits so the row doesn't shift as the value grows from one
    // digit to two (the slider tops out at 19).
    lblFiltroa->setMinimumWidth(lblFiltroa->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    sliderRow->addWidget(sFiltroa, 1);
    sliderRow->addWidget(lblFiltroa);
    filterLayout->addLayout(sliderRow);
    lblFiltroHz = named(new QLabel, "lblFiltroHz");
    // Keeps room for two lines of FilterInfo text so the layout doesn't jump when the text
    // changes.
    lblFiltroHz->setMinimumHeight(2 * lblFiltroHz->fontMetrics().lineSpacing());
    filterLayout->addWidget(lblFiltroHz);
    chkLowPass2 = named(new QCheckBox(QStringLiteral("Low Pass Filter x 2")), "chkLowPass2");
    filterLayout->addWidget(chkLowPass2);
    top->addWidget(filter);

    auto *thermo = new QGroupBox(QStringLiteral("Thermocouple calibration (KV1, KV3 Ver. 4c)"));
    auto *thermoLayout = new QFormLayout(thermo);
    cmbT1 = named(new QComboBox, "cmbT1");
    cmbT2 = named(new QComboBox, "cmbT2");
    thermoLayout->addRow(QStringLiteral("TC1"), cmbT1);
    thermoLayout->addRow(QStringLiteral("TC2"), cmbT2);
    top->addWidget(thermo);

    connect(sFiltroa, &QSlider::valueChanged, this, &frmTools::sFiltroa_Scroll);
    connect(chkLowPass2, &QCheckBox::toggled, this, &frmTools::chkLowPass2_Click);
    // activated fires only on a user choice, so selectOffset in Form_Load does not send anything
    // to the controller.
    connect(cmbT1, &QComboBox::activated, this, [this] { cmbT_Click(cmbT1, kv::chart::CTRL_TC1); });
    connect(cmbT2, &QComboBox::activated, this, [this] { cmbT_Click(cmbT2, kv::chart::CTRL_TC2); });
}

void frmTools::Form_Load()
{
    env_.frmTools_open = true;
    env_.connect_details = true;
    kv::chart::KVView38 *chart = env_.app.chart;
    if (chart) {
        chkLowPass2->setChecked(chart->LowPass2() != 0);
        // Without the blocker, setValue would run sFiltroa_Scroll, write the value back to the
        // chart and mark every loaded test modified during a plain reload.
        const QSignalBlocker quiet(sFiltroa);
        sFiltroa->setMaximum(kFilterMax);
        sFiltroa->setValue(chart->FilterA());
        lblFiltroa->setText(kv::common::plainInt(chart->FilterA()));
    }
    // busy_ keeps cmbT_Click from sending parameters while the lists are rebuilt and reselected.
    busy_ = true;
    for (QComboBox *list : {cmbT1, cmbT2}) {
        // Form_Load is public and can run again; clearing first keeps the eleven entries from
        // doubling.
        list->clear();
        for (int v = kOffsetMin; v <= kOffsetMax; ++v)
            list->addItem(kv::common::plainInt(v), v);
    }
    selectOffset(cmbT1, env_.link.state.params.termo_offset1);
    selectOffset(cmbT2, env_.link.state.params.termo_offset2);
    busy_ = false;
}

void frmTools::sFiltroa_Scroll()
{
    // Slider moves while hidden are ignored, including any that happen during construction before
    // the window is shown.
    if (!isVisible() || !env_.app.chart)
        return;
    kv::chart::KVView38 &chart = *env_.app.chart;
    chart.setFilterA(std::int16_t(sFiltroa->value()));
    lblFiltroa->setText(kv::common::plainInt(chart.FilterA()));
    lblFiltroHz->setText(kv::common::FilterInfo(chart.FilterA(), chkLowPass2->isChecked() ? 1 : 0));
    applyToTests();
}

void frmTools::chkLowPass2_Click()
{
    if (!env_.app.chart)
        return;
    kv::chart::KVView38 &chart = *env_.app.chart;
    chart.setLowPass2(chkLowPass2->isChecked() ? 1 : 0);
    lblFiltroHz->setText(kv::common::FilterInfo(chart.FilterA(), chart.LowPass2()));
    applyToTests();
}

void frmTools::applyToTests()
{
    if (env_.MarcarTestsModificados)
        env_.MarcarTestsModificados();
    if (env_.ActualizaTodo)
        env_.ActualizaTodo(true);
}

void frmTools::cmbT_Click(QComboBox *list, int key)
{
    if (busy_ || list->currentIndex() < 0)
        return;
    const auto by = env_.link.sentByOperator();
    // The item's data is the signed offset; OffsetByte converts it before the send, and key
    // selects CTRL_TC1 or CTRL_TC2.
    env_.link.SendParamValue(std::int16_t(key), float(OffsetByte(list->currentData().toInt())));
}

void frmTools::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window, and through WA_DeleteOnClose it is destroyed rather than hidden.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv::postrun
