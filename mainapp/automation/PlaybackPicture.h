// The playback tab's picture `picSimulation`: the chart control draws the
// loaded playback file (its simulation test) into it, and the green cursor
// `picSimul` marks the playback's elapsed time over the drawing.
#pragma once

#include <QImage>
#include <QWidget>

namespace kv::chart
{
class KVView38;
}

namespace kv::automation
{

class PlaybackPicture : public QWidget
{
public:
    explicit PlaybackPicture(kv::chart::KVView38 *chart);

    // The simulation test changed: draw it again.
    void redraw();
    // The cursor at `seconds` after the playback's start, shown.
    void placeCursor(double seconds);
    void hideCursor();

    QWidget *picSimul;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    kv::chart::KVView38 *chart_;
    QImage drawing_;
    // The chart's horizontal scale and origin of the last drawing.
    float escalaX_ = 0;
    int ox_ = 0;
    double cursorSeconds_ = 0;
};

} // namespace kv::automation
