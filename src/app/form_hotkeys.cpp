// System-wide hot keys, the keyboard repeat rate and the window commands.
#include "app/form.h"

namespace tavelo {

void TFormMyTavelo::RegisterHotKeys() {}
void TFormMyTavelo::SetRemoteKeys(bool) {}
void TFormMyTavelo::RestoreKeyboardRepeat() {}
void TFormMyTavelo::ReleaseHotKeys() {}

}  // namespace tavelo
