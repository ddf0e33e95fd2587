// A wait that keeps the window's events running.
#pragma once

namespace tavelo {

// Processes pending events, sleeping 10 ms between rounds, until ms have passed; 0 returns at once.
void DelayMs(int ms);

}  // namespace tavelo
