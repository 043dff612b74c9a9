#pragma once
// The run-wide values (one per process, kept across scene loads) back at their starting values,
// as a launch finds them. The app calls it when it makes a world, never on a scene load.

#include <memory>

void reset_run_wide_values();

// Everything a world keeps in class-wide fields: the run-wide values, the singletons' pointers
// and the live coins. A second world in the same process (a replay watched between two runs)
// starts from them as a launch finds them, and the first gets its own back untouched, so its next
// run is the run it would have been.
class SetAsideRunWideValues {
public:
    // Takes them out, leaving them as a launch finds them.
    SetAsideRunWideValues();
    // Puts them back, whatever the other world left.
    ~SetAsideRunWideValues();
    SetAsideRunWideValues(const SetAsideRunWideValues&) = delete;
    SetAsideRunWideValues& operator=(const SetAsideRunWideValues&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
