/*
 * Builds the channel chooser for the raw data export from the chart's selected test and hands the
 * choice back through public fields. The constructor lists one checkable item per channel, named
 * from the chart's channel info and all checked, and reads the compensation box from the
 * application settings. Each click on the box writes its state straight back to the settings. OK
 * fills canales and compensar, clears abort and accepts; the caller reads those fields once the
 * dialog returns.
 */
#include "frmExport.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/Translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::postrun
{

using kv::common::setTag;

namespace
{
// The settings section and key of the compensation choice, shared by the constructor's read and
// chkCompensate_Click's write.
const QString kSection = QStringLiteral("main");
const QString kKey = QStringLiteral("compensate_export");
} // namespace

frmExport::frmExport(kv::common::App &app, kv::chart::KVView38 &chart, QWidget *parent)
    : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export Data"));
    setTag(this, QStringLiteral("26"));
    lblInfo = new QLabel(QStringLiteral("Please choose the channels to export:"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    setTag(lblInfo, QStringLiteral("370"));
    lstCanales = new QListWidget(this);
    lstCanales->setObjectName(QStringLiteral("lstCanales"));
    chkCompensate =
        new QCheckBox(QStringLiteral("Compensate Power and Torque (as on Main Window)"), this);
    chkCompensate->setObjectName(QStringLiteral("chkCompensate"));
    setTag(chkCompensate, QStringLiteral("487"));
    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    setTag(cmdAceptar, QStringLiteral("79"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(lstCanales, 1);
    layout->addWidget(chkCompensate);
    layout->addWidget(cmdAceptar, 0, Qt::AlignRight);

    kv::common::TranslateForm(app, this);
    // Any stored value but "0" checks the box, so a missing key, read as the default "1", leaves
    // it checked.
    chkCompensate->setChecked(
        app.store.read(kv::common::kAppSettings, kSection, kKey, QStringLiteral("1")) != u"0");
    // With no test loaded the list stays empty, and OK then returns an empty canales.
    if (chart.testcount() > 0) {
        const int channels = chart.Test(kv::chart::TD_Channels).toInt();
        for (int ch = 0; ch < channels; ++ch) {
            auto *item = new QListWidgetItem(
                chart.Info(std::int16_t(ch), kv::chart::chname).toString(), lstCanales);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    // Cleared only after the box has its stored state, so chkCompensate_Click writes nothing while
    // the window is being filled.
    loading_ = false;
    connect(chkCompensate, &QCheckBox::clicked, this, &frmExport::chkCompensate_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmExport::cmdAceptar_Click);
}

void frmExport::chkCompensate_Click()
{
    if (loading_)
        return;
    app_.store.write(kv::common::kAppSettings, kSection, kKey,
                     chkCompensate->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmExport::cmdAceptar_Click()
{
    // Rows were added in channel order from 0, so each row index is the channel's index: checking
    // rows 0 and 2 of three gives canales {0, 2}.
    abort = false;
    canales.clear();
    for (int i = 0; i < lstCanales->count(); ++i)
        if (lstCanales->item(i)->checkState() == Qt::Checked)
            canales << i;
    compensar = chkCompensate->isChecked();
    accept();
}

} // namespace kv::postrun
