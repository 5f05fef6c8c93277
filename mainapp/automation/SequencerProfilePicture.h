// The profile tab's drawing: five connected segments for the speed and five
// for the throttle, with a progress dot on each that the engine moves.
#pragma once

#include "SequencerProfile.h"

#include <QLineF>
#include <QWidget>

#include <array>

namespace kv::automation
{

class SequencerProfilePicture : public QWidget
{
public:
    explicit SequencerProfilePicture(const SeqProfile &profile);

    // Segments in pixels for the widget's size.
    std::array<QLineF, 5> linea() const;
    std::array<QLineF, 5> linea2() const;
    // Puts both dots at `fraction` of phase `fase`'s segments.
    void placeDots(int fase, double fraction);
    void hideDots();
    bool dotsVisible() const { return dots_; }
    QPointF circulo() const { return circulo_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const SeqProfile &profile_;
    bool dots_ = false;
    QPointF circulo_, circulo2_;
};

} // namespace kv::automation
