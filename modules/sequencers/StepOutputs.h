// How the step modules show their step machine: the gate each machine event
// pulses, the LED of the current step and the step numbers of their menus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SlotDisplay.h"

// "1" .. "16": the texts of the step count and divider menus (the first
// count entries of a menu of count steps).
inline const char* const kStepNumberTexts[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                               "9", "10", "11", "12", "13", "14", "15", "16"};

// One machine event (a StepMachine::Event bit) and the gate output it pulses.
struct StepEventGate {
    unsigned event;
    int gate;
};

// Sets the gates of the events that happened in a tick to 1.
template <std::size_t N>
void PulseStepEvents(unsigned events, const StepEventGate (&map)[N], std::vector<double>& gates)
{
    for (const StepEventGate& e : map)
        if (events & e.event)
            gates[static_cast<std::size_t>(e.gate)] = 1.0;
}

// Of `steps` LEDs from display control firstLed, only the current step's is shown.
inline void ShowCurrentStep(SlotDisplay& display, int firstLed, int steps, std::int32_t current)
{
    for (int i = 0; i < steps; ++i)
        display.SetHidden(firstLed + i, i != current);
}
