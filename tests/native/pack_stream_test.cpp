// The pack's entropy stage: encoder and decoder round-trip exactly, every path of the model
// (reclaims, rescales, dropped adds, the order-0 escape's removal) runs, streams are read
// to their last byte, and damaged or lying streams are refused before anything is trusted.
#include "pack_encoder.h"
#include "pack_model.h"
#include "texture_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Decoded {
    long n = -1;
    DecodeReport report{};
    std::vector<unsigned char> bytes;
    std::string log;
};

std::string read_log(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return text;
}

Decoded decode(const std::vector<unsigned char>& stream, long capacity = -1) {
    Decoded d;
    unsigned long declared = 0;
    if (stream.size() >= 9) declared = stream[5] | stream[6] << 8 | stream[7] << 16 | static_cast<unsigned long>(stream[8]) << 24;
    if (capacity < 0) capacity = static_cast<long>(declared);
    d.bytes.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 1), 0);
    std::FILE* log = std::tmpfile();
    d.n = decode_stream(stream.data(), static_cast<long>(stream.size()), d.bytes.data(), capacity, log, &d.report);
    d.log = read_log(log);
    if (d.n >= 0) d.bytes.resize(static_cast<std::size_t>(d.n));
    return d;
}

std::vector<unsigned char> random_bytes(std::size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(rng() % alphabet);
    return v;
}

// Text-like data with long-range repeats: fills every order's pools with live contexts.
std::vector<unsigned char> markov_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v;
    v.reserve(n);
    unsigned state = 0;
    while (v.size() < n) {
        if (v.size() > 64 && rng() % 8 == 0) {  // copy an earlier stretch
            const std::size_t from = rng() % (v.size() - 32), len = 4 + rng() % 28;
            for (std::size_t i = 0; i < len && v.size() < n; ++i) v.push_back(v[from + i]);
        } else {
            state = state * 1103515245u + 12345u + static_cast<unsigned>(rng() % 7);
            v.push_back(static_cast<unsigned char>((state >> 16) % 97 + (rng() % 16 == 0 ? rng() % 159 : 0)));
        }
    }
    return v;
}

void expect_round_trip(const std::vector<unsigned char>& data, const char* what) {
    SCOPED_TRACE(testing::Message() << what << ", " << data.size() << " bytes");
    const std::vector<unsigned char> stream = encode_stream(data.data(), data.size());
    const Decoded d = decode(stream);
    ASSERT_EQ(d.n, static_cast<long>(data.size()));
    EXPECT_TRUE(d.bytes == data);
    EXPECT_EQ(d.report.uCrc, d.report.uStoredCheck);
    EXPECT_EQ(d.report.nStreamRead, static_cast<long>(stream.size())) << "the stream is read to its last byte";
    EXPECT_EQ(0, std::memcmp(stream.data(), "PPM", 3));
    EXPECT_EQ(stream[9], data[0]) << "the first byte is stored uncoded";
}

#ifdef _WIN32
constexpr std::size_t kLarge = 1u << 16;  // every Wine start is slow enough
#else
constexpr std::size_t kLarge = 1u << 20;
#endif

TEST(PackStream, RandomBytesOfManySizes) {
    const std::size_t sizes[] = {1, 2, 3, 5, 9, 10, 17, 255, 256, 257, 1000, 4096, 8191, 8192, 8193, 65537, kLarge};
    unsigned seed = 1;
    for (std::size_t n : sizes) expect_round_trip(random_bytes(n, seed++), "random");
}

TEST(PackStream, RunsOfOneValue) {
    for (int value : {0, 1, 127, 128, 255})
        for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{5000}, std::size_t{300000}})
            expect_round_trip(std::vector<unsigned char>(n, static_cast<unsigned char>(value)), "run");
}

TEST(PackStream, AllByteValuesAndSmallAlphabets) {
    std::vector<unsigned char> ascending(256), descending(256);
    for (int i = 0; i < 256; ++i) ascending[i] = descending[255 - i] = static_cast<unsigned char>(i);
    expect_round_trip(ascending, "0..255");
    expect_round_trip(descending, "255..0");
    std::vector<unsigned char> cycles;
    for (int k = 0; k < 40; ++k) cycles.insert(cycles.end(), ascending.begin(), ascending.end());
    expect_round_trip(cycles, "0..255 forty times");
    for (int alphabet : {2, 3, 16, 200}) expect_round_trip(random_bytes(50000, 77 + alphabet, alphabet), "alphabet");
}

