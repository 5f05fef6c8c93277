// The sequencer status window in its step-test form: the caption "Step Test
// Status", the current target and the stability picture; keys do not close it.
#pragma once

#include "StepTest.h"

namespace kv::automation
{

class frmSequencerStatus;
struct SeqStepPicture;

// The marker of the picture for the step test's stability errors: centred
// on target, at the picture's edges at errors of +-0.5.
SeqStepPicture StepPictureOf(const StepTestStatus &status);

void SetUpStepTestStatus(frmSequencerStatus &window, const StepTestStatus &status);
// The current target and the picture.
void ShowStepTestStatus(frmSequencerStatus &window, const StepTestStatus &status);

} // namespace kv::automation
