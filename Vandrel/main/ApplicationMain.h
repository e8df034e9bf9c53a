#pragma once

// The entry of the window application's module: what `vandrel` runs when the
// arguments name no headless sub-command. Returns the process's exit status.
extern "C" __attribute__((visibility("default"))) int vandrelApplicationMain(int argc, char **argv);

// Its name, for the program that loads the module.
inline constexpr char vandrelApplicationEntry[] = "vandrelApplicationMain";
