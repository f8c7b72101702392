#pragma once
// The preference store's keys, spelled once. Only the data façade and the version controller
// spell them; the text helpers that complete `MyString` derive from this struct, so every key
// is also reachable as MyString::KEY.
#include <string_view>

struct MyStringKeys {
  // Settings.
  static constexpr std::string_view SETTING_SOUND_CONTROL = "SETTING_SOUND_CONTROL";
  static constexpr std::string_view SETTING_LOCK_ORIENTATION = "SETTING_LOCK_ORIENTATION";
  static constexpr std::string_view SETTING_ORIENTATION = "SETTING_ORIENTATION";
  static constexpr std::string_view SETTING_TAP_MOVE = "SETTING_TAP_MOVE";
  static constexpr std::string_view SETTING_WINANIMATION = "SETTING_WINANIMATION";
  static constexpr std::string_view SETTING_AUTOHINTS = "SETTING_AUTOHINTS";
  static constexpr std::string_view SETTING_WINNABLE_ONLY = "SETTING_WINNABLE_ONLY";
  static constexpr std::string_view SETTING_NO_WIN_NOTICE = "SETTING_NO_WIN_NOTICE";
  static constexpr std::string_view SETTING_LEFTHANDMODE = "SETTING_LEFTHANDMODE";
  static constexpr std::string_view SETTING_DIFFICULTY = "SETTING_DIFFICULTY";
  static constexpr std::string_view SETTING_CARDS_FRONT = "SETTING_CARDS_FRONT";
  static constexpr std::string_view SETTING_CARDS_BACK = "SETTING_CARDS_BACK";
  static constexpr std::string_view SETTING_BG = "SETTING_BG";

  // Economy.
  static constexpr std::string_view COIN_COUNT = "COIN_COUNT";
  static constexpr std::string_view MAGIC_COUNT = "MAGIC_COUNT";
  static constexpr std::string_view MAGICCOUNT = "MAGIC_COUNT";
  static constexpr std::string_view USED_MAGIC_COUNT = "USED_MAGIC_COUNT";
  static constexpr std::string_view USED_MAGIC_COUNT4DESKTOP = "USED_MAGIC_COUNT4DESKTOP";
  static constexpr std::string_view DESKTOP_MAGIC_SHOW_COUNT = "DESKTOP_MAGIC_SHOW_COUNT";
  static constexpr std::string_view DIEPANEL_SHOW_COUNT_NOT_CLICK_MAGIC = "DIEPANEL_SHOW_COUNT_NOT_CLICK_MAGIC";

  // The saved game.
  static constexpr std::string_view HAVE_DATA = "HAVE_DATA";
  static constexpr std::string_view INITIAL_BRAND = "INITIAL_BRAND";
  static constexpr std::string_view DEAL_NUMBER = "DEAL_NUMBER";
  static constexpr std::string_view CURRENT_STEPS = "CURRENT_STEPS";
  static constexpr std::string_view CURRENT_MOVES = "CURRENT_MOVES";
  static constexpr std::string_view CURRENT_TIME = "CURRENT_TIME";
  static constexpr std::string_view CURRENT_SCORE = "CURRENT_SCORE";
  static constexpr std::string_view UNDO_INFO = "UNDO_INFO";
  static constexpr std::string_view UNDO_COUNT = "UNDO_COUNT";
  static constexpr std::string_view HINT_COUNT = "HINT_COUNT";
  static constexpr std::string_view IS_UNDO = "IS_UNDO";
  static constexpr std::string_view GAMEDATA_DIFFICULT = "GAMEDATA_DIFFICULT";
  // Base of the keys that keep refused saved games: the first one's "UNDO_INFO" is kept under
  // "REFUSED_GAME1_UNDO_INFO".
  static constexpr std::string_view REFUSED_GAME = "REFUSED_GAME";

  // Statistics base names; a record's key is the base followed by its difficulty digit.
  static constexpr std::string_view GAMES_WON = "GAMES_WON";
  static constexpr std::string_view GAMES_LOST = "GAMES_LOST";
  static constexpr std::string_view SHORTEST_WINNGING_TIME = "SHORTEST_WINNGING_TIME";
  static constexpr std::string_view LONGEST_WINNGING_TIME = "LONGEST_WINNGING_TIME";
  static constexpr std::string_view AVERAGE_WINNGING_TIME = "AVERAGE_WINNGING_TIME";
  static constexpr std::string_view FREWETS_WINNING_MOVES = "FREWETS_WINNING_MOVES";
  static constexpr std::string_view MOST_WINNING_MOVES = "MOST_WINNING_MOVES";
  static constexpr std::string_view WINS_WITHOUT_UNDO = "WINS_WITHOUT_UNDO";
  static constexpr std::string_view HIGHTEST_SCORE = "HIGHTEST_SCORE";

  // Launches and play counters.
  static constexpr std::string_view LAUNCH_COUNT = "LAUNCH_COUNT";
  static constexpr std::string_view FIRST_LANCH_TIME = "FIRST_LANCH_TIME";
  static constexpr std::string_view LAUNCH_COUNT_V1_1_3 = "LAUNCH_COUNT_V1_1_3";
  static constexpr std::string_view FIRST_LANCH_TIME_V1_1_3 = "FIRST_LANCH_TIME_V1_1_3";
  static constexpr std::string_view REAL_PLAY_COUNT = "REAL_PLAY_COUNT";
  static constexpr std::string_view REAL_WIN_COUNT = "REAL_WIN_COUNT";
  static constexpr std::string_view REAL_WIN_COUNT_V1_1_3 = "REAL_WIN_COUNT_V1_1_3";
  static constexpr std::string_view VIDEO_NEED_WIN_COUNT = "VIDEO_NEED_WIN_COUNT";
  static constexpr std::string_view VIDEO_WIN_NEXT_COUNT = "VIDEO_WIN_NEXT_COUNT";

  // Flags.
  static constexpr std::string_view CAN_SHOW_FEEDBACK = "CAN_SHOW_FEEDBACK";
  static constexpr std::string_view QX_FL_CLICK = "QX_FL_CLICK";
  static constexpr std::string_view SHOWLOCALITAD = "SHOWLOCALITAD";
  static constexpr std::string_view IS_FIRST_OPEN_WINPANEL = "IS_FIRST_OPEN_WINPANEL";
  static constexpr std::string_view IS_FIRST_SHOW_DESKTOP_MAGIC = "IS_FIRST_SHOW_DESKTOP_MAGIC";

  // Price kinds of the lockable theme items; an item's key is the kind followed by its index.
  static constexpr std::string_view LOCK_BG = "LOCK_BG";
  static constexpr std::string_view LOCK_CARDBACK = "LOCK_CARDBACK";
  static constexpr std::string_view LOCK_CARDFACE = "LOCK_CARDFACE";

  // Keys whose values other parts of the game own.
  static constexpr std::string_view VERSION_ALL = "VERSION_ALL";
  static constexpr std::string_view LOCALADCACHED = "LOCALADCACHED";
};
