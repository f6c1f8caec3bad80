#pragma once

// The program's entry; it always ends through the run-time exit.
[[noreturn]] void doorMain(int argc, char** argv);
