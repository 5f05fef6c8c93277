/*
 * Shows the selected test's histogram as a pixmap in a label, in a tool window that stays on top
 * and is deleted on close. Each show or activation marks the tool window open, selects the current
 * test, recomputes the histogram range from the chart's bins and redraws. A resize only redraws
 * with the range last computed. Closing clears the tool window flag again.
 */
#include "frmHisto.h"

#include "ToolEnv.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/common/App.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace kv::postrun
{

namespace
{

using kv::common::toPixels;

// Twips: the picture's margins; below this height resizing leaves it.
constexpr int kMarginX = 500, kMarginY = 700, kLeft = 120, kTop = 120, kMinHeight = 1000;

// Wraps the chart's HistoV as a bin lookup; the chart is captured by reference, so the lookup must
// not outlive it.
HistoBins chartBins(kv::chart::KVView38 &chart)
{
    return [&chart](int bin) { return chart.HistoV(static_cast<std::int16_t>(bin)); };
}

} // namespace

frmHisto::frmHisto(ToolEnv &env, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), env_(env)
{
    setObjectName(QStringLiteral("frmHisto"));
    kv::common::TakeFocusWhenShown(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Histogram"));
    kv::common::setTag(this, QStringLiteral("37"));
    pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("pic"));
    pic->setAutoFillBackground(true);
    QPalette palette = pic->palette();
    // The picture's background takes the palette's highlighted-text colour, with black text on it.
    palette.setColor(QPalette::Window, palette.color(QPalette::HighlightedText));
    palette.setColor(QPalette::WindowText, Qt::black);
    pic->setPalette(palette);
    pic->move(toPixels(kLeft), toPixels(kTop));
    kv::common::TranslateForm(env_.app, this);
    resize(toPixels(9000), toPixels(6000));
    kv::common::PlaceOnFirstShow(this);
}

bool frmHisto::event(QEvent *e)
{
    // Activating the window refreshes it, so returning to it after changing the selection shows
    // the newly selected test.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void frmHisto::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Form_Activate();
}

void frmHisto::Form_Activate()
{
    env_.tool_window_open = true;
    showCurrentTest();
}

void frmHisto::showCurrentTest()
{
    if (env_.app.chart) {
        kv::analysis::SelectCurrentTest(*env_.app.chart);
        // Without a chart the previous range_ is kept.
        range_ = HistoRangeOf(chartBins(*env_.app.chart), env_.app.chart->Histo());
    }
    // Passed null so the base handler is skipped and only the resize of the picture and the redraw
    // run.
    resizeEvent(nullptr);
}

void frmHisto::resizeEvent(QResizeEvent *e)
{
    if (e)
        QWidget::resizeEvent(e);
    // Below 1000 twips the picture is neither resized nor redrawn and keeps its last pixmap; the
    // picture is 700 twips shorter than the window.
    if (kv::common::toTwips(height()) < kMinHeight)
        return;
    pic->resize(width() - toPixels(kMarginX), height() - toPixels(kMarginY));
    actualizar();
}

void frmHisto::actualizar()
{
    // The pixmap is filled with the background first, so with no chart or no current test
    // (SelectCurrentTest below 0) a blank picture is shown.
    QPixmap picture(pic->size());
    picture.fill(pic->palette().color(QPalette::Window));
    kv::chart::KVView38 *chart = env_.app.chart;
    if (chart && kv::analysis::SelectCurrentTest(*chart) >= 0) {
        QPainter painter(&picture);
        painter.setFont(font());
        DrawHisto(painter, picture.size(), range_, chartBins(*chart), chart->Histo(),
                  env_.app.lang_text(139));
    }
    pic->setPixmap(picture);
}

void frmHisto::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmHisto::closeEvent(QCloseEvent *e)
{
    // The flag set by each activation is cleared only here.
    env_.tool_window_open = false;
    QWidget::closeEvent(e);
}

} // namespace kv::postrun