// Large mixed data drives every order's pools dry: records and entries are reclaimed,
// lists and the order-0 model are rescaled, escapes find the entry pools empty, and the
// decoder still matches the encoder byte for byte.
TEST(PackStream, ExhaustedPoolsReclaimAndRescale) {
    std::vector<unsigned char> data = markov_bytes(kLarge, 5);
    data.insert(data.end(), 30000, 0);  // one context's totals climb past every threshold
    // Two random bytes, then "ABCD": the order-5 contexts are new every time, so "ABC"
    // (order 3) codes the D and its total climbs. Then "AB" and one of 64 symbols: the
    // order-3 contexts "?AB" often lack it and "AB" (order 2) codes it.
    std::mt19937 rng(8);
    for (int k = 0; k < 30000; ++k) {
        const unsigned char group[] = {static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng()), 'A', 'B', 'C', 'D'};
        data.insert(data.end(), group, group + 6);
    }
    for (int k = 0; k < 30000; ++k) {
        const unsigned char group[] = {static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng()), 'A', 'B',
                                       static_cast<unsigned char>(64 + rng() % 64)};
        data.insert(data.end(), group, group + 5);
    }
    // Small alphabets: as many contexts as the record pools hold, each with many followers,
    // so the entry pools run dry (8 symbols for order 5, 32 for orders 3 and 2).
    for (int alphabet : {8, 32}) {
        const std::vector<unsigned char> part = random_bytes(300000, 40 + alphabet, alphabet);
        data.insert(data.end(), part.begin(), part.end());
    }
    const std::vector<unsigned char> noise = random_bytes(kLarge / 2, 6);
    data.insert(data.end(), noise.begin(), noise.end());

    const std::vector<unsigned char> stream = encode_stream(data.data(), data.size());
    const Decoded d = decode(stream);
    ASSERT_EQ(d.n, static_cast<long>(data.size()));
    ASSERT_TRUE(d.bytes == data);
    EXPECT_EQ(d.report.nStreamRead, static_cast<long>(stream.size()));
    const PackModelCounters& c = d.report.counters;
    for (int order : {1, 2, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        EXPECT_GT(c.nReclaimPasses[order], 0);
        EXPECT_GT(c.nContextRescales[order], 0);
        EXPECT_GT(c.nAddsDropped[order], 0);
    }
    EXPECT_GT(c.nOrder0Rescales, 0);
    EXPECT_TRUE(c.bAllBytesSeen);
}

TEST(PackStream, DiagnosticLines) {
    const std::vector<unsigned char> data = random_bytes(3 * 8192 + 5, 9, 40);
    const std::vector<unsigned char> stream = encode_stream(data.data(), data.size());
    const Decoded d = decode(stream);
    ASSERT_EQ(d.n, static_cast<long>(data.size()));
    const std::string& log = d.log;
    EXPECT_EQ(log.rfind("Using 8 MB memory model\n\nProgress  : ", 0), 0u) << log;
    const std::string bs(6, '\b');
    for (const char* line : {" 33 % ", " 66 % ", " 99 % "}) EXPECT_NE(log.find(line + bs), std::string::npos) << line;
    EXPECT_NE(log.find(bs + "Done   \nTime      : "), std::string::npos);
    EXPECT_NE(log.find("CRC       : OK\n"), std::string::npos);
    char ratio[128];
    const double r = stream.size() * 100.0 / data.size();
    std::snprintf(ratio, sizeof ratio, "Ratio     : %.2f %%\n            %.4f bpc\n", r, r * 8 / 100);
    EXPECT_NE(log.find(ratio), std::string::npos) << log;
    EXPECT_NE(log.find("Compressed: " + std::to_string(stream.size()) + "\nExtracted : " + std::to_string(data.size()) + "\n"),
              std::string::npos);

    // A wrong check value only changes the verdict here; the caller decides.
    std::vector<unsigned char> wrong = stream;
    wrong[3] ^= 0x40;
    const Decoded w = decode(wrong);
    EXPECT_EQ(w.n, static_cast<long>(data.size()));
    EXPECT_NE(w.log.find("CRC       : ERROR\n"), std::string::npos);
    EXPECT_EQ(w.report.uCrc, d.report.uCrc);
}

