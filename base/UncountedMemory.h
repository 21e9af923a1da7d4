#pragma once
// Allocations that the script memory guard does not charge to the run in
// progress on this thread: what the program keeps for itself while a run is
// under way, such as the log and message lines a stage worker holds back for
// later (written at once, they would have been freed at once, so charging
// them would leave the run's memory account unlike that of the same run made
// in order). Blocks allocated inside must be freed inside or outside any run.
class UncountedMemory {
public:
    UncountedMemory() { ++t_Depth; }
    ~UncountedMemory() { --t_Depth; }
    UncountedMemory(const UncountedMemory&) = delete;
    UncountedMemory& operator=(const UncountedMemory&) = delete;

    static bool Active() { return t_Depth > 0; }

private:
    static inline thread_local int t_Depth = 0;
};
