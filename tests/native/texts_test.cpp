// The saver's and the installer's text tables, and the code-page converter behind them.
#include "codepage.h"
#include "installer_texts.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#if !defined(_WIN32)
#include <iconv.h>
#endif

namespace {

// UTF-8 as the tables store it (code page 1251).
std::string cp1251(const char* utf8) {
    // Gives the bytes the tables hold for a UTF-8 literal in code page 1251. A negative result
    // means the literal had a character outside the page; it records a failure and yields an empty
    // string, so the comparison that follows also fails.
    char out[512];
    const long n = utf8_to_codepage(utf8, out, sizeof out, kCp1251);
    EXPECT_GE(n, 0) << utf8;
    return n < 0 ? std::string() : std::string(out, static_cast<std::size_t>(n));
}

// Switches the global text_block to the requested block only for this fetch and puts it back, so
// later fetches keep their language. The out-of-range numbers used below, such as -2, are expected
// to come back as empty text rather than leave the buffer unset.
std::string saver_text(int block, int number) {
    const int saved = text_block;
    text_block = block;
    char buffer[kMessageSize];
    table_get_text(gTexts, text_block, buffer, sizeof buffer, number);
    text_block = saved;
    return buffer;
}

// Saves and restores text_block around each test, so a test that switches language does not leak
// it into the next one.
class SaverTexts : public ::testing::Test {
protected:
    void SetUp() override {
        init_texts();  // the first call of the process builds; later ones do nothing
        saved_ = text_block;
    }
    void TearDown() override { text_block = saved_; }
    int saved_ = 0;
};

// Both sides are compared after conversion to 1251, so the tables hold code-page bytes, not UTF-8.
// Line breaks are stored as "\n\r", in that order.
TEST_F(SaverTexts, HoldEveryTextInBothLanguagesAsWritten) {
    const struct {
        int number;
        const char* english;
        const char* russian;
    } cases[] = {
        {2, " Corvelle", " Параметры заставки \"Corvelle\""},
        {6, "Observer place", "Место наблюдателя"},
        {10, "Southern", "Южная"},
        {25, "degrees   minutes   seconds", "градусы  минуты секунды"},
        {27, "It is impossible to add the new location!\n\rAt first delete from the list unused cities, then try again.",
         "Нельзя добавить новое местоположение!\n\rСначала удалите из списка неиспользуемые города,\n\rпотом попробуйте снова."},
        {29, "The name: %s already is in the list,\n\r the location will not be added!",
         "Имя: %s уже есть в списке,\n\rместоположение не будет добавлено!"},
        {32, "Сan not create file! the City will not be added!",
         "Невозможно создать файл на диске!\n\r     Город добавлен не будет!"},
        {34, "The Name '%s' is absent in the list!", "Имени '%s' нет в списке!"},
        {39, "Longitude is out of range [0-180°]", "Долгота вне диапазона [0-180°]"},
        {40, "Latitude is out of range [0-90°]", "Широта вне диапазона [0-90°]"},
        {50, "About \"Corvelle\"", "О заставке \"Corvelle\""},
        {55, "Moon", "Луна"},
        {59, "day length", "долгота дня"},
        {65, "In zodiac sign", "В знаке зодиака:"},
        {68, "Aries", "Овен"},
        {74, "Libra", "Весы"},
        {79, "Pisces", "Рыбы"},
        {80, "Phase", "Фаза"},
        {81, "New Moon", "Новолуние"},
        {84, "Last Quarter", "Последняя четверть"},
        {86, "Waxing gibbous", "Растущая луна"},
        {88, "Waning crescent", "Убывающий серп"},
        {90, "Lunar eclipse", "Лунное затмение"},
        {91, "penumbral", "полутеневое"},
        {93, "total", "полное"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(saver_text(kEnglishBlock, c.number), cp1251(c.english));
        EXPECT_EQ(saver_text(kRussianBlock, c.number), cp1251(c.russian));
    }
}

TEST_F(SaverTexts, ListedNumbersHaveTextsAndOthersAreEmpty) {
    const int listed[] = {2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 25, 27, 28, 29, 30,
                          32, 33, 34, 35, 36, 37, 39, 40, 41, 42, 43, 44, 45, 50, 51, 52, 55, 56, 57, 58, 59, 60, 61, 62, 63,
                          64, 65, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
                          84, 85, 86, 87, 88, 90, 91, 92, 93};
    // Indexed by text number, so every listed number must be below kTextsPerBlock.
    bool is_listed[kTextsPerBlock] = {};
    for (int n : listed) is_listed[n] = true;
    // The loop runs two numbers past each end of the block, so a number out of range on either
    // side must read as empty, not fault.
    for (int n = -2; n < kTextsPerBlock + 2; ++n) {
        const bool has = n >= 0 && n < kTextsPerBlock && is_listed[n];
        EXPECT_EQ(!saver_text(kEnglishBlock, n).empty(), has) << n;
        EXPECT_EQ(!saver_text(kRussianBlock, n).empty(), has) << n;
    }
}

TEST_F(SaverTexts, BytesOfTheCodePage) {
    EXPECT_EQ(static_cast<unsigned char>(saver_text(kEnglishBlock, 32)[0]), 209);  // Cyrillic Es
    // The degree signs in texts 39 and 40 must be single 1251 bytes.
    EXPECT_NE(saver_text(kEnglishBlock, 39).find('\xB0'), std::string::npos);
    EXPECT_NE(saver_text(kRussianBlock, 40).find('\xB0'), std::string::npos);
    // "It is impossible to add the new location!" is 41 one-byte characters, so the "\n\r" pair
    // starts at offset 41.
    EXPECT_EQ(saver_text(kEnglishBlock, 27).find("\n\r"), 41u);
    EXPECT_EQ(static_cast<unsigned char>(saver_text(kRussianBlock, 55)[0]), 0xCB);  // Л
}

TEST_F(SaverTexts, TextBlockChoosesTheLanguage) {
    text_block = kRussianBlock;
    char buffer[kCaptionSize];
    EXPECT_EQ(std::string(table_get_text(gTexts, text_block, buffer, sizeof buffer, 55)), cp1251("Луна"));
    // Language 0 gives the English block here, whatever block is current.
    text_block = text_block_for_language(0, text_block);
    EXPECT_EQ(std::string(table_get_text(gTexts, text_block, buffer, sizeof buffer, 55)), "Moon");
}

// The shared buffer must be exactly one byte longer than the longest text, which leaves room for
// its terminator.
TEST_F(SaverTexts, SharedBufferFitsTheLongestTextAndIsClearedOnEveryFetch) {
    std::size_t longest = 0;
    for (int slot = 0; slot < kTextSlots; ++slot)
        if (gTexts.apszText[slot]) longest = std::max(longest, std::strlen(gTexts.apszText[slot]));
    ASSERT_EQ(gTexts.nSharedSize, longest + 1);

    text_block = kRussianBlock;
    char* shared = gTexts.pszShared;
    // The long text 27 is fetched first, so that any of its bytes surviving past the short text 72
    // would show. Every byte after the terminator must be zero, which proves each fetch clears the
    // whole buffer rather than only writing one terminator.
    table_get_text(gTexts, text_block, shared, gTexts.nSharedSize, 27);
    table_get_text(gTexts, text_block, shared, gTexts.nSharedSize, 72);  // "Лев"
    EXPECT_EQ(std::string(shared), cp1251("Лев"));
    for (std::size_t i = std::strlen(shared); i < gTexts.nSharedSize; ++i) ASSERT_EQ(shared[i], 0) << i;
}

TEST_F(SaverTexts, SecondInitChangesNothing) {
    char* before[kTextSlots];
    // The pointer array is copied and compared by address, so a rebuild that put equal texts in
    // new memory would still fail.
    std::memcpy(before, gTexts.apszText, sizeof before);
    const std::size_t size = gTexts.nSharedSize;
    // A false return marks the call that found the table already built.
    EXPECT_FALSE(init_texts());
    EXPECT_EQ(std::memcmp(before, gTexts.apszText, sizeof before), 0);
    EXPECT_EQ(gTexts.nSharedSize, size);
}

TEST_F(SaverTexts, GetTextCutsToTheDestination) {
    text_block = kEnglishBlock;
    char small[6];
    std::memset(small, 'x', sizeof small);
    // Six bytes hold the first five characters of text 15 plus a terminator. The 'x' fill proves
    // the cut is terminated.
    EXPECT_EQ(std::string(table_get_text(gTexts, text_block, small, sizeof small, 15)), "List ");
    char one[1] = {'x'};
    // A one-byte destination gets only the terminator.
    EXPECT_EQ(table_get_text(gTexts, text_block, one, 1, 15)[0], 0);
    // A null destination comes back as null.
    EXPECT_EQ(table_get_text(gTexts, text_block, nullptr, 10, 15), nullptr);
}

TEST(TextTable, SetTextKeepsToItsSlotsAndGrowsTheSharedBuffer) {
    TextTable table = {};
    // A private table with a 10-byte shared buffer, so the global tables are untouched.
    reset_text_table(table, 10, false);
    // Slot 100 or -1, block 50 and a null text are all refused.
    EXPECT_FALSE(table_set_text(table, 100, kEnglishBlock, "x", 2));
    EXPECT_FALSE(table_set_text(table, -1, kEnglishBlock, "x", 2));
    EXPECT_FALSE(table_set_text(table, 5, 50, "x", 2));
    EXPECT_FALSE(table_set_text(table, 5, kEnglishBlock, nullptr, 2));

    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // Slot 99 is accepted. The four bytes with no terminator are stored as "abcd" with one added,
    // and 4 + 1 fits the 10-byte shared buffer, so its size stays 10.
    ASSERT_TRUE(table_set_text(table, 99, kRussianBlock, unterminated, sizeof unterminated));
    EXPECT_STREQ(table_text(table, kRussianBlock, 99), "abcd");
    EXPECT_EQ(table.nSharedSize, 10u);

    const std::string longer(40, 'z');
    ASSERT_TRUE(table_set_text(table, 0, kEnglishBlock, longer.c_str(), longer.size() + 1));
    // A 40-character text plus terminator grows the shared buffer to 41.
    EXPECT_EQ(table.nSharedSize, 41u);
    ASSERT_TRUE(table_set_text(table, 0, kEnglishBlock, "short", 6));  // replaces, never shrinks
    EXPECT_STREQ(table_text(table, kEnglishBlock, 0), "short");
    EXPECT_EQ(table.nSharedSize, 41u);
    // A slot never set reads as an empty string.
    EXPECT_STREQ(table_text(table, kEnglishBlock, 1), "");
    reset_text_table(table, 0, false);
}

// ---------------------------------------------------------------- installer

class InstallerTexts : public ::testing::Test {
protected:
    // saved_ is taken before build_texts, so it records the block left by earlier code;
    // StartInEnglish expects that to be English.
    void SetUp() override {
        saved_ = installer::text_block;
        installer::build_texts();
    }
    void TearDown() override { installer::text_block = saved_; }
    // Leaves installer::text_block on the block it was given; only TearDown puts it back.
    std::string text(int block, int number) {
        installer::text_block = block;
        char buffer[installer::kSharedTextSize];
        return table_get_text(installer::gTexts, installer::text_block, buffer, sizeof buffer, number);
    }
    int saved_ = kEnglishBlock;
};

TEST_F(InstallerTexts, StartInEnglish) {
    EXPECT_EQ(saved_, kEnglishBlock);
    char buffer[64];
    EXPECT_STREQ(table_get_text(installer::gTexts, installer::text_block, buffer, sizeof buffer, 22),
                 "Setup is complete");
}

TEST_F(InstallerTexts, HoldEveryTextAsWritten) {
    const struct {
        int number;
        const char* english;
        const char* russian;
    } cases[] = {
        {1, "Cancel", "Отмена"},
        {5, "version 1.4     FreeWare", "Версия 1.4   Распространяется свободно"},
        {10, "Welcome to Corvelle 3D Setup program.", "Добро пожаловать в программу\n\rустановки Corvelle 3D"},
        {12, "Setup is not complete.\n\rYou really want to exit Setup?",
         "Вы действительно хотите прервать установку программы?"},
        {17, "Can't write file", "Невозможно записать файл"},
        {22, "Setup is complete", "Установка программы завершена"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(text(kEnglishBlock, c.number), cp1251(c.english));
        EXPECT_EQ(text(kRussianBlock, c.number), cp1251(c.russian));
    }
    // Numbers 1 and 5 to 32 must all have text in both languages, while 2 and 33 are empty.
    const int listed[] = {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                          23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    for (int n : listed) {
        EXPECT_FALSE(text(kEnglishBlock, n).empty()) << n;
        EXPECT_FALSE(text(kRussianBlock, n).empty()) << n;
    }
    EXPECT_TRUE(text(kEnglishBlock, 2).empty());
    EXPECT_TRUE(text(kRussianBlock, 33).empty());
}

TEST_F(InstallerTexts, FixedSharedBufferHoldsEveryText) {
    // Unlike the saver's table, the installer's shared buffer has a fixed size, and every built
    // text must fit it with its terminator.
    EXPECT_EQ(installer::gTexts.nSharedSize, installer::kSharedTextSize);
    for (int slot = 0; slot < kTextSlots; ++slot)
        if (const char* t = installer::gTexts.apszText[slot]) {
            EXPECT_LT(std::strlen(t), installer::kSharedTextSize);
        }

    const std::string longer(600, 'q');
    // A 600-character text is accepted into slot 3 but does not grow the buffer. Fetched into the
    // shared buffer, it is cut to kSharedTextSize - 1 characters.
    ASSERT_TRUE(table_set_text(installer::gTexts, 3, kEnglishBlock, longer.c_str(), longer.size() + 1));
    EXPECT_EQ(installer::gTexts.nSharedSize, installer::kSharedTextSize);
    installer::text_block = kEnglishBlock;
    char* shared = installer::gTexts.pszShared;
    table_get_text(installer::gTexts, installer::text_block, shared, installer::kSharedTextSize, 3);
    EXPECT_EQ(std::strlen(shared), installer::kSharedTextSize - 1);

    installer::build_texts();  // every opening of the welcome dialog builds it anew
    // The rebuild drops the text set into slot 3.
    EXPECT_TRUE(text(kEnglishBlock, 3).empty());
}

TEST_F(InstallerTexts, UnwritableFileMessageInRussian) {
    installer::text_block = kRussianBlock;
    // The full shared size leaves room to append the file name after text 17.
    char message[installer::kSharedTextSize];
    table_get_text(installer::gTexts, installer::text_block, message, sizeof message, 17);
    // The message is text 17, a space, then the name.
    std::strcat(message, " town_en");
    EXPECT_EQ(std::string(message), cp1251("Невозможно записать файл town_en"));
}

// ---------------------------------------------------------------- code pages

TEST(CodePage, ConvertsAndRefuses) {
    // byte_of is usable at compile time, and -1 marks a character the page lacks: Я is absent from
    // 1252 and é from 1251.
    static_assert(byte_of(U'Я', kCp1251) == 0xDF && byte_of(U'ё', kCp1251) == 0xB8, "");
    static_assert(byte_of(U'é', kCp1252) == 0xE9 && byte_of(U'€', kCp1252) == 0x80, "");
    static_assert(byte_of(U'Я', kCp1252) == -1 && byte_of(U'é', kCp1251) == -1, "");

    char out[8];
    // Every failure gives -1: an unmappable character, a cut sequence, a byte that cannot start a
    // sequence, or output with no room for the zero.
    EXPECT_EQ(utf8_to_codepage("Łódź", out, sizeof out, kCp1252), -1);  // Ł is not in 1252
    EXPECT_EQ(utf8_to_codepage("S\xC3", out, sizeof out, kCp1252), -1);   // cut sequence
    EXPECT_EQ(utf8_to_codepage("\xFF", out, sizeof out, kCp1252), -1);
    EXPECT_EQ(utf8_to_codepage("12345678", out, sizeof out, kCp1252), -1);  // no room for the zero
    // Seven characters in eight bytes succeed, and the count excludes the terminator.
    EXPECT_EQ(utf8_to_codepage("1234567", out, sizeof out, kCp1252), 7);
    // With no buffer, the result is the length the page needs. "Zürich" is seven UTF-8 bytes but
    // six 1252 bytes, since ü is one byte there.
    EXPECT_EQ(utf8_to_codepage("Zürich", nullptr, 0, kCp1252), 6);
}

#if !defined(_WIN32)
// Our tables against the C library's converters, byte by byte.
TEST(CodePage, MatchesTheSystemConverters) {
    for (const auto page : {kCp1251, kCp1252}) {
        iconv_t cd = iconv_open("UTF-32LE", page == kCp1251 ? "CP1251" : "CP1252");
        // iconv_open reports failure as (iconv_t)-1.
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        // Only the high half of the page is compared; bytes below 0x80 are left out of the check.
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in[1] = {static_cast<char>(b)};
            unsigned char out[4] = {};
            char* pin = in;
            char* pout = reinterpret_cast<char*>(out);
            std::size_t nin = 1, nout = 4;
            const bool ok = iconv(cd, &pin, &nin, &pout, &nout) != static_cast<std::size_t>(-1);
            // Three little-endian bytes are enough, since every code point is below 0x110000. A
            // byte the system refuses is expected to give 0 from code_point_of.
            const char32_t expected = ok ? (out[0] | (out[1] << 8) | (out[2] << 16)) : 0;
            // glibc maps a few bytes the code page leaves undefined to C1 controls; we refuse them.
            if (ok && expected < 0xA0 && expected >= 0x80) continue;
            EXPECT_EQ(code_point_of(static_cast<unsigned char>(b), page), expected) << page << " byte " << b;
        }
        iconv_close(cd);
    }
}
#endif

}  // namespace
