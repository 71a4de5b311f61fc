// The version resources of the shipped programs as Windows reads them, and the saver the
// installer carries. The files are the build's own, or those named by CORVELLE_TEST_SAVER and
// CORVELLE_TEST_SETUP (scripts/package --test points them at dist/).
#include "corvelle_version.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sizes the output to the byte count, an upper bound because no UTF-8 sequence yields more UTF-16
// units than it has bytes, then trims it to the count the call reports; a failed conversion (n of
// 0) gives an empty string.
std::wstring widen(const std::string& utf8) {
    std::wstring out(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                                      static_cast<int>(out.size()));
    out.resize(n > 0 ? n : 0);
    return out;
}

// The file under test: the one the variable names, or the build's own.
std::string test_path(const char* variable, const char* built) {
    // An unset variable and one set to the empty string both fall back to the build's own path.
    const char* given = std::getenv(variable);
    return given && *given ? given : built;
}
// A Unix path as Windows names it under Wine (drive Z: is the root).
std::wstring test_file(const char* variable, const char* built) {
    // The path is joined directly after the drive letter, so "/tmp/dist/Corvelle.scr" becomes
    // "Z:/tmp/dist/Corvelle.scr".
    return widen("Z:" + test_path(variable, built));
}

// Filled by read_version: the raw version block, the fixed part copied out of it, and the
// string-table path of its first translation; string() looks into data, so it is only meaningful
// after read_version succeeded.
struct VersionInfo {
    std::vector<char> data;
    VS_FIXEDFILEINFO fixed{};
    // Ends with a backslash so a value name can be appended as it is.
    std::wstring block;  // "\StringFileInfo\<language><code page>\"

    std::wstring string(const wchar_t* name) const {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring path = block + name;
        // A value that cannot be found comes back as the literal "<missing>", so a failed
        // expectation shows that text rather than an empty string.
        if (!VerQueryValueW(data.data(), path.c_str(), &value, &length) || !value) return L"<missing>";
        return std::wstring(static_cast<const wchar_t*>(value), length ? length - 1 : 0);
    }
};

::testing::AssertionResult read_version(const std::wstring& file, VersionInfo& info) {
    DWORD ignored = 0;
    // The size is asked for first because GetFileVersionInfoW needs a buffer at least that large;
    // a size of 0 means the file has no version resource or could not be read, and GetLastError
    // tells which.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return ::testing::AssertionFailure() << "no version resource, error " << GetLastError();
    info.data.assign(size, 0);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data.data()))
        return ::testing::AssertionFailure() << "GetFileVersionInfo failed";
    void* value = nullptr;
    UINT length = 0;
    // The root path "\\" yields the fixed file information; the length check keeps the copy below
    // from reading past a short block.
    if (!VerQueryValueW(info.data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return ::testing::AssertionFailure() << "no fixed file information";
    info.fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    // Translation holds language and code-page WORD pairs; 4 bytes is one full pair, and only the
    // first pair is used.
    if (!VerQueryValueW(info.data.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return ::testing::AssertionFailure() << "no translation";
    const WORD* translation = static_cast<const WORD*>(value);
    wchar_t block[64];
    // Each WORD becomes four lowercase hex digits, giving the eight-digit key the strings are
    // stored under: language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\".
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    info.block = block;
    return ::testing::AssertionSuccess();
}

// Reads in 64 KiB chunks until fread returns 0; a file that cannot be opened gives an empty
// vector, which the installer test rejects.
std::vector<char> file_bytes(const std::wstring& file) {
    std::vector<char> bytes;
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
        char chunk[65536];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        fclose(f);
    }
    return bytes;
}

// Ties the environment variable and built path that locate a program to the OriginalFilename and
// FileDescription its resource must carry.
struct Program {
    const char* variable;
    const char* built;
    const wchar_t* file_name;
    const wchar_t* description;
};
const Program kPrograms[] = {
    {"CORVELLE_TEST_SAVER", CORVELLE_BUILT_SAVER, L"Corvelle.scr", L"Corvelle 3D Screensaver"},
    {"CORVELLE_TEST_SETUP", CORVELLE_BUILT_SETUP, L"setup_corvelle.exe", L"Corvelle 3D Screensaver Setup"},
};

TEST(VersionResource, BothProgramsNameMakerProductVersionAndCopyright) {
    for (const Program& program : kPrograms) {
        const std::wstring file = test_file(program.variable, program.built);
        // Labels every failure inside the loop with the path, so a failure says which of the two
        // programs it came from.
        SCOPED_TRACE(test_path(program.variable, program.built));
        VersionInfo info;
        // ASSERT_TRUE ends the whole test, so an unreadable first program leaves the second one
        // unchecked.
        ASSERT_TRUE(read_version(file, info));
        EXPECT_EQ(info.fixed.dwSignature, 0xFEEF04BDu);
        const DWORD high = MAKELONG(CORVELLE_VERSION_MINOR, CORVELLE_VERSION_MAJOR);
        const DWORD low = MAKELONG(CORVELLE_VERSION_BUILD, CORVELLE_VERSION_PATCH);
        EXPECT_EQ(info.fixed.dwFileVersionMS, high);
        EXPECT_EQ(info.fixed.dwFileVersionLS, low);
        EXPECT_EQ(info.fixed.dwProductVersionMS, high);
        EXPECT_EQ(info.fixed.dwProductVersionLS, low);
        EXPECT_EQ(info.fixed.dwFileType, static_cast<DWORD>(VFT_APP));

        // The strings a file's properties show: the numbers above written out, and the maker's.
        wchar_t numbers[64];
        swprintf(numbers, 64, L"%u.%u.%u.%u", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
        EXPECT_EQ(info.string(L"FileVersion"), numbers);
        EXPECT_EQ(info.string(L"ProductVersion"), numbers);
        EXPECT_EQ(info.string(L"CompanyName"), L"Brindlecote");
        EXPECT_EQ(info.string(L"ProductName"), L"Corvelle 3D Screensaver");
        EXPECT_EQ(info.string(L"LegalCopyright"), L"\u00A9 Brindlecote. All rights reserved.");
        EXPECT_EQ(info.string(L"FileDescription"), program.description);
        EXPECT_EQ(info.string(L"OriginalFilename"), program.file_name);
    }
}

TEST(VersionResource, TheNumbersPeopleReadAreTheResourcesFirstTwo) {
    EXPECT_EQ(std::string(CORVELLE_VERSION),
              std::to_string(CORVELLE_VERSION_MAJOR) + "." + std::to_string(CORVELLE_VERSION_MINOR));
}

// The saver inside the installer (its raw-data resource 144) is byte for byte the saver file.
TEST(VersionResource, TheInstallerCarriesTheSaverFile) {
    const std::wstring setup = test_file("CORVELLE_TEST_SETUP", CORVELLE_BUILT_SETUP);
    const std::vector<char> saver = file_bytes(test_file("CORVELLE_TEST_SAVER", CORVELLE_BUILT_SAVER));
    ASSERT_FALSE(saver.empty());
    // The two flags map the installer only for reading its resources, without running or resolving
    // it.
    HMODULE module = LoadLibraryExW(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(144), L"RT_RCDATA");
    ASSERT_NE(found, nullptr);
    const DWORD size = SizeofResource(module, found);
    // The pointer points into the mapped image and is used only before FreeLibrary releases it.
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, saver.size());
    // The size test is repeated here so std::equal never reads past the resource when the sizes
    // differ; the line above reports the sizes, this one the contents.
    EXPECT_TRUE(size == saver.size() && std::equal(saver.begin(), saver.end(), bytes));
    FreeLibrary(module);
}

}  // namespace
