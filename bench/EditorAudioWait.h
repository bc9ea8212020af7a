// The audio thread's process times while the editor is used (see the .cpp).
#pragma once

// Runs each case for about `seconds` and prints the figures; 0 on success.
int RunEditorAudioWait(int seconds);
