// The print preview window: the report's page at its real size, scrolled
// or dragged; its menus page through the report, turn it to landscape,
// choose the printer, print and save the page as a picture.
#pragma once

#include "ReportPage.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <optional>

class QAbstractScrollArea;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollBar;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common

namespace kv::report
{

class ReportPrinter;

struct PrintEnv
{
    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    ReportPrinter &printer;
    ReportGrid grid;
};

class frmPrinter : public QDialog
{
    Q_OBJECT
public:
    frmPrinter(PrintEnv &env, QWidget *parent = nullptr);

    // Preview: composes the current page and shows the window (modal) when
    // it is not shown. Print: prints from the current page on and closes.
    void Imprimir(bool preview);

    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    // The page picture as composed.
    const QImage &pagePicture() const { return picture_; }

    QMenuBar *menuBar = nullptr;
    QAction *mnConfigure = nullptr, *mnApaisado = nullptr, *mnImprimir = nullptr,
            *mnSavePic = nullptr, *mnPrev = nullptr, *mnNext = nullptr;
    QAbstractScrollArea *pic0 = nullptr;
    QLabel *pic1 = nullptr;
    QScrollBar *hscr = nullptr, *vscr = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The test the window opened on is the current one again; false (the
    // operator told) once it is no longer loaded.
    bool showOwnTest();
    void layoutPage();
    void mnApaisado_Click();
    void mnConfigure_Click();
    void mnNext_Click();
    void mnPrev_Click();
    void mnSavePic_Click();

    PrintEnv &env_;
    std::uint64_t test_ = 0; // the test shown, by identity
    ReportPage page_;
    QImage picture_;
    std::optional<QImage> logo_;
    int currentPage_ = 1, pageCount_ = 1;
    QPoint pressed_;
};

} // namespace kv::report
