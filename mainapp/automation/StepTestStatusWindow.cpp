/*
 * Turns a StepTestStatus into what the sequencer status window shows. SetUpStepTestStatus gives
 * the window its step-test caption and stops keys from closing it, then both it and
 * ShowStepTestStatus write the target text and place the stability marker.
 */
#include "StepTestStatusWindow.h"

#include "frmSequencerStatus.h"

#include <QLabel>

namespace kv::automation
{

SeqStepPicture StepPictureOf(const StepTestStatus &status)
{
    SeqStepPicture picture;
    picture.visible = true;
    // The picture's x grows to the right, its y upwards.
    picture.x = 2.0 * double(status.speed_error);
    // Negated so a positive load error moves the marker down; with the factor 2, errors of ±0.5
    // reach ±1, so a load error of 0.25 gives y = -0.5.
    picture.y = -2.0 * double(status.load_error);
    picture.stable = status.step_stable;
    return picture;
}

void SetUpStepTestStatus(frmSequencerStatus &window, const StepTestStatus &status)
{
    window.setWindowTitle(QStringLiteral("Step Test Status"));
    window.setKeysClose(false);
    ShowStepTestStatus(window, status);
}

void ShowStepTestStatus(frmSequencerStatus &window, const StepTestStatus &status)
{
    const QString text = QStringLiteral("Step: %1 RPM").arg(status.step_target);
    // Only a changed target text is passed on, so repeated calls for the same step leave the label
    // alone.
    if (window.lblSequencer->text() != text)
        window.setStatus(text);
    window.showStepPicture(StepPictureOf(status));
}

} // namespace kv::automation
