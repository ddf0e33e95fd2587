// The IR remote's receiver box, the power state it switches and the sleep timer.
#include "app/form.h"

namespace tavelo {

void TFormMyTavelo::ApplyRemoteSettings() {}
void TFormMyTavelo::FillRemoteGrid() {}
void TFormMyTavelo::SetPowerState(bool) {}
void TFormMyTavelo::ConnectRemote() {}

}  // namespace tavelo
