// Restarting the player when the settings choose another mixer device.
#include "app/form.h"

namespace tavelo {

void TFormMyTavelo::ApplyMixerChoice() {}

}  // namespace tavelo
