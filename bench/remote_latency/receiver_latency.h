// The receiver half of the remote's latency: the player's window (offscreen) with the remote on,
// its port on a socat pseudo-terminal whose carrier line the bench toggles through the line
// seam with real gaps; from a burst's last change to TrackBar1 moving on "Volume +".
#pragma once

#include <QString>

#include <vector>

// Milliseconds from each burst's last change to the slider's move, one per burst that moved it;
// misses counts the bursts that did not (a gap stamped a millisecond off on a loaded machine).
struct ReceiverLatencies {
  std::vector<double> ms;
  int misses = 0;
};

// Plays bursts until presses of them moved the slider (at most four times as many), in a window on a program folder under folder; needs socat on PATH.
ReceiverLatencies measureReceiverLatency(const QString& folder, int presses);
