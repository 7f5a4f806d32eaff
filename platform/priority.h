// The process priority classes the run loop asks for: high while it polls the lane
// sensors, normal otherwise. On Linux high is nice -10 and normal is the nice value
// the process started with; a refusal (no permission) is ignored. Never a real-time
// class.
#pragma once

inline constexpr int kHighPriorityClass = 128;
inline constexpr int kNormalPriorityClass = 32;

// Sets the class; true when the system accepted it.
bool SetProcessPriorityClass(int priorityClass);
// The nice value the process started with (read at the first call of this layer).
int StartNiceValue();
