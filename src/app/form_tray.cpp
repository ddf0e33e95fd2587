// The tray icon and its menu, dropped files and the web search.
#include "app/form.h"

namespace tavelo {

void TFormMyTavelo::ConnectTray() {}

}  // namespace tavelo
