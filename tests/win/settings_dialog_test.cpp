// Texts on the real configuration dialog (resource 2003), the city list from the settings
// and the default city of the C library's time zone, and our code pages against Windows'.
#include "config_dialog_ids.h"
#include "config_dialog_internal.h"
#include "text_table_win32.h"
#include "typed_input.h"
#include "wide_text_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Handles nothing itself: it returns nonzero only for WM_INITDIALOG, which lets the system set the
// default focus, and zero for every other message so the dialog manager's own handling applies.
// The tests then set and read the controls' texts directly.
INT_PTR CALLBACK quiet_dialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Turns a UTF-8 expectation into the code page 1251 bytes that window_text and box_text give back,
// so the two compare byte for byte. A negative result from utf8_to_codepage is recorded as a
// failure naming the input. The 256-byte buffer bounds how long an expected text may be.
std::string cp1251(const char* utf8) {
    char out[256];
    EXPECT_GE(utf8_to_codepage(utf8, out, sizeof out, kCp1251), 0) << utf8;
    return out;
}

// Read back wide, as the system shows it, and put into code page 1251 for comparing.
std::string in_cp1251(const wchar_t* text) {
    // Starts empty, so a conversion that writes nothing still returns an empty string.
    char out[512] = "";
    // A length of -1 converts through the wide text's terminating zero, so out comes back
    // terminated. Characters code page 1251 lacks get the system's default character.
    WideCharToMultiByte(1251, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

// GetWindowTextW copies at most 511 characters plus the zero, so a longer text would be cut short
// before the comparison.
std::string window_text(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return in_cp1251(text);
}

// Builds the real dialog from the test executable's resources before each test. Tests change the
// global text_block, and TearDown puts it back.
class ConfigDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // text_block is saved after init_texts, so TearDown restores the block that init_texts
        // leaves and undoes any language switch a test makes.
        init_texts();
        saved_ = text_block;
        // GetModuleHandleW(nullptr) points at the running executable, so the template must be
        // linked into the test binary. The dialog is modeless and has no owner.
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIG), nullptr,
                                     quiet_dialog, 0);
        // A failed assert here ends the test, but TearDown still runs, which is why it checks
        // dialog_ for null.
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        text_block = saved_;
        if (dialog_) DestroyWindow(dialog_);
    }
    std::string item(int id) { return window_text(GetDlgItem(dialog_, id)); }
    // The latitude caption has no id of its own. The loop walks the children in z-order and
    // returns the first whose id reads as -1, or as 0xFFFF, the form -1 takes when it is stored in
    // 16 bits. It relies on that caption being the first such child and returns null when there is
    // none.
    HWND latitude_label() {
        for (HWND c = GetWindow(dialog_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetDlgCtrlID(c) == -1 || GetDlgCtrlID(c) == 0xFFFF) return c;
        return nullptr;
    }
    HWND dialog_ = nullptr;
    int saved_ = 0;
};

