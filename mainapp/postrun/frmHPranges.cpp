/*
 * Builds a chart tool window on ChartFieldsWindow for power averaging: three radio buttons for the
 * mode and two frames of two range fields each. Form_Load fills the four fields from
 * RangeFieldTexts and checks the button whose index equals the chart's EnableAverageHP. apply
 * collects the four texts and the checked button's index and passes them to ApplyRanges. A button
 * turning on calls apply, so choosing a mode takes effect at once.
 */
#include "frmHPranges.h"

#include "ChartScales.h"
#include "ToolEnv.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv::postrun
{

namespace
{

// A caption with its translation tag, both Latin-1 literals.
struct Labelled {
    const char *text, *tag;
};

} // namespace

frmHPranges::frmHPranges(ToolEnv &env, QWidget *parent) : ChartFieldsWindow(env, parent)
{
    setObjectName(QStringLiteral("frmHPranges"));
    setWindowTitle(QStringLiteral("HP ranges"));
    kv::common::setTag(this, QStringLiteral("216"));
    auto *layout = new QVBoxLayout(this);
    const Labelled options[] = {{"Average Power OFF", "304"},
                                {"Average Power (RPM)", "305"},
                                {"Average Power (Time)", "307"}};
    for (const Labelled &o : options) {
        auto *option = new QRadioButton(QString::fromLatin1(o.text), this);
        // The name's number is the list size before the append, so the buttons are optRange0 to
        // optRange2 in the order of options, and each button's list index is the chart value it
        // stands for.
        option->setObjectName(QStringLiteral("optRange%1").arg(optRange.size()));
        kv::common::setTag(option, QString::fromLatin1(o.tag));
        // toggled fires for the button going off as well as the one going on; filtering on `on`
        // makes one switch call apply once.
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                apply();
        });
        optRange << option;
        layout->addWidget(option);
    }
    const Labelled frames[] = {{"Rpm Range", "306"}, {"Time Range", "308"}};
    const Labelled fields[kRangeFields] = {{"Starting RPM", "241"},
                                           {"Ending RPM", "242"},
                                           {"Starting Time", "309"},
                                           {"Ending Time", "310"}};
    // Frame f holds fields 2f and 2f+1: frame 0 the two RPM fields (0, 1), frame 1 the two time
    // fields (2, 3).
    for (int f = 0; f < 2; ++f) {
        auto *frame = new QGroupBox(QString::fromLatin1(frames[f].text), this);
        frame->setObjectName(QStringLiteral("Frame%1").arg(f));
        kv::common::setTag(frame, QString::fromLatin1(frames[f].tag));
        auto *form = new QFormLayout(frame);
        for (int i = 2 * f; i < 2 * f + 2; ++i) {
            auto *label = new QLabel(QString::fromLatin1(fields[i].text), frame);
            label->setObjectName(QStringLiteral("lblCampo%1").arg(i));
            kv::common::setTag(label, QString::fromLatin1(fields[i].tag));
            // The field starts with no design text; Form_Load gives it its value.
            form->addRow(label, addField(QStringLiteral("txtCampo%1").arg(i), {}));
        }
        layout->addWidget(frame);
    }
    finish(QStringLiteral("OK"), QSize(kv::common::toPixels(3600), 0));
}

void frmHPranges::Form_Load()
{
    const RangeTexts texts = RangeFieldTexts(env_);
    for (int i = 0; i < kRangeFields; ++i)
        txtCampo[i]->setText(texts[i]);
    const int option = env_.app.chart->EnableAverageHP();
    // A chart value outside 0..2 checks no button, leaving the buttons as they were.
    if (option >= 0 && option < optRange.size())
        optRange[option]->setChecked(true);
}

void frmHPranges::apply()
{
    RangeTexts texts;
    for (int i = 0; i < kRangeFields; ++i)
        texts[i] = txtCampo[i]->text();
    // Stays -1 when no button is checked, and ApplyRanges then receives -1.
    int option = -1;
    for (int i = 0; i < optRange.size(); ++i)
        if (optRange[i]->isChecked())
            option = i;
    ApplyRanges(env_, option, texts);
}

} // namespace kv::postrun
