// Other programs' top-level windows on X11, found by the class part of WM_CLASS.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

namespace tavelo {

using X11Window = std::uint32_t;  // 0: none

// A window whose WM_CLASS class is className, searched from the root down through the window
// manager's frames; 0 when there is none or no X11.
X11Window findWindowByClass(const QString& className);

// Maps a hidden window; one already shown stays as it is.
void showWindow(X11Window window);

// Moves and sizes a client window (its frame's top-left at area's top-left) and maps it.
void placeWindow(X11Window window, const QRect& area);

}  // namespace tavelo
