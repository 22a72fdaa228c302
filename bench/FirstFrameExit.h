#pragma once

class QWidget;

// Ends the process as soon as `window` has painted its first frame, so that a process timer (hyperfine,
// /usr/bin/time) measures launch to first frame. Call it once the program has built its window.
void exitAfterFirstFrame(QWidget* window);