TEST(PackStream, FirstByteNeedsNoCoderInput) {
    // Ten bytes: the header and the stored byte; nothing for the range coder.
    const unsigned char stream[] = {'P', 'P', 'M', 0, 0, 1, 0, 0, 0, 0x23};
    std::vector<unsigned char> out(1);
    DecodeReport report{};
    std::FILE* log = std::tmpfile();
    EXPECT_EQ(decode_stream(stream, sizeof stream, out.data(), 1, log, &report), 1);
    std::fclose(log);
    EXPECT_EQ(out[0], 0x23);
    EXPECT_EQ(report.uCrc, crc16_update(0, out.data(), 1));
}

TEST(PackStream, RefusesBeforeTrustingTheHeader) {
    const std::vector<unsigned char> good = encode_stream(reinterpret_cast<const unsigned char*>("abcabcabc"), 9);
    auto with_length = [&](uint32_t n) {
        std::vector<unsigned char> s = good;
        for (int i = 0; i < 4; ++i) s[5 + i] = static_cast<unsigned char>(n >> (8 * i));
        return s;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> stream;
        long capacity;
        PackStatus status;
    };
    const Case cases[] = {
        {"empty", {}, 100, kPackEmptyStream},
        {"shorter than its header", {'P', 'P', 'M', 0, 0, 1, 0, 0, 0}, 100, kPackShortStream},
        {"declared length 0", with_length(0), 100, kPackZeroLength},
        {"declared length above the buffer", with_length(101), 100, kPackLengthTooLarge},
        {"declared length 2^32 - 1", with_length(0xFFFFFFFFu), 100, kPackLengthTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> out(200, 0xAB);
        DecodeReport report{};
        std::FILE* log = std::tmpfile();
        EXPECT_EQ(decode_stream(c.stream.data(), static_cast<long>(c.stream.size()), out.data(), c.capacity, log, &report), -1);
        const std::string text = read_log(log);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(text.rfind("Refused   : ", 0), 0u) << text;
        EXPECT_EQ(text.find("Using"), std::string::npos) << "refused before the model is built";
        EXPECT_EQ(out, std::vector<unsigned char>(200, 0xAB)) << "nothing written";
    }
}

// One arena through a run of streams decodes each exactly as a model of its own: whatever a
// stream left in the pools (the same contexts, a damaged stream's junk, a run large enough
// to clear the chain tables in full) plays no part in the next.
TEST(PackArena, DecodesEachStreamAsAFreshModel) {
    const std::vector<unsigned char> text = encode_stream(markov_bytes(20000, 11).data(), 20000);
    const std::vector<unsigned char> noise = random_bytes(300000, 12);
    const std::vector<unsigned char> large = encode_stream(noise.data(), noise.size());
    std::vector<unsigned char> flipped = text;
    flipped[flipped.size() / 2] ^= 0x55;
    const std::vector<unsigned char> cut(text.begin(), text.begin() + static_cast<long>(text.size() / 2));
    // A header declaring 4000 bytes over random coder bytes.
    std::vector<unsigned char> garbage = random_bytes(600, 13);
    const unsigned char header[] = {'P', 'P', 'M', 0, 0, 0xA0, 0x0F, 0, 0, 'x'};
    std::copy(header, header + sizeof header, garbage.begin());
    std::vector<unsigned char> refused = text;
    refused[5] = refused[6] = refused[7] = refused[8] = 0;

    struct Case {
        const char* what;
        const std::vector<unsigned char>& stream;
    };
    const Case cases[] = {
        {"text", text},       {"the same text", text}, {"one byte flipped", flipped},
        {"cut in half", cut}, {"random bytes", garbage}, {"the text", text},
        {"refused", refused}, {"large noise", large},  {"the text after it", text},
    };
    PackArena arena;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long capacity = 400000;
        std::vector<unsigned char> fresh(capacity, 0xA5), reused(capacity, 0xA5);
        DecodeReport a{}, b{};
        const long n = decode_stream(c.stream.data(), static_cast<long>(c.stream.size()), fresh.data(), capacity,
                                     nullptr, &a);
        EXPECT_EQ(decode_stream(c.stream.data(), static_cast<long>(c.stream.size()), reused.data(), capacity, nullptr,
                                &b, &arena),
                  n);
        EXPECT_TRUE(fresh == reused);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.nDecoded, b.nDecoded);
        EXPECT_EQ(a.uCrc, b.uCrc);
        EXPECT_EQ(a.nStreamRead, b.nStreamRead);
        for (int o = 0; o < 6; ++o) {
            EXPECT_EQ(a.counters.nReclaimPasses[o], b.counters.nReclaimPasses[o]) << o;
            EXPECT_EQ(a.counters.nAddsDropped[o], b.counters.nAddsDropped[o]) << o;
            EXPECT_EQ(a.counters.nContextRescales[o], b.counters.nContextRescales[o]) << o;
        }
        EXPECT_EQ(a.counters.nOrder0Rescales, b.counters.nOrder0Rescales);
        EXPECT_EQ(a.counters.bAllBytesSeen, b.counters.bAllBytesSeen);
    }
}

