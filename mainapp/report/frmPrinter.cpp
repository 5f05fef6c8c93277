/*
 * Shows the report preview in its own window: the page picture is a label inside a clipping area,
 * moved by the window's scroll bars, the mouse wheel, dragging or Page Up and Down. The menu
 * configures the printer, toggles landscape, prints, saves the picture and changes page. Every
 * change calls Imprimir(true), which makes the window's own test current again, sets up the page,
 * reads the logo once and redraws the picture, and on its first call it runs the window modally.
 * Imprimir(false) prints from the current page to the last one and closes the window.
 */
#include "frmPrinter.h"

#include "ReportPrinter.h"

#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/ImageFile.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/testfiles/TestFiles.h"

#include "chartcontrol/KVView38.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kv::report
{

namespace
{

using kv::common::toPixels;
using kv::common::toTwips;

// Twips: the design position of the page, the bars' small change, the
// smallest window that is laid out, Page Up and Down.
constexpr int kPageLeft = 510, kPageTop = 330, kSmallChange = 1000, kMinSize = 1000;
constexpr int kPageKeyStep = 2000, kPageKeyMinRange = 2500;
constexpr int kBarPixels = 17;

QAction *command(QObject *owner, const char *name, const char *text, int tag)
{
    auto *a = new QAction(QString::fromLatin1(text), owner);
    a->setObjectName(QString::fromLatin1(name));
    kv::common::setTag(a, QString::number(tag));
    return a;
}

} // namespace

frmPrinter::frmPrinter(PrintEnv &env, QWidget *parent)
    : QDialog(parent), env_(env), page_(env.app, env.grid)
{
    // Remembered by serial so the report stays on this test; with no chart it stays 0, meaning
    // nothing to restore.
    if (env_.app.chart)
        test_ = kv::analysis::SerialOfTest(*env_.app.chart, env_.app.chart->TestSelCUR());
    setObjectName(QStringLiteral("frmPrinter"));
    kv::common::TakeFocusWhenShown(this);
    QString title = env_.app.lang_text(28).remove(QChar(u'&'));
    // The "&" menu marker is dropped, and a fixed title stands in when the text is empty.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Vista previa") : title);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The window takes the button colour so that the white page stands out.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    QMenu *mnPrinter = menuBar->addMenu(QStringLiteral("Printer"));
    mnPrinter->setObjectName(QStringLiteral("mnPrinter"));
    mnConfigure = command(this, "mnConfigure", "Configure Printer", 520);
    mnApaisado = command(this, "mnApaisado", "Landscape", 118);
    mnApaisado->setCheckable(true);
    mnPrinter->addAction(mnConfigure);
    mnPrinter->addAction(mnApaisado);
    mnImprimir = command(this, "mnImprimir", "Print", 29);
    mnSavePic = command(this, "mnSavePic", "Save Picture", 243);
    mnPrev = command(this, "mnPrev", "Previous Page", 364);
    mnNext = command(this, "mnNext", "Next Page", 363);
    for (QAction *a : {mnImprimir, mnSavePic, mnPrev, mnNext})
        menuBar->addAction(a);

    // The viewport clips the page; the window's own bars move it.
    pic0 = new QAbstractScrollArea(this);
    pic0->setObjectName(QStringLiteral("pic0"));
    pic0->setFrameShape(QFrame::NoFrame);
    // The area's own bars are off; hscr and vscr move the page instead.
    pic0->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pic0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pic0->setFocusPolicy(Qt::NoFocus);
    // The page shows as a white sheet on the window's colour.
    pic0->viewport()->setPalette(palette);
    pic0->viewport()->setBackgroundRole(QPalette::Window);
    pic1 = new QLabel(pic0->viewport());
    pic1->setObjectName(QStringLiteral("pic1"));
    pic1->setAutoFillBackground(true);
    QPalette white = pic1->palette();
    white.setColor(QPalette::Window, Qt::white);
    pic1->setPalette(white);
    pic1->setCursor(Qt::OpenHandCursor);
    pic1->move(toPixels(kPageLeft), toPixels(kPageTop));
    pic1->installEventFilter(this);
    hscr = new QScrollBar(Qt::Horizontal, this);
    hscr->setObjectName(QStringLiteral("hscr"));
    vscr = new QScrollBar(Qt::Vertical, this);
    vscr->setObjectName(QStringLiteral("vscr"));
    for (QScrollBar *bar : {hscr, vscr}) {
        bar->setSingleStep(kSmallChange);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    // The bars scroll the page with its margins: at their ends it stands as
    // far from the viewport's edge as it does at the start.
    connect(hscr, &QScrollBar::valueChanged, this,
            [this](int v) { pic1->move(toPixels(kPageLeft - v), pic1->y()); });
    connect(vscr, &QScrollBar::valueChanged, this,
            [this](int v) { pic1->move(pic1->x(), toPixels(kPageTop - v)); });
    pic0->viewport()->installEventFilter(this);

    connect(mnApaisado, &QAction::triggered, this, &frmPrinter::mnApaisado_Click);
    connect(mnConfigure, &QAction::triggered, this, &frmPrinter::mnConfigure_Click);
    connect(mnImprimir, &QAction::triggered, this, [this] { Imprimir(false); });
    connect(mnSavePic, &QAction::triggered, this, &frmPrinter::mnSavePic_Click);
    connect(mnNext, &QAction::triggered, this, &frmPrinter::mnNext_Click);
    connect(mnPrev, &QAction::triggered, this, &frmPrinter::mnPrev_Click);

    // Load.
    kv::common::TranslateForm(env_.app, this);
    currentPage_ = 1;
    // Two pages only when the data gets a page of its own; otherwise the page buttons are hidden.
    const bool twoPages = env_.app.cfg.print_data_page > 1;
    mnPrev->setVisible(twoPages);
    mnNext->setVisible(twoPages);
    pageCount_ = twoPages ? 2 : 1;
    mnApaisado->setChecked(env_.app.cfg.print_landscape == 1);
    resize(toPixels(12000), toPixels(9000));
}

bool frmPrinter::showOwnTest()
{
    if (test_ == 0)
        return true;
    // Fails when the test has been unloaded since the window opened.
    if (kv::analysis::MakeCurrentTestOfSerial(*env_.app.chart, test_))
        return true;
    env_.dialogs.warning(QStringLiteral("The test is no longer loaded: nothing was printed."), {},
                         this);
    return false;
}

void frmPrinter::Imprimir(bool preview)
{
    if (!showOwnTest())
        return;
    ReportPrinter &printer = env_.printer;
    if (!printer.SetupPage(preview, this))
        return;
    // Read (and a missing one reported) once per report, not per page shown.
    if (!logo_)
        logo_ = printer.loadLogo(this);
    const QImage &logo = *logo_;
    if (!preview) {
        // Prints the current page through the last: from page 1 both pages, from page 2 only the
        // second.
        printer.printPages(page_, currentPage_, pageCount_, logo, this);
        if (isVisible())
            accept();
        return;
    }
    picture_ = PreviewPicture(page_, printer.pageSize(), currentPage_, logo);
    pic1->setPixmap(QPixmap::fromImage(picture_));
    pic1->resize(picture_.size());
    layoutPage();
    // Only the first preview shows the window and enters its modal loop; later calls just refresh
    // the picture.
    if (!isVisible()) {
        setWindowModality(Qt::ApplicationModal);
        showMaximized();
        exec();
    }
}

void frmPrinter::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    layoutPage();
}

void frmPrinter::layoutPage()
{
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), top);
    const int w = toTwips(width()), h = toTwips(height() - top);
    // Below 1000 twips in either direction, the menu bar is still placed but nothing else is laid
    // out.
    if (w < kMinSize || h < kMinSize)
        return;
    // 400 twips are kept for the vertical bar and 750 for the horizontal bar and the bottom edge.
    const int viewW = w - 400, viewH = h - 750;
    pic0->setGeometry(0, top, toPixels(viewW), toPixels(viewH));
    vscr->setGeometry(toPixels(w - 350), top, kBarPixels, toPixels(viewH));
    hscr->setGeometry(0, top + toPixels(h - 650), toPixels(viewW), kBarPixels);
    // Range = page plus both margins minus the view: 16800 + 660 - 8000 = 9460 twips. The
    // horizontal bar hides when the page fits across.
    vscr->setMaximum(std::max(0, toTwips(pic1->height()) + 2 * kPageTop - viewH));
    hscr->setMaximum(std::max(0, toTwips(pic1->width()) + 2 * kPageLeft - viewW));
    hscr->setVisible(hscr->maximum() > 0);
    vscr->setPageStep(viewH);
    hscr->setPageStep(viewW);
}