// Each row names a control id, the window class it must have and its English text from the
// template. An empty text means the text is not checked, as for the edits and combo boxes.
TEST_F(ConfigDialog, TemplateHasEveryControl) {
    const struct {
        int id;
        const char* window_class;
        const char* text;
    } controls[] = {
        {IDC_SHOW_STARS, "Button", "Show stars"},         {IDC_SHOW_TEXT, "Button", "Show text information"},
        {IDC_LANGUAGE_LABEL, "Static", "Language"},       {IDC_LANGUAGE, "ComboBox", ""},
        {IDC_CITY_LABEL, "Static", "List of the Cities"}, {IDC_CITY_LIST, "ComboBox", ""},
        {IDC_PLACE_GROUP, "Button", "Observer place"},    {IDC_DMS_LABEL, "Static", "degrees   minutes   seconds"},
        {IDC_LAT_DEGREES, "Edit", ""},                    {IDC_LAT_MINUTES, "Edit", ""},
        {IDC_LAT_SECONDS, "Edit", ""},                    {IDC_LAT_HEMISPHERE, "Button", "Northern"},
        {IDC_LON_LABEL, "Static", "Longitude"},           {IDC_LON_DEGREES, "Edit", ""},
        {IDC_LON_MINUTES, "Edit", ""},                    {IDC_LON_SECONDS, "Edit", ""},
        {IDC_LON_HEMISPHERE, "Button", "Southern"},       {IDC_ADD_PLACE, "Button", "Add place in the list"},
        {IDC_DELETE_PLACE, "Button", "Delete place from the list"}, {IDC_ABOUT, "Button", "About"},
        {IDOK, "Button", "OK"},
    };
    // SCOPED_TRACE tags every failure with the id. ASSERT_NE stops at the first missing control,
    // because the later calls would otherwise work on a null window.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(dialog_, c.id);
        ASSERT_NE(control, nullptr);
        char window_class[32] = "";
        // The class name is compared exactly, case included, against the predefined class names.
        GetClassNameA(control, window_class, sizeof window_class);
        EXPECT_STREQ(window_class, c.window_class);
        if (c.text[0]) {
            EXPECT_EQ(window_text(control), c.text);
        }
    }
    // The latitude caption is checked here rather than in the table, since it can only be found by
    // latitude_label.
    EXPECT_EQ(window_text(latitude_label()), "Latitude");
    // Before apply_dialog_texts runs, the caption is the template's own, without the leading space
    // that the English block's title carries in the next test.
    EXPECT_EQ(window_text(dialog_), "Corvelle");
    // The low two style bits select the combo box kind, CBS_SIMPLE being 1 and CBS_DROPDOWNLIST 3.
    // Masking with 3 isolates them, so the other style bits do not disturb the comparison.
    const LONG city_style = GetWindowLongA(GetDlgItem(dialog_, IDC_CITY_LIST), GWL_STYLE);
    EXPECT_EQ(city_style & 3, CBS_SIMPLE);
    // With CBS_SORT the box orders names itself, which is why the CityLists tests find entries by
    // their text and not by their index in the list.
    EXPECT_TRUE(city_style & CBS_SORT);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog_, IDC_LANGUAGE), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
}

