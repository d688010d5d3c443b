// The program's spine: start-up, the title screen, the main menu and its dispatch, the global Esc
// trap and the end of the program.
#pragma once

namespace tlx::shell {

struct Tlx;

// Runs the whole program: start-up, then the main menu until F1 (or the installation screen, or a
// fatal error) ends it by throwing platform::ProgramEnd.
[[noreturn]] void RunProgram(Tlx& t);

void ShowTitleScreen(Tlx& t);
void ShowMainMenu(Tlx& t);
// Arms F1..F10, shows the main menu, waits for a key and runs the chosen routine once.
void MainMenuOnce(Tlx& t);
// F1: the title screen with "Program Terminated"; ends the program.
[[noreturn]] void EndOfProgram(Tlx& t);

// Runs the routine of a main-menu choice code (1, 3, 5, 6, 7, 8, 9, 10, 11), as the dispatch does
// after the menu key: the screen is cleared first, the parameters saved after where the choice
// asks for it.
void MainDispatch(Tlx& t);

}  // namespace tlx::shell
