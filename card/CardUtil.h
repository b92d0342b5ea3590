#pragma once
// The shared conversion helpers the card model uses.
#include "card/UutilPending.h"
