// The saver's interface texts: their numbers, the table and the language shown.
#pragma once

#include "text_table.h"

#include <cstddef>
#include <cstdint>

// The saver's text numbers (the wording of each is in texts.cpp).
enum SaverText : int {
    kTextDialogTitle = 2,
    kTextShowStars = 4,
    kTextShowText = 5,
    kTextObserverPlace = 6,
    kTextLatitude = 7,
    kTextLongitude = 8,
    kTextNorthern = 9,
    kTextSouthern = 10,
    kTextEastern = 11,
    kTextWestern = 12,
    kTextLanguage = 13,
    kTextCityList = 15,
    kTextAddPlace = 16,
    kTextDeletePlace = 17,
    kTextName = 18,
    kTextDmsUnits = 25,
    kTextListFull = 27,
    kTextAddCaption = 28,
    kTextNameInList = 29,  // carries the name (%s)
    kTextAddIntro = 30,
    kTextCannotCreateFile = 32,
    kTextNoCitySelected = 33,
    kTextNameAbsent = 34,  // carries the name (%s)
    kTextDeleteCaption = 35,
    kTextDeleteQuestion = 36,
    kTextNoCityFile = 37,
    kTextLongitudeRange = 39,
    kTextLatitudeRange = 40,
    kTextNameNotStorable = 41,  // carries the name (%s)
    kTextListDamaged = 42,
    kTextRewriteDamagedList = 43,
    kTextCannotWriteList = 44,
    kTextSettingsNotSaved = 45,
    kTextAboutTitle = 50,
    kTextRights = 51,
    kTextAbout = 52,
    kTextMoon = 55,
    kTextSun = 56,
    kTextRise = 57,
    kTextSet = 58,
    kTextDayLength = 59,
    kTextHeight = 60,
    kTextAzimuth = 61,
    kTextLunarDay = 62,
    kTextYourCoordinates = 63,
    kTextSetUpPlace = 64,
    kTextInZodiacSign = 65,
    kTextFirstSign = 68,  // Aries; sign k (0..11, as the almanac counts) is kTextFirstSign + k
    kTextPhase = 80,
    kTextFirstPhase = 81,  // New Moon; MoonPhase p is kTextFirstPhase + p
    kTextLunarEclipse = 90,
    kTextFirstEclipseKind = 91,  // penumbral; LunarEclipseKind k (1..3) is kTextFirstEclipseKind + k - 1
};

// The saver's table. text_block is 0 (Russian) until a language has been read.
extern int text_block;
extern TextTable gTexts;

// Builds the saver's table once per process: true the first time, false afterwards.
bool init_texts();

// text_block for a stored "Language": 0 gives 100, 1 gives 0, anything else keeps current.
int text_block_for_language(std::int32_t language, int current);

// Buffer sizes callers use: captions and message texts.
constexpr std::size_t kCaptionSize = 50;
constexpr std::size_t kMessageSize = 300;
