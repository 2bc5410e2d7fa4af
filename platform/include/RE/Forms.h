#pragma once

// The game's record classes the plugin edits or points to, by family. Each record class carries its
// form-type number (FORMTYPE); its members are declared at the game's offsets.
#include "RE/Forms/Actors.h"
#include "RE/Forms/Items.h"
#include "RE/Forms/Leveled.h"
#include "RE/Forms/Magic.h"
#include "RE/Forms/Records.h"
#include "RE/Forms/Weapon.h"
