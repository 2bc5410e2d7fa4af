#pragma once

// The processing passes, started by SFSE's data-loaded message (or the data-loaded hook in ASI mode)
// and by the hook after every data reset.

// One processing pass over every stored file; takes ProcessingLock itself, so no caller may hold it.
void ProcessFilesOnInitOrGameReset();
// The pass after the game's data has loaded, then the warning display.
void OnDefferedInit();
