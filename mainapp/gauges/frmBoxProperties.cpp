/*
 * Property dialog for one gauge box. actualizar binds it to a box and its panel, then fills the
 * fields from the box and from the box channel's row in the chart. After that, each control writes
 * straight into the box, the chart or the shared settings as it changes, so there is nothing to
 * cancel. The channel list holds only channels whose calculated field has bit 32 set or whose
 * available field is above 1. With only_channel set, most controls are disabled and choosing a
 * channel only sets the box's key and caption. The shared frmBoxProperties_open flag is set while
 * the dialog exists; closing also commits the field that still has focus.
 */
#include "frmBoxProperties.h"

#include "BoxColours.h"
#include "mainapp/widgets/BoxKey.h"
#include "frmGauge.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/WindowPlacement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv::gaugewin
{

using namespace kv::common;
using kv::chart::KVView38;

namespace
{

QLineEdit *numberField(const char *name)
{
    auto *t = new QLineEdit;
    t->setObjectName(QString::fromLatin1(name));
    // Numbers take "." whatever was typed.
    QObject::connect(t, &QLineEdit::textEdited, t, [t](const QString &text) {
        if (text.contains(QLatin1Char(','))) {
            const int pos = t->cursorPosition();
            // setText does not emit textEdited, so the replacement does not trigger this handler
            // again.
            t->setText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
            t->setCursorPosition(pos);
        }
    });
    return t;
}

QComboBox *list(const char *name)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

frmBoxProperties::frmBoxProperties(GaugesEnv &env, bool only_channel_, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), only_channel(only_channel_), env_(env)
{
    setObjectName(QStringLiteral("frmBoxProperties"));
    setWindowTitle(QStringLiteral("Box properties"));
    setTag(this, QStringLiteral("82"));
    lblBox = new QLabel;
    lblBox->setObjectName(QStringLiteral("lblBox"));
    cmbType = list("cmbType");
    cmbType->addItems({QStringLiteral("Number"), QStringLiteral("Gauge"), QStringLiteral("Termo"),
                       QStringLiteral("Scroller")});
    // Type is only ever shown; size starts disabled and actualizar enables it unless only_channel
    // is set.
    cmbType->setEnabled(false);
    cmbSize = list("cmbSize");
    for (int i = 1; i <= 14; ++i)
        cmbSize->addItem(QStringLiteral("x%1").arg(i));
    cmbSize->setEnabled(false);
    lblColor = new QLabel;
    lblColor->setObjectName(QStringLiteral("lblColor"));
    lblColor->setAutoFillBackground(true);
    lblColor->setMinimumSize(40, 18);
    // The event filter turns a click on the colour swatch into the colour dialog.
    lblColor->installEventFilter(this);
    cmbChannel = list("cmbChannel");
    txtLowB = numberField("txtLowB");
    txtUppB = numberField("txtUppB");
    txtFactor = numberField("txtFactor");
    txtDecimals = numberField("txtDecimals");
    cmbSpeed = list("cmbSpeed");
    for (int i = 1; i <= 5; ++i)
        cmbSpeed->addItem(QStringLiteral("/%1").arg(i));
    cmdAceptar = new QPushButton(QStringLiteral("OK"));
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    Frame1 = new QGroupBox(QStringLiteral("Channel"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTag(Frame1, QStringLiteral("185"));

    auto *form = new QFormLayout;
    const auto row = [](QFormLayout *f, const char *label, const char *tag, QWidget *w) {
        auto *l = new QLabel(QString::fromLatin1(label));
        setTag(l, QString::fromLatin1(tag));
        f->addRow(l, w);
    };
    row(form, "Box number", "494", lblBox);
    row(form, "Box type", "495", cmbType);
    row(form, "Size", "496", cmbSize);
    row(form, "Color", "497", lblColor);
    row(form, "Channel", "185", cmbChannel);
    row(form, "Lower Bound", "254", txtLowB);
    row(form, "Upper Bound", "187", txtUppB);
    row(form, "Speed", "260", cmbSpeed);
    auto *frameForm = new QFormLayout(Frame1);
    row(frameForm, "Scale", "333", txtFactor);
    row(frameForm, "Decimals", "204", txtDecimals);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(Frame1);
    v->addWidget(cmdAceptar);

    TranslateForm(env_.app, this);
    PlaceOnFirstShow(this);
    loading_ = true;
    if (KVView38 *chart = env_.app.chart)
        for (int i = 0; i < env_.app.channels.ch_count; ++i)
            if ((chart->gch(i, kv::chart::chcalculated).toInt() & 32) != 0 ||
                chart->gch(i, kv::chart::chavailable).toInt() > 1)
                cmbChannel->addItem(
                    kv::channels::channelItem(chart->gch(i, kv::chart::chkey).toInt() & 0xFF,
                                              chart->gch(i, kv::chart::chname).toString()));
    // In only-channel mode, the channel list, decimals and colour stay usable.
    if (only_channel)
        for (QWidget *w : std::initializer_list<QWidget *>{cmbType, cmbSize, txtLowB, txtUppB,
                                                           txtFactor, cmbSpeed})
            w->setEnabled(false);
    loading_ = false;
    env_.shared.frmBoxProperties_open = true;

    connect(cmbSize, &QComboBox::activated, this, &frmBoxProperties::sizeChosen);
    connect(cmbSpeed, &QComboBox::activated, this, &frmBoxProperties::speedChosen);
    connect(cmbChannel, &QComboBox::activated, this, [this] { channelChosen(); });
    connect(txtDecimals, &QLineEdit::editingFinished, this, [this] { validateDecimals(); });
    connect(txtUppB, &QLineEdit::editingFinished, this, [this] { validateUpper(); });
    connect(txtLowB, &QLineEdit::editingFinished, this, [this] { validateLower(); });
    connect(txtFactor, &QLineEdit::editingFinished, this, [this] { validateFactor(); });
    connect(cmdAceptar, &QPushButton::clicked, this, &QWidget::close);
}

frmBoxProperties::~frmBoxProperties()
{
    env_.shared.frmBoxProperties_open = false;
}

void frmBoxProperties::actualizar(kv::gauges::GaugeBase *ctl_, frmGauge *panel)
{
    edited_box = ctl_;
    panel_ = panel;
    loading_ = true;
    if (!only_channel)
        cmbSize->setEnabled(true);
    const BoxKind kind = frmGauge::kindOf(ctl_);
    // The box number comes from the panel's indexOf, and is 0 when no panel is given.
    lblBox->setText(QString::number(panel ? panel->indexOf(ctl_) : 0));
    // Both tables are indexed by the BoxKind value: kType gives the cmbType entry and kStep the
    // width in twips of one size step.
    static constexpr int kType[] = {1, 2, 0, 3}; // by BoxKind
    static constexpr int kStep[] = {900, 200, 1200, 900};
    cmbType->setCurrentIndex(kType[int(kind)]);
    size_step = std::int16_t(kStep[int(kind)]);
    cmbSpeed->setEnabled(!only_channel && kind == BoxKind::scroller);
    if (kind == BoxKind::scroller)
        cmbSpeed->setCurrentIndex(ctl_->speed() - 1);
    // The division truncates: width 2000 with a step of 900 gives entry 1, "x2". A box narrower
    // than one step gives -1, which shows no entry.
    cmbSize->setCurrentIndex(ctl_->widthTwips() / size_step - 1);
    channel_row = -1;
    KVView38 *chart = env_.app.chart;
    const int code = boxCode(ctl_);
    // The row is found by comparing masked keys; a negative boxCode skips the search and leaves
    // channel_row at -1.
    if (chart && code >= 0)
        for (int i = 0; i < env_.app.channels.ch_count; ++i)
            if ((chart->gch(i, kv::chart::chkey).toInt() & 0xFF) == code) {
                channel_row = std::int16_t(i);
                break;
            }
    // Scale and decimals act on the box's channel: none, nothing to edit.
    txtFactor->setEnabled(!only_channel && channel_row >= 0);
    txtDecimals->setEnabled(channel_row >= 0);
    showSwatch(ctl_->ForeColor());
    if (channel_row < 0) {
        loading_ = false;
        return;
    }
    const QString hex = kv::channels::hexCode(code);
    for (int i = 0; i < cmbChannel->count(); ++i)
        if (cmbChannel->itemText(i).section(QLatin1Char('-'), 0, 0) == hex)
            cmbChannel->setCurrentIndex(i);
    // loading_ is cleared before the fields are filled. setText does not emit editingFinished, so
    // no validator runs here.
    loading_ = false;
    const auto f = [&](kv::chart::CHTYPE item) { return chart->gch(channel_row, item).toFloat(); };
    // A box limit of 0 means the channel's own bound is used, so it shows the chart's chuppb or
    // chlowb instead.
    txtUppB->setText(paddedSingle(ctl_->Max() == 0 ? f(kv::chart::chuppb) : ctl_->Max()));
    txtLowB->setText(paddedSingle(ctl_->Min() == 0 ? f(kv::chart::chlowb) : ctl_->Min()));
    txtFactor->setText(paddedSingle(f(kv::chart::chfactor)));
    txtDecimals->setText(paddedInt(chart->gch(channel_row, kv::chart::chdecs).toInt()));
}

void frmBoxProperties::showSwatch(std::uint32_t colour)
{
    QPalette p = lblColor->palette();
    p.setColor(QPalette::Window, bgrColour(colour));
    lblColor->setPalette(p);
    // The colour is kept as a property so chooseColour can start the dialog from it.
    lblColor->setProperty("colour", colour);
}

void frmBoxProperties::sizeChosen(int index)
{
    if (loading_ || !edited_box)
        return;
    // The height is kept; the width is (index + 1) times the step, so entry 3 with a 200 step
    // gives 800 twips.
    edited_box->setSizeTwips((index + 1) * size_step, edited_box->heightTwips());
}

void frmBoxProperties::speedChosen(int index)
{
    // Entries 0 to 4 become speeds 1 to 5; the choice is ignored for boxes of any other kind.
    if (edited_box && frmGauge::kindOf(edited_box) == BoxKind::scroller)
        edited_box->setSpeed(std::int16_t(index + 1));
}

void frmBoxProperties::channelChosen()
{
    if (loading_ || !edited_box)
        return;
    const QString entry = cmbChannel->currentText();
    const int code = kv::channels::itemCode(entry);
    // Codes outside 0 to 255, including the negative result for text that cannot be read, are
    // rejected before keyOfCode.
    if (code < 0 || code > 255)
        return;
    edited_box->setKey(keyOfCode(code));
    // In only-channel mode, the box is enabled and its caption set to everything after the first
    // '-' of the entry; nothing else changes.
    if (only_channel) {
        edited_box->setEnabled(true);
        edited_box->setCaption(entry.section(QLatin1Char('-'), 1));
        return;
    }
    if (panel_) {
        // The panel resets the box to its defaults first, and the fields below are then refilled
        // from the chart.
        panel_->datos_defecto_control(edited_box);
        panel_->UpdateCombosAndMaxs();
    }
    KVView38 *chart = env_.app.chart;
    channel_row = chart ? chart->FindGch(std::int16_t(code)) : -1;
    txtFactor->setEnabled(channel_row >= 0);
    txtDecimals->setEnabled(channel_row >= 0);
    if (channel_row < 0)
        return;
    const auto f = [&](kv::chart::CHTYPE item) { return chart->gch(channel_row, item).toFloat(); };
    auto *g = qobject_cast<kv::gauges::gauge *>(edited_box.data());
    if (g)
        g->setUnit(chart->gch(channel_row, kv::chart::chunit).toString());
    SettingsState &cfg = env_.app.cfg;
    // Channel codes '0', '1' and '5' share maxima kept in cfg: a zero maximum is first taken from
    // the channel's upper bound, and the shared value is then shown.
    if (code == '0') {
        if (cfg.max_roller == 0)
            cfg.max_roller = toLong(f(kv::chart::chuppb));
        txtUppB->setText(paddedInt(cfg.max_roller));
    } else if (code == '1' || code == '5') {
        if (cfg.max_engine_rpm == 0)
            cfg.max_engine_rpm = toLong(f(kv::chart::chuppb));
        txtUppB->setText(paddedInt(cfg.max_engine_rpm));
    } else {
        // For any other channel, the box's own maximum is shown unless it is zero.
        txtUppB->setText(
            paddedSingle(edited_box->Max() == 0 ? f(kv::chart::chuppb) : edited_box->Max()));
    }
    txtLowB->setText(paddedSingle(f(kv::chart::chlowb)));
    txtFactor->setText(paddedSingle(f(kv::chart::chfactor)));
    txtDecimals->setText(paddedInt(chart->gch(channel_row, kv::chart::chdecs).toInt()));
}

void frmBoxProperties::validateDecimals()
{
    KVView38 *chart = env_.app.chart;
    if (!edited_box || !chart || channel_row < 0)
        return;
    // Decimals are clamped to 0..kMaxDecimals, so "-3" becomes 0; the value goes to both the chart
    // row and the box.
    const auto decs = std::int16_t(
        std::clamp<int>(readInteger(txtDecimals->text()), 0, kv::common::kMaxDecimals));
    chart->setGch(channel_row, kv::chart::chdecs, decs);
    edited_box->setDecs(decs);
}

void frmBoxProperties::validateUpper()
{
    if (!edited_box || only_channel)
        return;
    // The maximum is set on every kind of box, but units and shared maxima are updated only for a
    // gauge.
    edited_box->setMax(readSingle(txtUppB->text()));
    auto *g = qobject_cast<kv::gauges::gauge *>(edited_box.data());
    if (!g)
        return;
    const int code = boxCode(g);
    SettingsState &cfg = env_.app.cfg;
    // For code '0', opcion 0 means RPM and updates max_roller, while opcion 1 uses the app's speed
    // unit and updates max_speed.
    if (code == '0' && g->opcion() == 0) {
        g->setUnit(QStringLiteral("RPM"));
        cfg.max_roller = toLong(g->Max());
    } else if (code == '0' && g->opcion() == 1) {
        g->setUnit(kv::common::SpeedUnit(env_.app));
        cfg.max_speed = toInteger(g->Max());
    } else if (code == '1' || code == '5') {
        g->setUnit(QStringLiteral("RPM"));
        cfg.max_engine_rpm = toLong(g->Max());
    }
    // The panel's lists and maxima are refreshed only for the channel codes whose maxima are
    // shared.
    if ((code == '0' || code == '1' || code == '5') && panel_)
        panel_->UpdateCombosAndMaxs();
}

void frmBoxProperties::validateLower()
{
    if (edited_box && !only_channel)
        edited_box->setMin(readSingle(txtLowB->text()));
}

void frmBoxProperties::validateFactor()
{
    // The scale is written only to the chart's row, not to the box.
    if (env_.app.chart && channel_row >= 0 && !only_channel)
        env_.app.chart->setGch(channel_row, kv::chart::chfactor, readSingle(txtFactor->text()));
}

void frmBoxProperties::chooseColour()
{
    if (!edited_box)
        return;
    const std::uint32_t start = lblColor->property("colour").toUInt();
    const std::optional<QColor> c = env_.dialogs.getColor(this, {}, bgrColour(start));
    // Cancelling the colour dialog keeps the starting colour, which is still applied to the box
    // again.
    const std::uint32_t colour = c ? toBgr(*c) : start;
    showSwatch(colour);
    edited_box->setForeColor(colour);
}

bool frmBoxProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblColor && event->type() == QEvent::MouseButtonPress) {
        chooseColour();
        // Returning true keeps the press from reaching the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmBoxProperties::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves focus to the next control; leaving a line edit emits editingFinished, so its
        // validator runs.
        focusNextChild();
    } else {
        QDialog::keyPressEvent(event);
    }
}

void frmBoxProperties::closeEvent(QCloseEvent *event)
{
    // The field that still has focus is validated here, so a value typed but not yet committed is
    // applied before the dialog closes.
    if (QWidget *f = focusWidget(); f == txtDecimals)
        validateDecimals();
    else if (f == txtUppB)
        validateUpper();
    else if (f == txtLowB)
        validateLower();
    else if (f == txtFactor)
        validateFactor();
    // The flag is cleared on close as well as in the destructor.
    env_.shared.frmBoxProperties_open = false;
    QDialog::closeEvent(event);
}

} // namespace kv::gaugewin
