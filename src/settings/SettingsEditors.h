#pragma once

class Console;

// Each asks for one value, writes it after every occurrence of its tag, puts the result in
// place of level.dat and returns; the run ends after either.
void editHealth(Console& console);
void editGameMode(Console& console);
