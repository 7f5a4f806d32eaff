// "&Online" of the main window: checks for the high-resolution counter, detects the
// track interface, shows the found or not-found dialog (detecting again while the
// operator asks for a retry), then the race window, and closes the PCI card after it.
#pragma once

class QWidget;

// Runs "&Online" with its dialogs as children of parent. A second call while one is
// running returns at once.
void RunOnline(QWidget* parent);
