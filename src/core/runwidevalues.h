#pragma once
// The run-wide values (one per process, kept across scene loads) back at their starting values,
// as a launch finds them. The app calls it when it makes a world, never on a scene load.

void reset_run_wide_values();