// Each row sets a language block and the two hemisphere flags, then lists the expected texts in
// UTF-8. The rows show that the latitude button follows the north flag (Northern or Southern) and
// the longitude button follows the east flag (Eastern or Western).
TEST_F(ConfigDialog, TextsFollowTheLanguageAndTheHemispheres) {
    const struct {
        int block;
        bool north, east;
        const char* title;  // UTF-8
        const char* stars;
        const char* latitude_label;
        const char* north_button;
        const char* east_button;
        const char* about;
    } cases[] = {
        {kEnglishBlock, true, true, " Corvelle", "Show stars", "Latitude", "Northern", "Eastern", "About"},
        {kEnglishBlock, false, false, " Corvelle", "Show stars", "Latitude", "Southern", "Western", "About"},
        {kRussianBlock, false, false, " Параметры заставки \"Corvelle\"", "Показывать звезды", "Широта", "Южная",
         "Западная", "О программе"},
        {kRussianBlock, false, true, " Параметры заставки \"Corvelle\"", "Показывать звезды", "Широта", "Южная",
         "Восточная", "О программе"},
        {kEnglishBlock, true, false, " Corvelle", "Show stars", "Latitude", "Northern", "Western", "About"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        text_block = c.block;
        apply_dialog_texts(dialog_, c.north, c.east);
        // Both sides are in code page 1251. The English rows are plain ASCII, so the conversion
        // leaves them as they are.
        EXPECT_EQ(window_text(dialog_), cp1251(c.title));
        EXPECT_EQ(item(IDC_SHOW_STARS), cp1251(c.stars));
        EXPECT_EQ(window_text(latitude_label()), cp1251(c.latitude_label));
        EXPECT_EQ(item(IDC_LAT_HEMISPHERE), cp1251(c.north_button));
        EXPECT_EQ(item(IDC_LON_HEMISPHERE), cp1251(c.east_button));
        EXPECT_EQ(item(IDC_ABOUT), cp1251(c.about));
        EXPECT_EQ(item(IDOK), "OK");  // never localized
    }
}

TEST_F(ConfigDialog, RussianAndBackLeavesEveryTextInEnglish) {
    const int ids[] = {IDC_SHOW_STARS,   IDC_SHOW_TEXT,   IDC_PLACE_GROUP, IDC_LON_LABEL, IDC_LAT_HEMISPHERE,
                       IDC_LON_HEMISPHERE, IDC_CITY_LABEL, IDC_ADD_PLACE,  IDC_DELETE_PLACE, IDC_DMS_LABEL,
                       IDC_LANGUAGE_LABEL, IDC_ABOUT,      IDOK};
    // Each number is paired with the id at the same index and is looked up in the Russian block
    // through table_text. The last entry, for IDOK, is never read, because the loop below stops
    // before it.
    const int numbers[] = {4, 5, 6, 8, 9, 11, 15, 16, 17, 25, 13, 52, -1};
    text_block = kEnglishBlock;
    // The same arguments are used on all three calls, so only the language changes between the
    // readings.
    apply_dialog_texts(dialog_, 10, 10);
    std::string english[std::size(ids)];
    for (std::size_t i = 0; i < std::size(ids); ++i) english[i] = item(ids[i]);

    text_block = kRussianBlock;
    apply_dialog_texts(dialog_, 10, 10);
    // The loop stops one short of the end to leave out IDOK, whose text the previous test shows
    // stays "OK" in both languages.
    for (std::size_t i = 0; i + 1 < std::size(ids); ++i) {
        // This comparison holds only if the table's Russian entries are stored as code page 1251
        // bytes, the form that item returns.
        EXPECT_EQ(item(ids[i]), table_text(gTexts, kRussianBlock, numbers[i])) << ids[i];
        // Requiring the text to differ from the English reading catches a control that
        // apply_dialog_texts left untouched.
        EXPECT_NE(item(ids[i]), english[i]) << ids[i];
    }
    text_block = kEnglishBlock;
    apply_dialog_texts(dialog_, 10, 10);
    // Every control, OK included, must read exactly as it did before the switch, so no Russian
    // text may be left behind.
    for (std::size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(item(ids[i]), english[i]) << ids[i];
    // Ties the first reading to a known text, so the round trip cannot pass when both readings are
    // wrong in the same way.
    EXPECT_EQ(english[0], "Show stars");
}

// ---------------------------------------------------------------- city list

class CityLists : public ConfigDialog {
protected:
    // The dialog is created first, then the whole settings tree is removed, so each test starts
    // with no stored paths or city choices.
    void SetUp() override {
        ConfigDialog::SetUp();
        RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
        // An empty value removes TZ from the C library's environment, and _tzset then reloads the
        // zone, so later tests see the system's zone again.
        _putenv("TZ=");
        _tzset();
        ConfigDialog::TearDown();
    }
    // owned_ is declared before list_, and members are initialized in declaration order, so list_
    // binds to an object that already exists.
    std::unique_ptr<CityList> owned_ = std::make_unique<CityList>();
    CityList& list_ = *owned_;
    static void set_path(Setting name, const std::string& path) {
        // The key is ensured first because the settings store refuses writes while the key is
        // missing. The length given is the path's size without its zero.
        ASSERT_TRUE(ensure_settings_key());
        ASSERT_TRUE(write_setting_string(name, path.c_str(), path.size()));
    }
    // The city box filled from the list, as the dialog fills it.
    HWND fill_box() {
        HWND box = GetDlgItem(dialog_, IDC_CITY_LIST);
        // The box is emptied first, because the tests refill it once per case.
        SendMessageA(box, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < list_.table.nCities; ++i)
            SendMessageW(box, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(widen(list_.table.asName[i].c_str(), city_code_page(text_block)).c_str()));
        return box;
    }
    static std::string box_text(HWND box, int position) {
        wchar_t text[128] = L"";
        // Reads the entry at the given position into 128 wide characters, then converts it to code
        // page 1251 for comparing with cp1251 results.
        SendMessageW(box, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text));
        return in_cp1251(text);
    }
};

TEST_F(CityLists, LoadsTheFileOfTheLanguageFromTheSettings) {
    // CORVELLE_RESOURCES comes from the build and names the folder holding the city files.
    const std::string folder = std::string(CORVELLE_RESOURCES) + "/";
    // places00 holds the English city file and places01 the Russian one, as the two loads below
    // show.
    set_path(Setting::kPlaces00, folder + "town_en");
    set_path(Setting::kPlaces01, folder + "town_ru");
    const std::int32_t five = 5;
    ASSERT_TRUE(write_setting(Setting::kCityCurrentEn, &five, sizeof five));
    // The Russian choice is written straight to the registry as a two-byte value. Because it is
    // the wrong size, loading must ignore it and report iCurrentRu as -1.
    const short half = 7;
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote\\Corvelle\\Setting", "CityCurrent_ru",
                              REG_BINARY, &half, sizeof half),
              ERROR_SUCCESS);  // malformed

    text_block = kEnglishBlock;
    EXPECT_EQ(load_city_list(list_), kCityOk);
    // 1293 and 624 are the entry counts of the two city files in the resource folder.
    EXPECT_EQ(list_.table.nCities, 1293);
    EXPECT_EQ(list_.iCurrentEn, 5);
    EXPECT_EQ(list_.iCurrentRu, -1);
    text_block = kRussianBlock;
    EXPECT_EQ(load_city_list(list_), kCityOk);
    EXPECT_EQ(list_.table.nCities, 624);
}

