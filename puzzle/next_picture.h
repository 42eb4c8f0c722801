// Another picture at will: N asks for three seconds whether the player means
// it ("Press N again for the next picture" shows meanwhile), and a second N
// within them turns the tray to the next picture as Enter does after a
// solution. The puzzle left unsolved sets no record.
#pragma once

// Three seconds of ticks in which a second N turns the tray.
constexpr int kNextPictureAskTicks = 750;

// Once per tick, in the input step: counts the question down and takes N,
// one press at a time. Under gameMutex.
void processNextPictureKey();
