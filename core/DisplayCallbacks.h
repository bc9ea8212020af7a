// Display callbacks shared by the module types and the master section: plain
// value in, text out (the buffer holds at least IParameter::kDisplayTextLength bytes).
#pragma once

void DisplayPitchHz(double x, char* text);
void DisplayDecibels(double x, char* text);
void DisplayOctaves(double x, char* text);
void DisplayMixRatio(double x, char* text);
void DisplayDryWet(double x, char* text);
void DisplayPercentOf128(double x, char* text);
void DisplayDegrees(double x, char* text);
void DisplayTimes12(double x, char* text);
