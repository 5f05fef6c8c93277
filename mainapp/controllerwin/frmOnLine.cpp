/*
 * Top-level window listing the controller channels that are available and not calculated, with
 * their live raw and scaled values. A 100 ms timer reads the live arrays by channel code, then
 * sets each raw entry to -1, so a channel shows a value only when a new one arrived since the last
 * tick. A click in the state column switches a channel on or off on the controller and asks for
 * the channel list again. Opening and leaving set the window's open flag and call askLink.
 */
#include "frmOnLine.h"

#include "WinControls.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/widgets/WindowFit.h"

#include "chartcontrol/KVView38.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace kv::controllerwin
{

namespace
{

using kv::common::toPixels;
using namespace kv::chart;

constexpr int kTickMs = 100;
// Below this size, resizeEvent leaves the layout alone.
constexpr int kMinWidth = 4000;  // twips
constexpr int kMinHeight = 2500; // twips

} // namespace

frmOnLine::frmOnLine(ControllerWinEnv env, QWidget *parent)
    : QWidget(parent, Qt::Window), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmOnLine"));
    setWindowTitle(QStringLiteral("On Line Channels"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(toPixels(6000), toPixels(6000));
    grd = new QTableWidget(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->setVisible(false);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    cmdChannels = makeButton(this, "cmdChannels", QStringLiteral("Update Channels"));
    cmdAceptar = makeButton(this, "cmdAceptar", QStringLiteral("Ok"));
    cmdAceptar->setDefault(true);
    connect(cmdChannels, &QPushButton::clicked, this, &frmOnLine::cmdChannels_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &QWidget::close);
    connect(grd, &QTableWidget::cellClicked, this, &frmOnLine::grd_Click);

    // The saved position is read before the table fills, but the size is worked out afterwards,
    // from the rows and columns actually shown.
    const bool placed = kv::common::LoadWindowPos(env_.app, this);
    CargarCanales();
    // Room for every column and row beside the buttons' margins.
    const QSize table = kv::widgets::TableContentSize(grd);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Width and height add the 350 and 1700 twip margins that resizeEvent leaves around the table.
    // For example, a table 3000 twips wide with its scroll bar still gets max(3000, 4000) + 350 =
    // 4350 twips.
    const QSize needed(std::max(table.width() + bar, toPixels(kMinWidth)) + toPixels(350),
                       std::max(table.height(), toPixels(kMinHeight)) + toPixels(1700));
    if (placed)
        kv::widgets::KeepOnScreen(this, needed);
    else
        kv::widgets::PlaceOverOwner(this, needed);
    env_.link.state.windows.frmOnLine_open = true;
    env_.askLink();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, &frmOnLine::Timer1_Timer);
    Timer1->start();
}

frmOnLine::~frmOnLine()
{
    leave();
}

void frmOnLine::CargarCanales()
{
    // loading_ keeps grd_Click out while the table is rebuilt.
    loading_ = true;
    grd->setUpdatesEnabled(false);
    grd->clear();
    grd->setColumnCount(5);
    grd->setRowCount(0);
    const kv::common::App &app = env_.app;
    grd->setHorizontalHeaderLabels({QStringLiteral("#"),
                                    kv::channels::langText(app, 371, QStringLiteral("State")),
                                    kv::channels::langText(app, 185, QStringLiteral("Channel")),
                                    kv::channels::langText(app, 460, QStringLiteral("Raw")),
                                    kv::channels::langText(app, 212, QStringLiteral("Value"))});
    grd->horizontalHeader()->setFixedHeight(toPixels(500));
    grd->setColumnWidth(0, toPixels(300));
    grd->setColumnWidth(1, toPixels(700));
    grd->setColumnWidth(2, toPixels(2500));
    if (KVView38 *chart = app.chart) {
        for (std::int16_t i = 0; i < app.channels.ch_count; ++i) {
            // Rows are made only for channels with chavailable above 0 and chcalculated equal to
            // 0.
            if (chart->gch(i, chavailable).toInt() <= 0 || chart->gch(i, chcalculated).toInt() != 0)
                continue;
            const int row = grd->rowCount();
            grd->insertRow(row);
            // Column 0 holds the key in upper-case hex, for example 26 as "1A"; codeOf parses it
            // back.
            const QString code =
                QString::number(chart->gch(i, chkey).toInt(), 16).toUpper();
            auto *key = new QTableWidgetItem(code);
            key->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            grd->setItem(row, 0, key);
            grd->setItem(row, 1, new QTableWidgetItem);
            grd->setItem(row, 2, new QTableWidgetItem(chart->gch(i, chname).toString()));
            grd->setItem(row, 3, new QTableWidgetItem);
            grd->setItem(row, 4, new QTableWidgetItem);
        }
    }
    kv::widgets::FitColumnsToText(grd);
    grd->setUpdatesEnabled(true);
    loading_ = false;
    if (grd->rowCount() > 0)
        grd->setCurrentCell(0, 0);
}

int frmOnLine::codeOf(int row) const
{
    const QTableWidgetItem *item = grd->item(row, 0);
    bool ok = false;
    // A missing or unparsable cell gives code 0, and any code is clamped to 0–255 before it
    // indexes the live arrays.
    const int code = item ? item->text().toInt(&ok, 16) : 0;
    return ok ? std::clamp(code, 0, 255) : 0;
}

bool frmOnLine::marked(int row) const
{
    const QTableWidgetItem *item = grd->item(row, 1);
    // The on state is kept as a bool under Qt::UserRole; the icon only shows it.
    return item && item->data(Qt::UserRole).toBool();
}

void frmOnLine::setMark(int row, bool on)
{
    QTableWidgetItem *item = grd->item(row, 1);
    if (!item)
        return;
    item->setData(Qt::UserRole, on);
    item->setIcon(on ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
}

void frmOnLine::Timer1_Timer()
{
    kv::devicelink::LiveValues &live = env_.link.state.live;
    KVView38 *chart = env_.app.chart;
    grd->setUpdatesEnabled(false);
    for (int row = 0; row < grd->rowCount(); ++row) {
        const int code = codeOf(row);
        QTableWidgetItem *raw = grd->item(row, 3);
        QTableWidgetItem *value = grd->item(row, 4);
        // Marks change only on a transition: a blank raw cell that gets a value is marked, and a
        // filled one that goes blank is unmarked.
        if (live.ch_raw[code] < 0) {
            if (!raw->text().isEmpty())
                setMark(row, false);
            raw->setText({});
            value->setText({});
        } else {
            if (raw->text().isEmpty())
                setMark(row, true);
            raw->setText(kv::common::plainInt(live.ch_raw[code]));
            const std::int16_t ch = chart ? chart->FindGch(static_cast<std::int16_t>(code)) : -1;
            // Decimals come from the chart channel with this code; a negative count, or a channel
            // the chart does not know, gives 0.
            const int decs = ch >= 0 ? std::max(0, chart->gch(ch, chdecs).toInt()) : 0;
            value->setText(kv::common::FormatNum(live.ch_value[code], decs));
        }
        live.ch_raw[code] = -1;
    }
    grd->setUpdatesEnabled(true);
}

void frmOnLine::grd_Click(int row, int col)
{
    if (col != 1 || row < 0 || loading_)
        return;
    const int code = codeOf(row);
    KVView38 *chart = env_.app.chart;
    const std::int16_t ch = chart ? chart->FindGch(static_cast<std::int16_t>(code)) : -1;
    // Sends 1 (on) for a channel the chart knows whose row shows off. Anything else sends 0,
    // including an unmarked channel the chart does not know.
    const int choice = ch >= 0 && !marked(row) ? 1 : 0;
    // Nothing is sent unless the port is open and firmware_ver is 4.
    if (!env_.link.state.link.port_open || env_.app.cfg.firmware_ver != 4)
        return;
    // The roller channel (the table's first) is switched off only when confirmed.
    if (ch == 0 && choice == 0 &&
        !env_.dialogs.question(QStringLiteral("Switch off the roller channel? Without it the "
                                              "controller sends no roller speed."),
                               windowTitle(), this))
        return;
    env_.channels.SendCommandF(code, 1, choice);
    // The controller's list changes with it: asked again, so a channel
    // switched on is taken from the answer on.
    env_.link.AskChannelList();
}

void frmOnLine::cmdChannels_Click()
{
    // Rows are emptied before the channel list is asked for again.
    grd->setRowCount(0);
    env_.link.AskChannelList();
}

void frmOnLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // When minimised or below the minimum size, the controls keep their last geometry.
    if (isMinimized() || height() < toPixels(kMinHeight) || width() < toPixels(kMinWidth))
        return;
    grd->setGeometry(0, 0, width() - toPixels(350), height() - toPixels(1700));
    // The buttons sit 1500 twips above the bottom, inside the 1700 twip band below the table.
    const int top = height() - toPixels(1500);
    cmdAceptar->setGeometry(width() - toPixels(1300), top, toPixels(1100), toPixels(400));
    cmdChannels->setGeometry(toPixels(200), top, toPixels(1600), toPixels(400));
}

void frmOnLine::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close(), so closeEvent runs leave() and the window is deleted.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    kv::common::LanguageDebugKey(env_.app, this, event->key(), event->modifiers());
    QWidget::keyPressEvent(event);
}

void frmOnLine::closeEvent(QCloseEvent *event)
{
    leave();
    QWidget::closeEvent(event);
}

void frmOnLine::leave()
{
    // Runs once, from closeEvent or the destructor.
    if (left_)
        return;
    left_ = true;
    Timer1->stop();
    kv::common::SaveWindowPos(env_.app, this);
    env_.link.state.windows.frmOnLine_open = false;
    env_.askLink();
}

} // namespace kv::controllerwin
