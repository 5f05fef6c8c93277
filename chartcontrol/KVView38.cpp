/*
 * Implements the chart control's widget side. Construction wires the model, the screen and print
 * scales and the cursor together, and routes the model's redraw, rescale and allocation-failure
 * calls back into the widget. Most setters store a value in the cursor properties, in a member
 * plus the matching screen-scale field, or in the model, then call redraw, which marks the chart
 * for a full redraw and schedules a paint. Removing a test starts a timer that gives freed heap
 * back once idle, held off while a recording runs. Errors go to the host's presenter when one is
 * set, else to a modal warning box, posted to the event loop when raised during a paint or an
 * allocation.
 */
#include "KVView38.h"

#include "SimulationSnapshot.h"

#include "platform/HeapPolicy.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::chart
{

namespace
{

Colour fromQColor(const QColor &c)
{
    // Packs the colour as 0x00BBGGRR, red in the low byte, e.g. pure blue becomes 0xFF0000.
    return static_cast<Colour>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace

KVView38::KVView38(QWidget *parent)
    : QWidget(parent), link_(std::make_unique<ChartLink>()), model_(std::make_unique<ChartModel>())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both scales read tests through this widget's ChartSources side; the cursor is made after
    // screen_, the scale it works over.
    screen_ = std::make_unique<ChartScale>(static_cast<ChartSources &>(*this));
    print_ = std::make_unique<ChartScale>(static_cast<ChartSources &>(*this));
    cursor_ = std::make_unique<ChartCursor>(*screen_, props_, static_cast<CursorHost &>(*this));
    // The model calls back for a redraw, a rescale or a failed allocation; the last only posts its
    // box to the event loop.
    model_->setHooks({[this] { redraw(); }, [this] { ScaleAdjust(); },
                      [this] {
                          // Allocation fails inside the sample path: the box
                          // waits until that is over.
                          QTimer::singleShot(0, this, [this] {
                              present(QString(), QStringLiteral("Memory error"));
                          });
                      }});
    // The colours and font taken here are the fallbacks LoadProperties uses.
    backColor_ = fromQColor(palette().color(QPalette::Window));
    foreColor_ = fromQColor(palette().color(QPalette::WindowText));
    ambientFont_ = font();
    setXname(QStringLiteral("RPM"));
    print_->caption = QStringLiteral("s");
    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName(QStringLiteral("pollTimer"));
    // Polls every 20 ms once prepareScale starts it.
    pollTimer_->setInterval(20);
    connect(pollTimer_, &QTimer::timeout, this, &KVView38::onPollTick);
    giveBackTimer_ = new QTimer(this);
    giveBackTimer_->setObjectName(QStringLiteral("giveBackTimer"));
    giveBackTimer_->setSingleShot(true);
    giveBackTimer_->setInterval(kGiveBackMs);
    connect(giveBackTimer_, &QTimer::timeout, this, &KVView38::giveBack);
    // Gives the chart a scale before any test is loaded.
    ScaleAdjust();
}

KVView38::~KVView38()
{
    // The playback thread reads the control's state: it stops first. Then
    // the link closes, the tests and scales go, and the parameter store
    // goes last (it writes its file).
    link_->Playback().StopPlayback();
    link_->Link().CloseLink();
    cursor_.reset();
    model_.reset();
    screen_.reset();
    print_.reset();
    link_.reset();
    simulation_.reset();
}

DrawSettings KVView38::drawSettings() const
{
    DrawSettings s;
    s.AutoScale = autoScale_;
    s.filterSpeed = model_->filterSpeed();
    s.GroupChannelColors = groupChannelColors_;
    s.GlitchFilter = model_->GlitchFilter();
    s.TestSelCUR = props_.TestSelCUR;
    s.CharSet = charSet_;
    return s;
}

ChartFont KVView38::controlFont() const
{
    const QFont f = font();
    ChartFont c;
    c.face = f.family();
    // A font sized in points is converted at 96 dots per inch: 9 pt gives lround(9 * 96 / 72) = 12
    // pixels.
    c.height =
        f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(std::lround(f.pointSizeF() * 96 / 72));
    c.weight = f.weight();
    return c;
}

void KVView38::redraw()
{
    // Only marks the chart picture stale; update() folds repeated calls into one later paint.
    fullPending_ = true;
    update();
}

void KVView38::RemoveTest(std::int16_t test)
{
    model_->RemoveTest(test);
    // Restarted on every removal, so the give-back waits kGiveBackMs after the last one.
    giveBackTimer_->start();
}

void KVView38::giveBack()
{
    // Giving back takes the GUI thread a while: no recording waits for it.
    if (props_.running != 0) {
        // Owed rather than dropped: setRunning restarts the timer when the recording ends.
        giveBackOwed_ = true;
        return;
    }
    kv::platform::GiveBackFreedMemory();
}

void KVView38::setRunning(std::int16_t v)
{
    props_.running = v;
    // exchange reads and clears the debt at once, so an owed give-back restarts the timer only
    // once; a non-zero value keeps it owed.
    if (v == 0 && std::exchange(giveBackOwed_, false))
        giveBackTimer_->start();
}

void KVView38::setErrorPresenter(std::function<void(const QString &)> presenter)
{
    presentError_ = std::move(presenter);
}

void KVView38::setTestChooser(std::function<void(std::int16_t test)> chooser)
{
    chooseTest_ = std::move(chooser);
}

void KVView38::setCursorFollower(std::function<void()> follower)
{
    followCursor_ = std::move(follower);
}

std::optional<float> KVView38::CursorValue(int key)
{
    // Empty when the cursor test is not loaded or channelAt gives no channel for the key.
    const ChartTest *test = model_->loadedTest(props_.TestSelCUR);
    const ChannelRecord *c = test ? test->channelAt(test->FindChannel(key)) : nullptr;
    return c ? CursorRowValue(*test, *c, props_.curPos) : std::nullopt;
}

bool KVView38::chooseTest(std::int16_t test)
{
    // False tells the caller no chooser is set, so the control picks the test itself.
    if (!chooseTest_)
        return false;
    chooseTest_(test);
    return true;
}

void KVView38::ShowControlError(const QString &text)
{
    present(QStringLiteral("KVVIEW38.OCX"), text);
}

void KVView38::present(const QString &caption, const QString &text)
{
    // A host presenter gets only the text; the caption is used by the box alone.
    if (presentError_) {
        presentError_(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.exec();
}

void KVView38::reportDrawingFailure(const QString &text)
{
    // Never a modal box inside the paint handler: logged now, shown after.
    qWarning("KVView38: %s", qPrintable(text));
    // The text is captured by value, because the box runs after this call returns.
    QTimer::singleShot(0, this, [this, text] { ShowControlError(text); });
}

void KVView38::setXname(const QString &v)
{
    xname_ = v;
    // Only the screen scale's caption follows the x name; the print scale keeps its own.
    screen_->caption = v;
}

QVariant KVView38::Test(std::int32_t item)
{
    // The averages come from the test's own samples, drawn or not.
    if (item == TD_AverageHP || item == TD_AverageTQ) {
        // Both averages are computed over the screen scale's averaging window and written into the
        // resolved test's header, so model_->Test reads fresh values.
        ChartTest &test = model_->ResolveTest();
        const PowerAverage a = AveragePower(test, screen_->averageWindow());
        test.header.AverageHP = a.hp;
        test.header.AverageTQ = a.tq;
    }
    return model_->Test(item);
}

void KVView38::setAvRPMini(float v)
{
    // Each averaging bound is kept here for its getter and on the screen scale.
    avRPMini_ = screen_->avRPMini = v;
    redraw();
}

void KVView38::setAvRPMend(float v)
{
    avRPMend_ = screen_->avRPMend = v;
    redraw();
}

void KVView38::setEnableAverageHP(std::int16_t v)
{
    enableAverageHP_ = screen_->EnableAverageHP = v;
    redraw();
}

void KVView38::setAvTimeIni(float v)
{
    avTimeIni_ = screen_->avTimeIni = v;
    redraw();
}

void KVView38::setAvTimeEnd(float v)
{
    avTimeEnd_ = screen_->avTimeEnd = v;
    redraw();
}

void KVView38::setZoom(float v)
{
    ApplyZoom(props_, *screen_, v);
    redraw();
}

void KVView38::setScroll(float v)
{
    // Negatives and NaN become 0; larger values pass unchecked.
    props_.scroll = v < 0 || std::isnan(v) ? 0 : v;
    redraw();
}

void KVView38::setScrollY(float v)
{
    props_.ScrollY = v < 0 || std::isnan(v) ? 0 : v;
    redraw();
}

std::int16_t KVView38::clampedTestIndex(std::int16_t v) const
{
    // Clamps to 0 to testcount - 1. With no tests the upper clamp gives -1 for any v, e.g. 3
    // becomes -1.
    if (v < 0)
        v = 0;
    if (v > model_->testcount() - 1)
        v = static_cast<std::int16_t>(model_->testcount() - 1);
    return v;
}

void KVView38::setTestSelCUR(std::int16_t v)
{
    props_.TestSelCUR = clampedTestIndex(v);
    redraw();
}

void KVView38::setTestSelCUR2(std::int16_t v)
{
    v = clampedTestIndex(v);
    const ChartTest *t = model_->loadedTest(v);
    // The second test is kept only when loaded and visible; otherwise -1 marks none.
    props_.TestSelCUR2 = t && t->header.visible ? v : -1;
    redraw();
}

void KVView38::setOffsetY(float v)
{
    // Clamps to 0.1 to 1. Written as !(v > 0.1f), so NaN also becomes 0.1. No redraw follows.
    if (!(v > 0.1f))
        v = 0.1f;
    else if (v >= 1.0f)
        v = 1.0f;
    offsetY_ = screen_->offsetY = print_->offsetY = v;
}

void KVView38::setMode(std::int16_t v)
{
    screen_->mode = v;
    redraw();
}

void KVView38::setSimulationTime(std::int32_t v)
{
    // The playback thread reads a copy of the simulation test, made before
    // it starts and kept while it runs.
    if (v > 0 && !link_->Playback().Playing()) {
        link_->SetSimulationSource(nullptr);
        simulation_ = std::make_unique<SimulationSnapshot>(model_->simulationTest());
        link_->SetSimulationSource(simulation_.get());
    }
    link_->setSimulationTime(v);
}

void KVView38::setCommandRoute(std::function<void(std::int16_t key, float value)> route)
{
    if (!route) {
        link_->Playback().SetRoute({});
        return;
    }
    // The playback thread hands each command to this thread.
    link_->Playback().SetRoute([this, route = std::move(route)](int key, float value) {
        QMetaObject::invokeMethod(
            this, [route, key, value] { route(std::int16_t(key), value); }, Qt::QueuedConnection);
    });
}

void KVView38::setGroupChannelColors(std::int16_t v)
{
    groupChannelColors_ = v;
    redraw();
}

void KVView38::setBlockScroll(std::int16_t v)
{
    props_.BlockScroll = v;
    if (v != 0)
        ApplyZoom(props_, *screen_, 0);
    redraw();
}

void KVView38::setSelCh(std::int16_t v)
{
    ChartTest &live = model_->liveTest();
    const int n = live.channelCount();
    // Wraps around: any negative value selects the last channel and any value from n up selects
    // channel 0, e.g. with 5 channels 7 gives 0.
    if (n == 0)
        return; // no channel to select
    if (v < 0)
        v = static_cast<std::int16_t>(n - 1);
    else if (v >= n)
        v = 0;
    live.selectedChannel = v;
    // Then goes through setSelKey, which selects the same key in every loaded test and rescales.
    setSelKey(static_cast<std::int16_t>(itemI(*live.channelAt(v), chkey)));
}

std::int16_t KVView38::SelKey() const
{
    const ChartTest &live = model_->liveTest();
    const ChannelRecord *c = live.channelAt(live.selectedChannel);
    return c ? static_cast<std::int16_t>(itemI(*c, chkey)) : 0;
}

void KVView38::setSelKey(std::int16_t v)
{
    ChartTest &live = model_->liveTest();
    // Tests lacking the key keep their selected channel.
    if (const int i = live.FindChannel(v); i >= 0)
        live.selectedChannel = static_cast<std::int16_t>(i);
    for (int t = 0; t < model_->testcount(); ++t) {
        ChartTest &test = *model_->loadedTest(t);
        if (const int i = test.FindChannel(v); i >= 0) {
            test.selectedChannel = static_cast<std::int16_t>(i);
            test.setCurrentChannel(i);
        }
    }
    ScaleAdjust();
}

float KVView38::escalaX() const
{
    // The simulation test reads the print scale; any other selection reads the screen scale.
    return (model_->testsel() == TEST_SIMULATION ? print_ : screen_)->axisX.factor;
}

std::int16_t KVView38::ox() const
{
    const int v = (model_->testsel() == TEST_SIMULATION ? print_ : screen_)->ox;
    // Clamped into the 16-bit range, e.g. 40000 returns 32767.
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

void KVView38::setHideNegative(std::int16_t v)
{
    screen_->HideNegative = v != 0 ? 1 : 0;
    redraw();
}

void KVView38::ScaleAdjust()
{
    screen_->AdjustScale();
}

float KVView38::ScaleInfo(std::int16_t item)
{
    ChartTest &live = model_->liveTest();
    // Items from item_maxrpm2 to item_time name scale ranges; any other is a channel index whose
    // top value is returned, 0 when there is none.
    if (item <= item_time && item >= item_maxrpm2)
        return scaleRange(live, static_cast<ITEMTYPE>(item));
    const ChannelRecord *c = live.channelAt(item);
    return c ? itemF(*c, chmax) : 0;
}

void KVView38::setScaleInfo(std::int16_t item, float v)
{
    ChartTest &live = model_->liveTest();
    if (item <= item_time && item >= item_maxrpm2)
        scaleRange(live, static_cast<ITEMTYPE>(item)) = v;
    else if (ChannelRecord *c = live.channelAt(item))
        setItem(*c, chmax, v);
    else
        return;
    // Reached only after a change, so an unknown item leaves the model unmodified.
    model_->setModified(true);
}

std::int16_t KVView38::RecycleBin(const QString &FileName)
{
    // The name list holds at most 261 characters; a longer name cut short
    // would name another file or its folder, so it is refused.
    constexpr qsizetype kMaxName = 261;
    // Over 261 characters returns 0 without touching the file; otherwise 1 when the move to the
    // trash succeeds.
    if (FileName.size() > kMaxName)
        return 0;
    return QFile::moveToTrash(FileName) ? 1 : 0;
}

namespace
{

const QString kVersionKey = QStringLiteral("Version");
const QString kBackColorKey = QStringLiteral("BackColor");
const QString kForeColorKey = QStringLiteral("ForeColor");
const QString kFontKey = QStringLiteral("Font");

Colour readColour(const QMap<QString, QString> &bag, const QString &key, Colour fallback)
{
    bool ok = false;
    const uint v = bag.value(key).toUInt(&ok);
    // A missing or non-numeric entry, or one above 0xFFFFFF, takes the fallback.
    return ok && v <= 0xFFFFFF ? v : fallback;
}

} // namespace

void KVView38::SaveProperties(QMap<QString, QString> &bag) const
{
    // Colours are stored as decimal text of their packed value.
    bag.insert(kVersionKey, QStringLiteral("1.0"));
    bag.insert(kBackColorKey, QString::number(backColor_));
    bag.insert(kForeColorKey, QString::number(foreColor_));
    bag.insert(kFontKey, font().toString());
}

void KVView38::LoadProperties(const QMap<QString, QString> &bag)
{
    const QPalette ambient = QApplication::palette(this);
    setBackColor(readColour(bag, kBackColorKey, fromQColor(ambient.color(QPalette::Window))));
    setForeColor(readColour(bag, kForeColorKey, fromQColor(ambient.color(QPalette::WindowText))));
    QFont f = ambientFont_;
    // A missing or unreadable font entry leaves the font captured at construction.
    if (!bag.contains(kFontKey) || !f.fromString(bag.value(kFontKey)))
        f = ambientFont_;
    setFont(f);
}

void KVView38::setBackColor(Colour v)
{
    // Bits above the 24 colour bits are dropped, e.g. 0x01FF0000 stores 0xFF0000.
    backColor_ = v & 0xFFFFFF;
    redraw();
}

} // namespace kv::chart