TEST_F(CityLists, NoPathOrAnOverlongOneGivesAnEmptyList) {
    text_block = kEnglishBlock;
    EXPECT_EQ(load_city_list(list_), kCityEmptyPath);  // and the key now exists
    EXPECT_EQ(list_.table.nCities, 0);
    EXPECT_EQ(list_.iCurrentEn, -1);
    // "C:\" plus kSettingPathSize characters is longer than a path read allows. Loading therefore
    // reports an empty path and does not try to open the file.
    set_path(Setting::kPlaces00, "C:\\" + std::string(kSettingPathSize, 'x'));
    EXPECT_EQ(load_city_list(list_), kCityEmptyPath);
    // A well-formed path to a file that does not exist is reported separately, as kCityNoFile, and
    // leaves the list empty.
    set_path(Setting::kPlaces00, "C:\\no\\such\\town_en");
    EXPECT_EQ(load_city_list(list_), kCityNoFile);
    EXPECT_EQ(list_.table.nCities, 0);
}

TEST_F(CityLists, DefaultCityOfTheStandardZone) {
    const std::string folder = std::string(CORVELLE_RESOURCES) + "/";
    set_path(Setting::kPlaces00, folder + "town_en");
    set_path(Setting::kPlaces01, folder + "town_ru");
    const struct {
        const char* tz;  // the C library's form: a three-letter name, hours west of UTC
        int block;
        const char* city;  // UTF-8, "" for none
    } cases[] = {
        {"TZ=EET-2EEST", kEnglishBlock, "Athens"},   {"TZ=EET-2EEST", kRussianBlock, "Киев"},
        {"TZ=AZO1", kEnglishBlock, ""},              {"TZ=MST7", kRussianBlock, ""},
        {"TZ=MST7", kEnglishBlock, "Williston"},     {"TZ=IST-5:30", kEnglishBlock, "Novosibirsk"},
        {"TZ=NZT-12", kRussianBlock, "Оклэнд"},    {"TZ=HST10", kEnglishBlock, "Honolulu"},
    };
    // The list and the box both depend on the language block, so each case reloads and refills
    // them before looking up its zone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + (c.block == kEnglishBlock ? " en" : " ru"));
        text_block = c.block;
        ASSERT_EQ(load_city_list(list_), kCityOk);
        HWND box = fill_box();
        // TZ is set after the box has been filled, so only default_city_position sees the case's
        // zone.
        _putenv(c.tz);
        const int position = default_city_position(box);
        // The MST7 rows show that the lists differ by language: Williston is found in the English
        // list, while the Russian list has no city for that zone.
        if (c.city[0] == 0) {
            EXPECT_EQ(position, -1);
        } else {
            ASSERT_GE(position, 0);
            // The entry is checked by its text, because the sorted box does not keep the list's
            // order.
            EXPECT_EQ(box_text(box, position), cp1251(c.city));
        }
    }
}