// ---------------------------------------------------------------- the model's rules

TEST(PackModel, StartStateAndTables) {
    pack::PackModel m;
    ASSERT_TRUE(m.start());
    EXPECT_EQ(pack::model_memory_bytes() / 1000000 + 1, 8);
    EXPECT_EQ(m.aCum[0], 27);
    EXPECT_EQ(m.aCum[256], 27);
    EXPECT_EQ(m.aCum[257], 0);
    EXPECT_EQ(m.aCount[0], 0);
    EXPECT_EQ(m.aNew[0], 256);
    EXPECT_EQ(m.aNew[256], 0);
    EXPECT_EQ(m.aNew[257], 0);
    EXPECT_EQ(m.aRankOfByte[0], 1);
    EXPECT_EQ(m.aRankOfByte[255], 256);
    EXPECT_EQ(m.uHistory, 0x1008040201ull);
    // The free lists hold whole pools, handed out in pool order; chains start empty.
    for (int o : {1, 2, 3, 5}) {
        SCOPED_TRACE(o);
        EXPECT_TRUE(m.has_free_record(o));
        EXPECT_TRUE(m.has_free_entry(o));
        EXPECT_EQ(m.aOrders[o].nFreshRecords, 0u);
        for (uint32_t slot = 0; slot < static_cast<uint32_t>(pack::kOrderParams[o].nHeads); slot += 97)
            ASSERT_EQ(m.aOrders[o].head(slot), pack::kNone);
    }
    int order = 0;
    m.first_byte(9);
    EXPECT_EQ(m.lookup(5, order), pack::kNone);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(m.nUpdates, 4) << "new contexts at orders 5, 3, 2 and 1";
    for (int i = 0; i < m.nUpdates; ++i) EXPECT_EQ(m.aUpdates[i].iRecord, 0u) << "the first record of each pool";
}

TEST(PackModel, ChainSlotsStayInsideTheirTables) {
    struct Case {
        int order;
        uint32_t size;
    };
    std::mt19937_64 rng(3);
    for (const Case c : {Case{2, 32768}, Case{3, 65536}, Case{5, 262144}}) {
        uint32_t largest = 0;
        for (int i = 0; i < 200000; ++i) largest = std::max(largest, pack::chain_slot(c.order, rng() & 0xFFFFFFFFFFull));
        largest = std::max(largest, pack::chain_slot(c.order, 0xFFFFFFFFFFull));
        EXPECT_LT(largest, c.size) << "order " << c.order;
        EXPECT_GT(largest, c.size / 2) << "order " << c.order << " uses its table";
    }
    // Worked by hand from the slot formulas with h0 = 1, h1 = 2, h2 = 4, h3 = 8, h4 = 16.
    EXPECT_EQ(pack::chain_slot(2, 0x1008040201ull), ((1u * 16 ^ 1) * 8) ^ 2 ^ 1);
    EXPECT_EQ(pack::chain_slot(3, 0x1008040201ull), (((4u ^ 1) * 16 ^ 2) * 16) ^ 1);
    EXPECT_EQ(pack::chain_slot(5, 0x1008040201ull), (((((2u ^ 1) * 8 ^ 4 ^ 16) * 16) ^ 8 ^ 1) * 8) ^ 16 ^ 1);
}

