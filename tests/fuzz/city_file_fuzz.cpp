// A city file from arbitrary bytes: loading must stay within the table and keep only
// sound records; adding and deleting must either refuse or leave a file that loads cleanly.
#include "fuzz_target.h"

#include "city_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table is static and reused across inputs, so the check at the loop below catches names
    // left over from a longer earlier input in slots past nCities.
    static CityTable table;
    const CityFileResult loaded = parse_city_bytes(data, size, table);
    if (table.nCities < 0 || table.nCities > kCityCapacity) __builtin_trap();
    for (int i = 0; i < table.nCities; ++i) {
        if (!(std::fabs(table.afLatitude[i]) <= 90.0f && std::fabs(table.afLongitude[i]) <= 180.0f)) __builtin_trap();
        // A name must be shorter than kCityNameLimit and hold no zero byte, which would make
        // strlen differ from size.
        if (table.asName[i].size() >= kCityNameLimit || std::strlen(table.asName[i].c_str()) != table.asName[i].size())
            __builtin_trap();
    }
    for (int i = table.nCities; i < kCityCapacity; ++i)
        if (!table.asName[i].empty()) __builtin_trap();

    const std::vector<unsigned char> original(data, data + size);
    for (CodePage page : {kCp1251, kCp1252}) {
        std::vector<unsigned char> bytes = original;
        // After a successful delete, the reparse below refills table, so the second code page
        // deletes the edited file's first city.
        const std::string name = table.nCities > 0 ? table.asName[0] : "Nowhere";
        const CityFileResult deleted = city_bytes_without_place(bytes, name.c_str(), page);
        // A refused edit must leave the bytes untouched.
        if (deleted != kCityOk && bytes != original) __builtin_trap();
        if (deleted == kCityOk && loaded != kCityOk) __builtin_trap();  // only clean files change
        if (deleted == kCityOk && parse_city_bytes(bytes.data(), bytes.size(), table) != kCityOk) __builtin_trap();
    }
    std::vector<unsigned char> bytes = original;
    // Adding uses a fixed name and in-range coordinates, so only the file's own state decides
    // refusal.
    const CityFileResult added = city_bytes_with_place(bytes, "Fuzz", 1.5, -2.5);
    if (added != kCityOk && bytes != original) __builtin_trap();
    if (added == kCityOk && parse_city_bytes(bytes.data(), bytes.size(), table) != kCityOk) __builtin_trap();
    return 0;
}