// ---------------------------------------------------------------- code pages

TEST(CodePageOnWindows, NamesOnlyWhereTheListsCodePageHoldsThem) {
    // narrow converts a wide name into a code page and refuses names that the page cannot hold. In
    // each row, bytes is null when narrow must refuse.
    const struct {
        const wchar_t* name;
        CodePage page;
        const char* bytes;  // UTF-8 of what is stored, null when refused
    } cases[] = {
        {L"Zürich", kCp1252, "Zürich"}, {L"Zürich", kCp1251, nullptr},
        {L"Москва", kCp1251, "Москва"}, {L"Москва", kCp1252, nullptr},
        {L"Āpia", kCp1252, nullptr},  // no best fit to "Apia": another name than typed
        {L"São Paulo", kCp1252, "São Paulo"}, {L"", kCp1251, ""},
    };
    for (const auto& c : cases) {
        // Starting from a known value shows that a refused conversion leaves the output as it was.
        std::string out = "untouched";
        const bool held = narrow(c.name, c.page, out);
        EXPECT_EQ(held, c.bytes != nullptr) << c.page;
        if (c.bytes == nullptr) {
            EXPECT_EQ(out, "untouched");
            continue;
        }
        char expected[64];
        ASSERT_GE(utf8_to_codepage(c.bytes, expected, sizeof expected, c.page), 0);
        EXPECT_EQ(out, expected);
        // Widening the stored bytes must give back exactly the typed name, so nothing was replaced
        // by a near match.
        EXPECT_EQ(widen(out.c_str(), c.page), c.name);
    }
}

// The dialog's own conversion of typed text against the system's, for every character
// alone and for a few mixed names.
TEST(CodePageOnWindows, TypedTextConvertsAsTheSystemDoes) {
    // Every basic-plane code unit from 1 to 0xFFFF, surrogate halves included, is tried alone in
    // both code pages. Zero is skipped because it would end the string. ASSERT stops at the first
    // mismatch rather than reporting thousands of them.
    for (const auto page : {kCp1251, kCp1252}) {
        for (unsigned c = 1; c <= 0xFFFF; ++c) {
            const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
            std::string system = "untouched", ours = "untouched";
            const bool held = narrow(text, page, system);
            // The flag and the output must both match narrow, including "untouched" when both
            // refuse.
            ASSERT_EQ(typed_text_in_code_page(text, page, ours), held) << page << " U+" << std::hex << c;
            ASSERT_EQ(ours, system) << page << " U+" << std::hex << c;
        }
        // The last name holds a character outside the basic plane, which a Windows wchar_t string
        // carries as a surrogate pair.
        for (const wchar_t* name : {L"Zürich", L"Москва", L"São Paulo \u20AC", L"Āpia", L"a\U0001F319"}) {
            std::string system = "untouched", ours = "untouched";
            EXPECT_EQ(typed_text_in_code_page(name, page, ours), narrow(name, page, system)) << page;
            EXPECT_EQ(ours, system) << page;
        }
    }
}

// Checks every byte from 0x80 to 0xFF against the system's decoding. With MB_ERR_INVALID_CHARS,
// the system fails on bytes the page leaves undefined. Bytes it maps to a C1 control (U+0080 to
// U+009F) are also counted as undefined, and code_point_of must return 0 for both kinds.
TEST(CodePageOnWindows, OurTablesMatchTheSystemConversion) {
    for (const auto page : {kCp1251, kCp1252}) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char in = static_cast<char>(b);
            wchar_t out[2] = {};
            const int n = MultiByteToWideChar(static_cast<UINT>(page), MB_ERR_INVALID_CHARS, &in, 1, out, 2);
            const char32_t ours = code_point_of(static_cast<unsigned char>(b), page);
            if (n != 1 || (out[0] >= 0x80 && out[0] < 0xA0)) {
                EXPECT_EQ(ours, 0u) << page << " byte " << b;  // undefined in the code page
            } else {
                EXPECT_EQ(ours, static_cast<char32_t>(out[0])) << page << " byte " << b;
            }
        }
    }
}

}  // namespace
