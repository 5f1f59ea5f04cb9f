#pragma once

class Console;

// Lists the slots and collects slot, name and count in cycles until the user is done, then
// writes every edit at once. Any refused answer ends the run with level.dat untouched.
void runInventoryEditor(Console& console);
