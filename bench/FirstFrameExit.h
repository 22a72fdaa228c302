#pragma once

class QWidget;

// Ends the process as soon as `window` has painted its first frame, so that a process timer (hyperfine,
// /usr/bin/time) measures launch to first frame.
void exitAfterFirstFrame(QWidget* window);
