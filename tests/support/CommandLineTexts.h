/*
 * Keeps the expected output of the two options in whole string constants, so a test can compare it
 * with one equality check and a changed space or line break counts as a difference. The text is
 * typed by hand and shares nothing with the program under test, so a change to the help wording
 * has to be made here too. Only the version number comes from outside, through ZORV_VERSION, and a
 * build that leaves that macro out stops at the #error. Both constants are inline, so several test
 * sources of one program can include the header and still share one definition.
 */
#pragma once

#include <string>

#include "GameNames.h"

#ifndef ZORV_VERSION
#error "the tests' build must pass the project version as ZORV_VERSION"
#endif

// What --help and --version print, written out here apart from the tool's code, so that every
// byte of them is checked. The build passes the project's version to the tests, as it makes the
// tool's version header from it.
inline const std::string kUsage =
    "Usage: zorv-inventory-editor [--help | --version | --names]\n"
    "\n"
    "Shows and edits a saved world of the game ZORV in the current folder. Run it\n"
    "without arguments in a copy of the world's folder (level.dat, and the world's\n"
    "database db beside it, where the player of every world since about 2014 is)\n"
    "and answer its questions: it shows a summary of the world, then sets the\n"
    "player's health, switches the game mode, or changes inventory slots.\n"
    "\n"
    "Files, in the current folder (the staged world of a linked level.dat goes\n"
    "next to the world it links to):\n"
    "  level.dat        the world; a finished edit replaces it in one step\n"
    "  level.dat.copy   made at every start: the world as loaded, your way back\n"
    "                   (cp level.dat.copy level.dat)\n"
    "  level.dat.copy.1, level.dat.copy.2, ...\n"
    "                   earlier worlds, each kept by a start that found one in\n"
    "                   level.dat.copy; never removed\n"
    "  levelhealth.dat, level.dat.gametypechanger, level.dat.countfinder,\n"
    "  level.dat.USETHISONEMAN, level.dat.backup, level.dat.replacing\n"
    "                   an edit's working files, removed by the time it ends\n"
    "  player.copy, player.copy.1, ...\n"
    "                   a player of the world's database as found before an edit,\n"
    "                   and earlier ones; never removed\n"
    "  db/NNNNNN.log    the edited player, written as the database writes a change\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n"
    "      --names      list the block and item names you can type, with their\n"
    "                   ids and the game's identifiers of today, and exit\n"
    "\n"
    "Exit status: 0 after an edit, 1 when the world is unchanged because of the\n"
    "answers or the world, 2 when a file or the world's database failed, there\n"
    "is no level.dat, or this output could not be written.\n"
    "\n"
    "The manual: man zorv-inventory-editor\n";

// ZORV_VERSION has to expand to a quoted string literal, since the compiler joins it to its
// neighbours: "1.2" gives "zorv-inventory-editor 1.2\n".
inline const std::string kVersion = "zorv-inventory-editor " ZORV_VERSION "\n";