TEST(PackModel, Order0RanksRescaleAndEscapeRemoval) {
    pack::PackModel m;
    ASSERT_TRUE(m.start());
    // The stored first byte: gone from the new-symbol model, ranked first in order 0.
    m.first_byte(200);
    EXPECT_EQ(m.aNew[0], 255);
    EXPECT_EQ(m.aNew[200], 55);
    EXPECT_EQ(m.aNew[201], 55);
    EXPECT_EQ(m.aByteOfRank[1], 200) << "a tie moves the byte to the lowest rank";
    EXPECT_EQ(m.aRankOfByte[0], 201);
    EXPECT_EQ(m.aCount[1], 3);
    EXPECT_EQ(m.aCum[0], 29);
    EXPECT_EQ(m.aCum[0] - m.aCum[1], 2) << "frequency = count - 1";

    // Every byte value once: the order-0 escape is removed for good, through rescales too.
    for (int b = 0; b < 256; ++b) {
        if (b == 200) continue;
        m.remove_new_symbol(static_cast<uint8_t>(b));
        m.order0_update(m.aRankOfByte[b]);
    }
    EXPECT_EQ(m.aNew[0], 0);
    EXPECT_EQ(m.aCum[256], 0);
    EXPECT_TRUE(m.counters.bAllBytesSeen);
    for (int k = 0; k < 3000; ++k) m.order0_update(m.aRankOfByte[k % 7]);
    EXPECT_GT(m.counters.nOrder0Rescales, 0);
    EXPECT_EQ(m.aCum[256], 0);
    for (int r = 1; r <= 256; ++r) {
        EXPECT_EQ(m.aCum[r - 1] - m.aCum[r], m.aCount[r] - 1) << r;
        EXPECT_GE(m.aCount[r - 1] == 0 ? 65535 : m.aCount[r - 1], m.aCount[r]) << "counts never rise with the rank";
    }
    // Everything seen and everything excluded leaves no order-0 total: the decoder refuses
    // such a stream instead of dividing by zero.
    for (int b = 0; b < 256; ++b) {
        m.aStamp[b] = m.iCount;
        m.aExcluded[m.nExcluded++] = static_cast<uint8_t>(b);
    }
    m.bExclusion = true;
    m.prepare_order0();
    EXPECT_EQ(m.order0_bound(0), 0u);
}

TEST(PackModel, Order0RescaleLowersTheEscapeDownToOne) {
    pack::PackModel m;
    ASSERT_TRUE(m.start());
    m.first_byte(7);
    long seen = 0;
    for (int k = 0; k < 40000; ++k) {
        m.order0_update(m.aRankOfByte[7]);
        if (m.counters.nOrder0Rescales != seen) {
            seen = m.counters.nOrder0Rescales;
            ASSERT_EQ(m.aCum[256], std::max(1L, 27 - seen)) << "rescale " << seen;
        }
    }
    EXPECT_GT(seen, 26);
    EXPECT_EQ(m.aCum[256], 1);
    EXPECT_EQ(m.aCum[0] - m.aCum[1], m.aCount[1] - 1);
    EXPECT_EQ(m.aCount[2], 1) << "unseen bytes keep frequency 0 through rescales";
}

// Once the 208 order-1 records are in use, every visit to order 1 runs a reclaim pass
// first, even when the record it wants exists.
TEST(PackModel, Order1ReclaimsOnEveryVisitOnceItsPoolIsDry) {
    pack::PackModel m;
    ASSERT_TRUE(m.start());
    int order = 0;
    m.first_byte(0);
    unsigned b = 1;
    for (int guard = 0; m.has_free_record(1) && guard < 100000; ++guard) {
        m.lookup(1, order);  // a new context for each preceding byte not seen lately
        m.finish_byte(static_cast<uint8_t>(b++));
    }
    ASSERT_FALSE(m.has_free_record(1)) << "208 records for 256 slots";
    EXPECT_EQ(b, 209u);

    // Aim at an existing record that the pass keeps (usage above 0).
    unsigned slot = 0;
    while (slot < 256 && m.aOrders[1].head(slot) == pack::kNone) ++slot;
    ASSERT_LT(slot, 256u);
    const uint32_t wanted = m.aOrders[1].head(slot);
    m.aOrders[1].aRecords[wanted].usage = 64;
    m.uHistory = (m.uHistory & ~0xFFull) | slot;
    const long before = m.counters.nReclaimPasses[1];
    EXPECT_EQ(m.lookup(1, order), wanted);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(m.counters.nReclaimPasses[1], before + 1);
    EXPECT_EQ(m.aOrders[1].aRecords[wanted].usage, 64 >> ((slot % 2) == static_cast<unsigned>(m.aOrders[1].iPhase) ? 0 : 1))
        << "the pass halves the usage of the records it walks";
}

}  // namespace