bool frmPrinter::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == pic0->viewport() || watched == pic1) && event->type() == QEvent::Wheel) {
        // A notch moves the page by the bars' small change; Shift or a
        // sideways wheel moves it across.
        auto *wheel = static_cast<QWheelEvent *>(event);
        QPoint notches = wheel->angleDelta();
        if (wheel->modifiers() & Qt::ShiftModifier)
            notches = notches.transposed();
        for (auto [bar, delta] : {std::pair{hscr, notches.x()}, {vscr, notches.y()}})
            bar->setValue(bar->value() - delta * kSmallChange / QWheelEvent::DefaultDeltasPerStep);
        return true;
    }
    if (watched == pic1 && (event->type() == QEvent::MouseButtonPress ||
                            event->type() == QEvent::MouseMove)) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint at = m->position().toPoint();
        // The drag moves the label directly and leaves the bars' values unchanged.
        if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
            pressed_ = at;
        else if (event->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton))
            pic1->move(pic1->pos() - (pressed_ - at));
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrinter::keyPressEvent(QKeyEvent *e)
{
    // Page keys act only when there are more than 2500 twips to scroll.
    const bool paging = vscr->maximum() > kPageKeyMinRange;
    switch (e->key()) {
    case Qt::Key_Left:
        if (mnPrev->isVisible())
            mnPrev_Click();
        break;
    case Qt::Key_Right:
        if (mnNext->isVisible())
            mnNext_Click();
        break;
    case Qt::Key_PageUp:
        if (paging)
            vscr->setValue(vscr->value() < kPageKeyStep ? 0 : vscr->value() - kPageKeyStep);
        break;
    case Qt::Key_PageDown:
        // Clamped to maximum - 1: with maximum 9460 and value 8000, 8000 > 7459, so it goes to
        // 9459.
        if (paging)
            vscr->setValue(vscr->value() > vscr->maximum() - kPageKeyStep - 1
                               ? vscr->maximum() - 1
                               : vscr->value() + kPageKeyStep);
        break;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        break;
    }
    // Every key except Escape also reaches the language debug handler.
    kv::common::LanguageDebugKey(env_.app, this, e->key(), e->modifiers());
}

void frmPrinter::mnApaisado_Click()
{
    std::int16_t &landscape = env_.app.cfg.print_landscape;
    // The orientation itself is applied by SetupPage during the redraw.
    landscape = landscape ? 0 : 1;
    mnApaisado->setChecked(landscape == 1);
    Imprimir(true);
}

void frmPrinter::mnConfigure_Click()
{
    if (env_.printer.PrinterSetup(this))
        Imprimir(true);
}

void frmPrinter::mnNext_Click()
{
    if (currentPage_ < pageCount_) {
        ++currentPage_;
        Imprimir(true);
    }
}

void frmPrinter::mnPrev_Click()
{
    if (currentPage_ >= 2) {
        --currentPage_;
        Imprimir(true);
    }
}

void frmPrinter::mnSavePic_Click()
{
    // Saves the last preview picture drawn, that is, the page now shown.
    kv::common::SaveImageAs(env_.app, env_.dialogs, this, picture_,
                            kv::testfiles::dialogFilter(env_.app.lang_text(244)));
}

} // namespace kv::report
