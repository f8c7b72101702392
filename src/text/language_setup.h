#pragma once
// The languages the game ships and its id-to-key list, as the scene sets the manager up.
#include "text/language_manager.h"

// Ids of the texts reached by number.
inline constexpr int kTextQuitGame = 49;          // confirmation of leaving the game by the back key
inline constexpr int kTextResetStatistics = 50;   // confirmation before the statistics are reset
inline constexpr int kTextSpendCoins = 68;        // confirmation before coins are spent; {0} the price
inline constexpr int kTextNotEnoughCoins = 69;    // there are not enough coins
inline constexpr int kTextWatchVideoForCoins = 70;  // offer of a video for coins; {0} the amount

// English (the default) and Simplified Chinese, and the keys of the ids above.
LanguageSetup ShippedLanguageSetup();
