/*
 * Provides the one exact-tuning choice that every caller in the process shares.
 */
#include "editor/menus/ExactTuningChoice.h"

ExactTuningChoice& ExactTuningChoice::Process()
{
    static ExactTuningChoice choice;
    return choice;
}
