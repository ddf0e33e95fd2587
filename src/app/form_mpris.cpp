// The desktop's media player interface on the session bus, and the help file.
#include "app/form.h"

namespace tavelo {

void TFormMyTavelo::OpenHelp() {}
void TFormMyTavelo::StartMpris() {}

}  // namespace tavelo
