#pragma once
// How many cores this process may run on: the CPU set it was given
// (sched_getaffinity: taskset, a container's cpuset, a batch system), not the
// machine's count, which std::thread::hardware_concurrency() answers. Every
// pool of threads or processes is sized from it, so a program held to one core
// makes its song on one thread. At least 1. Any thread.
int UsableCores();
