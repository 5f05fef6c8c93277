/*
 * Builds a chart tool window on ChartFieldsWindow for the chart's scales: a Manual box, five scale
 * fields and a Block Scroll and Zoom box. Form_Load fills the fields from ScaleFieldTexts, checks
 * Manual when the chart's AutoScale is 0 and mirrors its BlockScroll. apply passes the Manual
 * state and the five texts to ApplyScales. Toggling Manual applies at once, while the block box
 * writes the chart directly.
 */
#include "frmManual.h"

#include "ChartScales.h"
#include "ToolEnv.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv::postrun
{

frmManual::frmManual(ToolEnv &env, QWidget *parent) : ChartFieldsWindow(env, parent)
{
    setObjectName(QStringLiteral("frmManual"));
    setWindowTitle(QStringLiteral("Escalas"));
    kv::common::setTag(this, QStringLiteral("181"));
    auto *layout = new QVBoxLayout(this);
    chkManual = new QCheckBox(QStringLiteral("Manual"), this);
    chkManual->setObjectName(QStringLiteral("chkManual"));
    kv::common::setTag(chkManual, QStringLiteral("122"));
    layout->addWidget(chkManual);

    auto *frame = new QGroupBox(QStringLiteral("Datos de la escala"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    kv::common::setTag(frame, QStringLiteral("181"));
    auto *form = new QFormLayout(frame);
    auto *axis = new QLabel(QStringLiteral("Escala X"), frame);
    axis->setObjectName(QStringLiteral("lblEscalaX"));
    kv::common::setTag(axis, QStringLiteral("132"));
    // The axis caption takes a row of its own, above the five fields.
    form->addRow(axis);
    // `design` is each field's text until Form_Load sets the chart's value.
    const struct {
        const char *label, *tag, *design;
    } fields[kScaleFields] = {{"Tiempo", "183", "15"},
                              {"rpm/kmh min", "", "1000"},
                              {"rpm/kmh max", "", "5000"},
                              {"rpm min2", "", "1000"},
                              {"rpm max2", "", "5000"}};
    for (int i = 0; i < kScaleFields; ++i) {
        auto *label = new QLabel(QString::fromLatin1(fields[i].label), frame);
        label->setObjectName(QStringLiteral("lblCampo%1").arg(i));
        // Empty tags are skipped, so only the first label, "Tiempo", gets a translation tag.
        if (*fields[i].tag)
            kv::common::setTag(label, QString::fromLatin1(fields[i].tag));
        form->addRow(label, addField(QStringLiteral("txtCampo%1").arg(i),
                                     QString::fromLatin1(fields[i].design)));
    }
    layout->addWidget(frame);

    chkBlockScroll = new QCheckBox(QStringLiteral("Block Scroll and Zoom"), this);
    chkBlockScroll->setObjectName(QStringLiteral("chkBlockScroll"));
    kv::common::setTag(chkBlockScroll, QStringLiteral("507"));
    layout->addWidget(chkBlockScroll);

    // toggled also fires when Form_Load's setChecked changes the box, so loading can call apply.
    connect(chkManual, &QCheckBox::toggled, this, [this] { apply(); });
    // The block state goes straight to the chart as 1 or 0, apart from apply and ApplyScales.
    connect(chkBlockScroll, &QCheckBox::toggled, this,
            [this](bool on) { env_.app.chart->setBlockScroll(on ? 1 : 0); });
    finish(QStringLiteral("&Aceptar"), QSize(kv::common::toPixels(3200), 0));
}

void frmManual::Form_Load()
{
    kv::chart::KVView38 &chart = *env_.app.chart;
    const ScaleTexts texts = ScaleFieldTexts(env_);
    for (int i = 0; i < kScaleFields; ++i)
        txtCampo[i]->setText(texts[i]);
    // Manual is checked exactly when the chart's AutoScale is 0.
    chkManual->setChecked(chart.AutoScale() == 0);
    chkBlockScroll->setChecked(chart.BlockScroll() != 0);
}

void frmManual::apply()
{
    ScaleTexts texts;
    for (int i = 0; i < kScaleFields; ++i)
        texts[i] = txtCampo[i]->text();
    ApplyScales(env_, chkManual->isChecked(), texts);
}

} // namespace kv::postrun
